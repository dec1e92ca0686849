// The compartment board: the panels of a layout on a 24-column grid of
// 40-pixel rows. It is a pure view: every change (a move, a resize, a roll,
// a merge into tabs, a send to another screen) goes out through the
// callbacks at once, and the board keeps only what the pointer is doing.
//
// Speed on a big layout: a dragged compartment is placed by the pointer
// handler itself (its element's box is written at once, the document change
// follows through the callbacks), and the stacking rank `--z` is written on
// the elements after each drawing, so that a change of stacking draws no
// compartment again.

import {
  ArrowRightLeft,
  ChevronDown,
  ChevronRight,
  LinkOff,
  Lock,
  LockOpen,
  Pencil,
  SendToBack,
  X,
} from "lucide-react";
import {
  memo,
  startTransition,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import { sendEvent, useBus } from "../../core/events";
import type { Panel, ScreenKey } from "../../core/types";
import {
  boardHeightPx,
  cellBox,
  cellDelta,
  COLUMNS,
  DEFAULT_WIDTH_PX,
  gridRect,
  guidesFor,
  movedCell,
  resizedSize,
  round,
  ROLLED_PX,
  ROW_PX,
  type Cell,
  type Guide,
  type Rect,
} from "../model/geometry";
import { kindIcon } from "../model/kinds";
import { groupOf, isDisplayed, stackRanks } from "../model/tabs";
import { crossScreenTarget, type CrossTarget, type MoveTarget, type ScreenRect } from "./ghost";
import "./board.css";

export const HOVER_UNROLL_MS = 250;
export const MERGE_HOVER_MS = 500;
export const MERGED_FLASH_MS = 1800;

/** The wallpaper photo of this screen, laid behind rolled zones. */
export interface ZoneMask {
  url: string;
  w: number;
  h: number;
  ox: number;
  oy: number;
}

export interface PanelBoardProps {
  panels: Panel[];
  editing: boolean;
  onPatch: (id: string, patch: Partial<Panel>) => void;
  onFront: (id: string) => void;
  onBack: (id: string) => void;
  lockAll?: boolean;
  onTab: (id: string) => void;
  onDetach?: (id: string) => void;
  onMerge?: (draggedId: string, targetId: string) => void;
  moveTargets?: MoveTarget[];
  onMove?: (id: string, screen: ScreenKey, cell?: Cell) => void;
  screenRects?: ScreenRect[];
  ghost?: Rect | null;
  /** The compartment editor; its button is drawn disabled while there is none. */
  onEdit?: (panel: Panel) => void;
  /** Deletion; its buttons are drawn disabled while there is none. */
  onRemove?: (id: string) => void;
  renderBody: (panel: Panel) => ReactNode;
  badge?: (panel: Panel) => string | number | undefined;
  flashId?: string | null;
  zoneMask?: ZoneMask | null;
}

const NO_TARGETS: MoveTarget[] = [];
const NO_RECTS: ScreenRect[] = [];
const COLOR = /^#[0-9a-fA-F]{6}$/;

function colorOf(p: Panel): string | undefined {
  return typeof p.color === "string" && COLOR.test(p.color) ? p.color : undefined;
}

function titleOf(p: Panel): string {
  return typeof p.title === "string" && p.title !== "" ? p.title : "Sans titre";
}

function hasTab(p: Panel): boolean {
  return typeof p.tab === "string" && p.tab !== "";
}

interface DragState {
  id: string;
  mode: "move" | "resize";
  start: { x: number; y: number };
  rect: Rect;
  group: Set<string>;
  boardLeft: number;
  boardTop: number;
  mergeTimer: ReturnType<typeof setTimeout> | null;
  /** The header under the pointer at the previous move. */
  seenHeader: string | null;
  armed: string | null;
  shift: boolean;
  shiftTarget: string | null;
  ghostScreen: ScreenKey | null;
  cross: CrossTarget | null;
  /** The dragged compartment's element, placed directly at every move. */
  el: HTMLElement | null;
}

/** The board's own child element of a compartment (not its mask layer). */
function panelElement(board: HTMLElement | null, id: string): HTMLElement | null {
  if (!board) return null;
  for (const child of board.children) {
    if (child instanceof HTMLElement && child.classList.contains("panel") && child.getAttribute("data-panel") === id) return child;
  }
  return null;
}

type Box = { left: number; top: number; width: number; height: number };

/** Writes a box on an element, changing only what differs (the style keeps six decimals). */
function placeElement(el: HTMLElement, box: Partial<Box>): void {
  const set = (name: "left" | "top" | "width" | "height", v: number | undefined) => {
    if (v === undefined) return;
    const now = parseFloat(el.style[name]);
    if (!(Math.abs(now - v) < 1e-4)) el.style[name] = `${v}px`;
  };
  set("left", box.left);
  set("top", box.top);
  set("width", box.width);
  set("height", box.height);
}

export function PanelBoard(props: PanelBoardProps) {
  const {
    panels,
    editing,
    lockAll = false,
    onDetach,
    moveTargets = NO_TARGETS,
    onMove,
    ghost,
    onEdit,
    onRemove,
    renderBody,
    badge,
    flashId,
    zoneMask,
  } = props;
  const bus = useBus();
  const boardRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(DEFAULT_WIDTH_PX);
  const [boardSpot, setBoardSpot] = useState<{ left: number; top: number } | null>(null);
  const [peekId, setPeekId] = useState<string | null>(null);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [lifted, setLifted] = useState<string | null>(null);
  const [guides, setGuides] = useState<Guide[]>([]);
  const [mergeWait, setMergeWait] = useState<string | null>(null);
  const [mergeable, setMergeable] = useState<string | null>(null);
  const [merged, setMerged] = useState<string | null>(null);
  const mergedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [menu, setMenu] = useState<{ id: string; left: number; top: number } | null>(null);
  const seen = useRef<string[]>([]);
  const endDrag = useRef<(() => void) | null>(null);

  // The window handlers of a drag read the newest inputs, not those of its start.
  const latest = useRef(props);
  latest.current = props;
  const cw = width / COLUMNS;
  const cwNow = useRef(cw);
  cwNow.current = cw;

  useLayoutEffect(() => {
    const el = boardRef.current;
    if (!el) return;
    const measure = () => {
      if (el.clientWidth > 0) setWidth(el.clientWidth);
      const r = el.getBoundingClientRect();
      setBoardSpot((old) => (old && old.left === r.left && old.top === r.top ? old : { left: r.left, top: r.top }));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEffect(
    () => () => {
      endDrag.current?.();
      if (hoverTimer.current) clearTimeout(hoverTimer.current);
      if (mergedTimer.current) clearTimeout(mergedTimer.current);
    },
    [],
  );

  const displayed = useMemo(() => panels.filter(isDisplayed), [panels]);
  const ranks = useMemo(() => stackRanks(panels), [panels]);
  // Elements keep the order in which their ids were first seen, so that a
  // change of stacking only changes a z-index and never re-creates a panel.
  const ordered = useMemo(() => {
    const known = new Set(seen.current);
    for (const p of displayed) if (!known.has(p.id)) seen.current.push(p.id);
    const byId = new Map(displayed.map((p) => [p.id, p]));
    return seen.current.flatMap((id) => {
      const p = byId.get(id);
      return p ? [p] : [];
    });
  }, [displayed]);

  /** The frontmost displayed panel at a board point, outside the dragged group; headers only when asked. */
  const panelAt = (bx: number, by: number, group: Set<string>, headerOnly: boolean): string | null => {
    const cur = latest.current;
    const shown = cur.panels.filter(isDisplayed);
    const rank = stackRanks(cur.panels);
    let best: { id: string; z: number } | null = null;
    for (const p of shown) {
      if (group.has(p.id)) continue;
      const rolled = p.collapsed === true && !cur.editing;
      const box = cellBox(gridRect(p), cwNow.current, rolled);
      const bottom = headerOnly ? box.top + ROLLED_PX : box.top + box.height;
      if (bx < box.left || bx >= box.left + box.width || by < box.top || by >= bottom) continue;
      if (headerOnly && !hasHeaderNow(p, cur)) continue;
      const z = rank.get(p.id) ?? 0;
      if (!best || z > best.z) best = { id: p.id, z };
    }
    return best?.id ?? null;
  };

  const startDrag = (event: ReactPointerEvent, p: Panel, mode: "move" | "resize") => {
    const cur = latest.current;
    const members = groupOf(cur.panels, p);
    if (event.button !== 0 || cur.lockAll === true || members.some((m) => m.locked === true)) return;
    event.preventDefault();
    event.stopPropagation();
    // Preventing the press's default also keeps the focus where it was; a
    // press outside a field normally takes it away, so that Ctrl+Z after a
    // drag undoes the drag instead of editing the search field.
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body) focused.blur();
    cur.onFront(p.id);
    endDrag.current?.();
    const board = boardRef.current?.getBoundingClientRect();
    const d: DragState = {
      id: p.id,
      mode,
      start: { x: event.clientX, y: event.clientY },
      rect: gridRect(p),
      group: new Set(members.map((m) => m.id)),
      boardLeft: board?.left ?? 0,
      boardTop: board?.top ?? 0,
      mergeTimer: null,
      seenHeader: null,
      armed: null,
      shift: false,
      shiftTarget: null,
      ghostScreen: null,
      cross: null,
      el: panelElement(boardRef.current, p.id),
    };
    setLifted(p.id);

    const clearMarks = () => {
      if (d.mergeTimer) clearTimeout(d.mergeTimer);
      d.mergeTimer = null;
      setMergeWait(null);
      setMergeable(null);
      setGuides([]);
    };

    const onMoveEvent = (ev: PointerEvent) => {
      const now = latest.current;
      const bx = ev.clientX - d.boardLeft;
      const by = ev.clientY - d.boardTop;
      if (d.mode === "move" && now.onMerge) {
        if (ev.shiftKey) {
          d.shift = true;
          d.shiftTarget = panelAt(bx, by, d.group, false);
          setMergeable(d.shiftTarget);
        } else {
          d.shift = false;
          const header = panelAt(bx, by, d.group, true);
          if (header !== d.seenHeader) {
            d.seenHeader = header;
            if (d.mergeTimer) clearTimeout(d.mergeTimer);
            d.mergeTimer = null;
            d.armed = null;
            setMergeable(null);
            setMergeWait(header);
            if (header !== null) {
              d.mergeTimer = setTimeout(() => {
                d.mergeTimer = null;
                d.armed = header;
                setMergeable(header);
              }, MERGE_HOVER_MS);
            }
          }
        }
      }
      const targets = now.moveTargets ?? NO_TARGETS;
      if (d.mode === "move" && now.onMove && targets.length > 0) {
        const t = crossScreenTarget(
          ev,
          { innerWidth: window.innerWidth, innerHeight: window.innerHeight, dpr: window.devicePixelRatio || 1, boardTop: d.boardTop },
          targets,
          now.screenRects ?? NO_RECTS,
          d.rect,
        );
        const prev = d.cross;
        if (t?.key !== prev?.key || t?.x !== prev?.x || t?.y !== prev?.y) {
          if (d.ghostScreen !== null && d.ghostScreen !== t?.key) sendEvent(bus, "panel-ghost", { screen: d.ghostScreen, ghost: null });
          d.ghostScreen = t?.key ?? null;
          if (t) sendEvent(bus, "panel-ghost", { screen: t.key, ghost: { x: t.x, y: t.y, w: d.rect.w, h: d.rect.h } });
        }
        d.cross = t;
      }
      const { dx, dy } = cellDelta(ev.clientX - d.start.x, ev.clientY - d.start.y, cwNow.current);
      const others = now.panels.filter((q) => isDisplayed(q) && !d.group.has(q.id)).map(gridRect);
      // The element goes to its new cells in this very frame; the board's
      // next drawing, once the document has changed, gives the same box.
      if (d.mode === "move") {
        const cell = movedCell(d.rect, dx, dy);
        if (d.el) {
          const box = cellBox({ ...d.rect, ...cell }, cwNow.current);
          placeElement(d.el, { left: box.left, top: box.top });
        }
        now.onPatch(d.id, { x: cell.x, y: cell.y });
        setGuides(guidesFor({ ...d.rect, ...cell }, others, "move"));
      } else {
        const size = resizedSize(d.rect, dx, dy);
        if (d.el) {
          const box = cellBox({ ...d.rect, ...size }, cwNow.current);
          placeElement(d.el, d.el.classList.contains("rolled") ? { width: box.width } : { width: box.width, height: box.height });
        }
        now.onPatch(d.id, { w: size.w, h: size.h });
        setGuides(guidesFor({ ...d.rect, ...size }, others, "resize"));
      }
    };

    const stop = () => {
      window.removeEventListener("pointermove", onMoveEvent);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onCancel);
      // Drawn after the document change of the last move, which may still be
      // waiting: the released compartment then takes its final box at once.
      startTransition(() => {
        clearMarks();
        setLifted(null);
      });
      endDrag.current = null;
    };

    const onUp = () => {
      const now = latest.current;
      stop();
      if (d.mode === "move" && now.onMerge) {
        const target = d.shift ? d.shiftTarget : d.armed;
        if (target !== null) {
          now.onMerge(d.id, target);
          if (mergedTimer.current) clearTimeout(mergedTimer.current);
          setMerged(d.id);
          mergedTimer.current = setTimeout(() => setMerged(null), MERGED_FLASH_MS);
        }
      }
      if (d.ghostScreen !== null) sendEvent(bus, "panel-ghost", { screen: d.ghostScreen, ghost: null });
      if (d.cross && now.onMove) now.onMove(d.id, d.cross.key, { x: d.cross.x, y: d.cross.y });
    };

    // A cancelled pointer (the system took it) ends the drag where it is.
    const onCancel = () => {
      stop();
      if (d.ghostScreen !== null) sendEvent(bus, "panel-ghost", { screen: d.ghostScreen, ghost: null });
    };

    window.addEventListener("pointermove", onMoveEvent);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onCancel);
    endDrag.current = stop;
  };

  const onEnter = (p: Panel) => {
    if (p.collapsed !== true || p.autoRoll !== true || editing) return;
    if (hoverTimer.current) clearTimeout(hoverTimer.current);
    hoverTimer.current = setTimeout(() => {
      hoverTimer.current = null;
      setPeekId(p.id);
    }, HOVER_UNROLL_MS);
  };
  const onLeave = (p: Panel) => {
    if (hoverTimer.current) clearTimeout(hoverTimer.current);
    hoverTimer.current = null;
    if (peekId === p.id) setPeekId(null);
  };

  const mask = useMemo(
    () => (zoneMask && boardSpot ? { ...zoneMask, L: boardSpot.left, T: boardSpot.top } : null),
    [zoneMask, boardSpot],
  );

  // What a panel element calls back; one stable object, so that a drag
  // re-renders only the panel that moves.
  const actions = useRef<PanelActions>(null as unknown as PanelActions);
  actions.current = {
    startDrag,
    enter: onEnter,
    leave: onLeave,
    roll: (q) => {
      setPeekId(null);
      latest.current.onPatch(q.id, { collapsed: q.collapsed !== true });
    },
    edit: (q) => latest.current.onEdit?.(q),
    detach: (id) => latest.current.onDetach?.(id),
    remove: (id) => latest.current.onRemove?.(id),
    send: (e, q) => {
      const targets = latest.current.moveTargets ?? NO_TARGETS;
      if (targets.length === 1) {
        latest.current.onMove?.(q.id, targets[0].key);
        return;
      }
      const r = e.currentTarget.getBoundingClientRect();
      setMenu({ id: q.id, left: r.left, top: r.bottom + 4 });
    },
    back: (id) => latest.current.onBack(id),
    lock: (q) => latest.current.onPatch(q.id, { locked: q.locked !== true }),
    tab: (id) => latest.current.onTab(id),
    patch: (id, patch) => latest.current.onPatch(id, patch),
    front: (id) => latest.current.onFront(id),
  };
  const canSend = moveTargets.length > 0 && onMove !== undefined;

  // The stacking rank of every compartment and mask layer. Bringing one to
  // the front shifts the rank of all those above it: written here, that
  // draws none of them again.
  useLayoutEffect(() => {
    const board = boardRef.current;
    if (!board) return;
    for (const child of board.children) {
      if (!(child instanceof HTMLElement)) continue;
      const id = child.getAttribute("data-panel");
      if (id === null) continue;
      const z = String(ranks.get(id) ?? 1);
      if (child.style.getPropertyValue("--z") !== z) child.style.setProperty("--z", z);
    }
  });

  const boardStyle = {
    "--cw": `${cw}px`,
    "--row": `${ROW_PX}px`,
    height: `${boardHeightPx(panels, editing)}px`,
  } as CSSProperties;

  return (
    <div ref={boardRef} className={"board" + (lifted !== null ? " moving" : "")} style={boardStyle}>
      {ordered.map((p) => {
        const members = groupOf(panels, p);
        const mergedHere = merged !== null && members.some((m) => m.id === merged);
        return (
          <PanelItem
            key={p.id}
            p={p}
            members={members}
            cw={cw}
            editing={editing}
            lockAll={lockAll}
            isPeek={peekId === p.id}
            lifted={lifted === p.id}
            flash={flashId === p.id}
            mark={mergeable === p.id ? "mergeable" : mergeWait === p.id ? "mergewait" : null}
            freshId={mergedHere ? merged : null}
            badgeText={badge?.(p)}
            canSend={canSend}
            canDetach={onDetach !== undefined}
            canEdit={onEdit !== undefined}
            canRemove={onRemove !== undefined}
            mask={p.kind === "zone" ? mask : null}
            actions={actions}
            renderBody={renderBody}
          />
        );
      })}
      <div className="pguides">
        {guides.map((g) => (
          <div
            key={`${g.dir}${g.at}`}
            className={`pguide ${g.dir}`}
            style={g.dir === "v" ? { left: `${g.at * cw}px` } : { top: `${g.at * ROW_PX}px` }}
          />
        ))}
      </div>
      {ghost && <div className="pghost" style={boxStyle(cellBox(ghost, cw))} />}
      {menu && (
        <>
          <div className="lclose" onClick={() => setMenu(null)} />
          <div className="pmove" style={{ position: "fixed", left: `${menu.left}px`, top: `${menu.top}px` }}>
            {moveTargets.map((t) => (
              <button
                key={t.key}
                type="button"
                onClick={() => {
                  const id = menu.id;
                  setMenu(null);
                  onMove?.(id, t.key);
                }}
              >
                {"Envoyer vers " + t.name}
              </button>
            ))}
          </div>
        </>
      )}
    </div>
  );
}

function hasHeaderNow(p: Panel, cur: PanelBoardProps): boolean {
  return (
    (typeof p.title === "string" && p.title !== "") ||
    cur.editing ||
    p.collapsed === true ||
    (hasTab(p) && cur.panels.filter((q) => q.tab === p.tab).length > 1)
  );
}

function boxStyle(b: { left: number; top: number; width: number; height: number }): CSSProperties {
  return { left: `${b.left}px`, top: `${b.top}px`, width: `${b.width}px`, height: `${b.height}px` };
}


function HeadButton(props: {
  title: string;
  label: string;
  pressed?: boolean;
  disabled?: boolean;
  onClick: (e: React.MouseEvent<HTMLButtonElement>) => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="pbtn"
      title={props.title}
      aria-label={props.label}
      aria-pressed={props.pressed}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

/** The wallpaper behind a rolled zone, over its whole unrolled box in whole device pixels. */
function ZoneMaskLayer(props: {
  p: Panel;
  rect: Rect;
  cw: number;
  mask: ZoneMask & { L: number; T: number };
  onPatch: PanelBoardProps["onPatch"];
}) {
  const { p, rect, cw, mask } = props;
  const left = round(mask.L + rect.x * cw + 4) - round(mask.L);
  const top = round(mask.T + rect.y * ROW_PX + 4) - round(mask.T);
  const style = {
    left: `${left}px`,
    top: `${top}px`,
    width: `${round(rect.w * cw - 8)}px`,
    height: `${round(rect.h * ROW_PX - 8)}px`,
    backgroundImage: `url(${JSON.stringify(mask.url)})`,
    backgroundRepeat: "no-repeat",
    backgroundSize: `${round(mask.w)}px ${round(mask.h)}px`,
    backgroundPosition: `${round(mask.ox - (round(mask.L) + left))}px ${round(mask.oy - (round(mask.T) + top))}px`,
  } as CSSProperties;
  return (
    <div
      className="zmask"
      data-panel={p.id}
      title="Zone réduite : double-clic pour la rouvrir"
      style={style}
      onDoubleClick={() => props.onPatch(p.id, { collapsed: false })}
    />
  );
}

interface PanelActions {
  startDrag: (e: ReactPointerEvent, p: Panel, mode: "move" | "resize") => void;
  enter: (p: Panel) => void;
  leave: (p: Panel) => void;
  roll: (p: Panel) => void;
  edit: (p: Panel) => void;
  detach: (id: string) => void;
  remove: (id: string) => void;
  send: (e: React.MouseEvent<HTMLButtonElement>, p: Panel) => void;
  back: (id: string) => void;
  lock: (p: Panel) => void;
  tab: (id: string) => void;
  patch: (id: string, patch: Partial<Panel>) => void;
  front: (id: string) => void;
}

interface PanelItemProps {
  p: Panel;
  members: Panel[];
  cw: number;
  editing: boolean;
  lockAll: boolean;
  isPeek: boolean;
  lifted: boolean;
  flash: boolean;
  mark: "mergeable" | "mergewait" | null;
  /** The member that was just merged, while the group shows it. */
  freshId: string | null;
  badgeText: string | number | undefined;
  canSend: boolean;
  canDetach: boolean;
  canEdit: boolean;
  canRemove: boolean;
  mask: (ZoneMask & { L: number; T: number }) | null;
  actions: { current: PanelActions };
  renderBody: (panel: Panel) => ReactNode;
}

function samePanelItem(a: PanelItemProps, b: PanelItemProps): boolean {
  for (const k of Object.keys(a) as (keyof PanelItemProps)[]) {
    if (k === "members") continue;
    if (a[k] !== b[k]) return false;
  }
  return a.members.length === b.members.length && a.members.every((m, i) => m === b.members[i]);
}

const noDrag = (e: ReactPointerEvent) => e.stopPropagation();

/** One displayed compartment (with its tabs); drawn again only when what it shows changes. */
const PanelItem = memo(function PanelItem(props: PanelItemProps) {
  const { p, members, cw, editing, lockAll, isPeek, flash, mark, freshId, badgeText, mask, renderBody } = props;
  const act = props.actions;
  const tabbed = members.length > 1;
  const locked = lockAll || members.some((m) => m.locked === true);
  const rect = gridRect(p);
  const rolled = p.collapsed === true && !editing && !isPeek;
  const box = cellBox(rect, cw, rolled);
  const header = (typeof p.title === "string" && p.title !== "") || editing || p.collapsed === true || tabbed;
  const Icon = kindIcon(p.kind);
  const cls = ["panel", `kind-${String(p.kind)}`];
  if (editing) cls.push("editing");
  if (rolled) cls.push("rolled");
  if (isPeek) cls.push("peek");
  if (props.lifted) cls.push("lifted");
  if (flash) cls.push("flash");
  if (p.kind === "zone") cls.push(`zs-${typeof p.zstyle === "string" ? p.zstyle : "couleur"}`);
  if (mark) cls.push(mark);
  if (freshId !== null) cls.push("merged");
  if (tabbed) cls.push("tabbed");
  if (locked) cls.push("locked");
  const style = {
    left: `${box.left}px`,
    top: `${box.top}px`,
    width: `${box.width}px`,
    height: `${box.height}px`,
    "--pc": colorOf(p) ?? "transparent",
  } as CSSProperties;
  const tiles = p.kind === "tiles";
  const body = useMemo(() => renderBody(p), [renderBody, p]);
  // A drag places the element itself; when it ends, the element takes the
  // box drawn here again (the document may have refused the last move).
  const ref = useRef<HTMLDivElement>(null);
  const wasLifted = useRef(false);
  useLayoutEffect(() => {
    if (wasLifted.current && !props.lifted && ref.current) placeElement(ref.current, box);
    wasLifted.current = props.lifted;
  });
  return (
    <>
      {mask && rolled && <ZoneMaskLayer p={p} rect={rect} cw={cw} mask={mask} onPatch={(id, patch) => act.current.patch(id, patch)} />}
      <div
        ref={ref}
        className={cls.join(" ")}
        data-panel={p.id}
        style={style}
        onPointerDownCapture={() => act.current.front(p.id)}
        onMouseEnter={() => act.current.enter(p)}
        onMouseLeave={() => act.current.leave(p)}
      >
        {header ? (
          <div className="phead" onPointerDown={(e) => act.current.startDrag(e, p, "move")}>
            {tabbed ? (
              <div className="ptabs" role="tablist">
                {members.map((m) => {
                  const MIcon = kindIcon(m.kind);
                  return (
                    <button
                      key={m.id}
                      type="button"
                      role="tab"
                      aria-selected={m.id === p.id}
                      className={"ptab" + (m.id === p.id ? " on" : "") + (freshId === m.id ? " fresh" : "")}
                      style={{ "--tc": colorOf(m) ?? "var(--accent)" } as CSSProperties}
                      data-tabof={m.id}
                      title={titleOf(m)}
                      onPointerDown={noDrag}
                      onClick={() => act.current.tab(m.id)}
                    >
                      <MIcon size={14} aria-hidden="true" />
                      <span>{titleOf(m)}</span>
                    </button>
                  );
                })}
              </div>
            ) : (
              <div className="ptitle">
                {colorOf(p) && <span className="pdot" aria-hidden="true" />}
                <Icon size={15} aria-hidden="true" />
                <span className="ptext">{titleOf(p)}</span>
                {badgeText !== undefined && <span className="pbadge">{badgeText}</span>}
              </div>
            )}
            <div className="pacts" onPointerDown={noDrag}>
              <HeadButton
                title={p.collapsed === true ? "Dérouler" : "Réduire"}
                label={p.collapsed === true ? "Dérouler" : "Réduire"}
                onClick={() => act.current.roll(p)}
              >
                {p.collapsed === true ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
              </HeadButton>
              <HeadButton title="Modifier" label="Modifier le compartiment" disabled={!props.canEdit} onClick={() => act.current.edit(p)}>
                <Pencil size={14} />
              </HeadButton>
              {tabbed && props.canDetach && (
                <HeadButton title="Sortir cet onglet du groupe" label="Sortir cet onglet du groupe" onClick={() => act.current.detach(p.id)}>
                  <LinkOff size={14} />
                </HeadButton>
              )}
              {!editing && !locked && (
                <HeadButton title="Supprimer ce compartiment" label="Supprimer le compartiment" disabled={!props.canRemove} onClick={() => act.current.remove(p.id)}>
                  <X size={14} />
                </HeadButton>
              )}
              {editing && props.canSend && (
                <HeadButton title="Envoyer vers un autre écran" label="Envoyer vers un autre écran" onClick={(e) => act.current.send(e, p)}>
                  <ArrowRightLeft size={14} />
                </HeadButton>
              )}
              {editing && (
                <HeadButton title="Envoyer derrière les autres" label="Envoyer derrière les autres" onClick={() => act.current.back(p.id)}>
                  <SendToBack size={14} />
                </HeadButton>
              )}
              {editing && !lockAll && (
                <HeadButton
                  title={p.locked === true ? "Déverrouiller" : "Verrouiller (ne plus pouvoir le déplacer)"}
                  label={p.locked === true ? "Déverrouiller le compartiment" : "Verrouiller le compartiment"}
                  pressed={p.locked === true}
                  onClick={() => act.current.lock(p)}
                >
                  {p.locked === true ? <Lock size={14} /> : <LockOpen size={14} />}
                </HeadButton>
              )}
              {editing && !locked && (
                <HeadButton title="Supprimer" label="Supprimer le compartiment" disabled={!props.canRemove} onClick={() => act.current.remove(p.id)}>
                  <X size={14} />
                </HeadButton>
              )}
            </div>
          </div>
        ) : (
          <>
            <div className="pgrip" title="Déplacer" onPointerDown={(e) => act.current.startDrag(e, p, "move")} />
            {!locked && (
              <button
                type="button"
                className="pdel floating"
                title="Supprimer ce compartiment"
                aria-label="Supprimer le compartiment"
                disabled={!props.canRemove}
                onPointerDown={noDrag}
                onClick={() => act.current.remove(p.id)}
              >
                <X size={14} />
              </button>
            )}
          </>
        )}
        <div className="pbody" data-pgroup={tiles ? String(p.source ?? "") : undefined}>
          {body}
        </div>
        <div className="presize" title="Redimensionner" onPointerDown={(e) => act.current.startDrag(e, p, "resize")} />
      </div>
    </>
  );
}, samePanelItem);
