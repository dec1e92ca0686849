// The page's own menu, used when the shell cannot show a native one (and by
// views that draw their menus themselves). It is drawn into the body at a
// fixed place kept 8 px inside the window, takes the focus, answers the
// arrow keys, Enter, Space and Escape before anything else, and closes on a
// press outside it, when the window loses the focus or is resized, and on
// any wheel movement.

import { Check } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import { contrastText } from "../../styles/color";
import { isAction, isSeparator, isSwatchRow, type MenuAction, type MenuEntry, type MenuSwatchRow } from "./model";
import { NO_COLOR } from "./nativeBridge";
import "./menus.css";

export const MENU_MARGIN = 8;

export interface ContextMenuProps {
  /** Client position of the click. */
  x: number;
  y: number;
  /** A flat list (see `flattenMenu`). */
  items: readonly MenuEntry[];
  onClose: () => void;
}

/** The top-left corner that keeps a `w` × `h` menu wanted at (x, y) `MENU_MARGIN` inside a `vw` × `vh` window. */
export function placeMenu(x: number, y: number, w: number, h: number, vw: number, vh: number): { left: number; top: number } {
  return {
    left: Math.max(MENU_MARGIN, Math.min(x, vw - w - MENU_MARGIN)),
    top: Math.max(MENU_MARGIN, Math.min(y, vh - h - MENU_MARGIN)),
  };
}

/**
 * The cursor after an arrow key among `n` enabled actions; −1 (none) when
 * there are none. From no cursor, down goes to the first and up to the last.
 */
export function moveCursor(cursor: number, n: number, key: "ArrowDown" | "ArrowUp"): number {
  if (n === 0) return -1;
  if (key === "ArrowDown") return (cursor + 1 + n) % n;
  if (cursor < 0) return n - 1;
  return (cursor - 1 + n) % n;
}

function sameColor(a: string | undefined, b: string): boolean {
  return typeof a === "string" && a.toLowerCase() === b.toLowerCase();
}

function SwatchRow({ row, close }: { row: MenuSwatchRow; close: () => void }) {
  const current = typeof row.current === "string" && row.current !== "" ? row.current : undefined;
  const pick = (color?: string) => {
    try {
      if (color === undefined) row.onPick();
      else row.onPick(color);
    } finally {
      close();
    }
  };
  return (
    <div className="ctx-swatches" role="group" aria-label={row.label}>
      <span className="ctx-label">{row.label}</span>
      <div className="ctx-swrow">
        <button
          type="button"
          className={"ctx-sw none" + (current === undefined ? " on" : "")}
          title={NO_COLOR}
          aria-label={NO_COLOR}
          onClick={() => pick()}
        />
        {row.swatches.map((color) => {
          const on = sameColor(current, color);
          return (
            <button
              key={color}
              type="button"
              className={"ctx-sw" + (on ? " on" : "")}
              style={{ background: color, color: contrastText(color) }}
              title={color}
              aria-label={"Couleur " + color}
              onClick={() => pick(color)}
            >
              {on && <Check size={12} aria-hidden="true" />}
            </button>
          );
        })}
      </div>
    </div>
  );
}

interface ItemProps {
  entry: MenuAction;
  cur: boolean;
  onHover: () => void;
  run: () => void;
}

function ActionItem({ entry, cur, onHover, run }: ItemProps) {
  const Icon = entry.icon;
  const check = entry.checked !== undefined;
  return (
    <button
      type="button"
      role={check ? "menuitemcheckbox" : "menuitem"}
      aria-checked={check ? entry.checked === true : undefined}
      disabled={entry.disabled === true}
      className={"ctx-item" + (entry.danger === true ? " danger" : "") + (cur ? " cur" : "")}
      // Pointer events also reach a disabled button, whose cursor place is none.
      onPointerEnter={onHover}
      onMouseEnter={onHover}
      onClick={run}
    >
      <span className="ctx-ico">{Icon && <Icon size={16} aria-hidden="true" />}</span>
      <span className="ctx-label">{entry.label}</span>
      {typeof entry.hint === "string" && entry.hint !== "" && <kbd>{entry.hint}</kbd>}
      {check && <span className="ctx-tick">{entry.checked === true && <Check size={14} aria-hidden="true" />}</span>}
    </button>
  );
}

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const box = useRef<HTMLDivElement | null>(null);
  const [pos, setPos] = useState({ left: x, top: y });
  const [cursor, setCursor] = useState(-1);

  // The enabled actions, in order: the arrow keys walk through these.
  const enabled = useMemo(() => items.filter((e): e is MenuAction => isAction(e) && e.disabled !== true), [items]);

  const closeNow = useRef(onClose);
  closeNow.current = onClose;
  const close = useCallback(() => closeNow.current(), []);

  const run = useCallback(
    (entry: MenuAction) => {
      try {
        entry.onClick();
      } finally {
        close();
      }
    },
    [close],
  );

  useLayoutEffect(() => {
    const el = box.current;
    if (el === null) return;
    const rect = el.getBoundingClientRect();
    setPos(placeMenu(x, y, rect.width, rect.height, window.innerWidth, window.innerHeight));
  }, [x, y, items]);

  useEffect(() => {
    box.current?.focus({ preventScroll: true });
  });

  // Read by the window handlers, which stay in place for the menu's life.
  const state = useRef({ cursor, enabled });
  state.current = { cursor, enabled };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { cursor: held, enabled: list } = state.current;
      const at = held < list.length ? held : -1;
      const key = event.key;
      if (key === "Escape") {
        close();
      } else if (key === "ArrowDown" || key === "ArrowUp") {
        setCursor(moveCursor(at, list.length, key));
      } else if (key === "Enter" || key === " " || key === "Spacebar") {
        const entry = at >= 0 ? list[at] : undefined;
        if (entry !== undefined) run(entry);
      } else {
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    const onPress = (event: Event) => {
      const el = box.current;
      if (el !== null && event.target instanceof Node && el.contains(event.target)) return;
      close();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("blur", close);
    window.addEventListener("resize", close);
    window.addEventListener("wheel", close, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("blur", close);
      window.removeEventListener("resize", close);
      window.removeEventListener("wheel", close, true);
    };
  }, [close, run]);

  const suppress = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };

  let actionIndex = -1;
  const body = items.map((entry, i) => {
    if (isAction(entry)) {
      const place = entry.disabled === true ? -1 : ++actionIndex;
      return (
        <ActionItem
          key={i}
          entry={entry}
          cur={place >= 0 && place === cursor}
          onHover={() => setCursor(place)}
          run={() => run(entry)}
        />
      );
    }
    if (isSwatchRow(entry)) return <SwatchRow key={i} row={entry} close={close} />;
    if (isSeparator(entry)) return <div key={i} className="ctx-sep" role="separator" />;
    return null;
  });

  return createPortal(
    <div
      ref={box}
      className="ctxmenu"
      role="menu"
      tabIndex={-1}
      style={{ position: "fixed", left: pos.left, top: pos.top }}
      onContextMenu={suppress}
    >
      {body}
    </div>,
    document.body,
  );
}
