// The compartment board: the panels of a layout on a 24-column grid of
// 40-pixel rows. It is a pure view: every change (a move, a resize, a roll,
// a merge into tabs, a send to another screen) goes out through the
// callbacks at once, and the board keeps only what the pointer is doing
// (the drag itself in useBoardDrag, each compartment in PanelItem).
//
// Speed on a big layout: the stacking rank `--z` is written on the elements
// after each drawing, so that a change of stacking draws no compartment
// again; a drag re-renders only the compartment that moves.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import type { Panel, ScreenKey } from "../../core/types";
import { coverBoxes } from "../model/cover";
import { boardHeightPx, cellBox, COLUMNS, DEFAULT_WIDTH_PX, ROW_PX, type Box, type Cell, type Rect } from "../model/geometry";
import { groupOf, isDisplayed, stackRanks } from "../model/tabs";
import { boxStyle } from "./elementBox";
import type { MoveTarget, ScreenRect } from "./ghost";
import { PanelItem, type PanelActions, type ZoneMask } from "./PanelItem";
import { NO_MOVE_TARGETS, useBoardDrag } from "./useBoardDrag";
import "./board.css";

export const HOVER_UNROLL_MS = 250;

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

export function PanelBoard(props: PanelBoardProps) {
  const {
    panels,
    editing,
    lockAll = false,
    onDetach,
    moveTargets = NO_MOVE_TARGETS,
    onMove,
    ghost,
    onEdit,
    onRemove,
    renderBody,
    badge,
    flashId,
    zoneMask,
  } = props;
  const boardRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(DEFAULT_WIDTH_PX);
  const [boardSpot, setBoardSpot] = useState<{ left: number; top: number } | null>(null);
  const [peekId, setPeekId] = useState<string | null>(null);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [menu, setMenu] = useState<{ id: string; left: number; top: number } | null>(null);
  const seen = useRef<string[]>([]);

  // The window handlers of a drag read the newest inputs, not those of its start.
  const latest = useRef(props);
  latest.current = props;
  const cw = width / COLUMNS;
  const cwNow = useRef(cw);
  cwNow.current = cw;
  const { lifted, guides, mergeWait, mergeable, merged, startDrag, keepPlaced } = useBoardDrag(latest, boardRef, cwNow);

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
      if (hoverTimer.current) clearTimeout(hoverTimer.current);
    },
    [],
  );

  const displayed = useMemo(() => panels.filter(isDisplayed), [panels]);
  const ranks = useMemo(() => stackRanks(panels), [panels]);
  // Where each compartment covers another. An unchanged box keeps its object,
  // so only the compartments whose cover changed are drawn again.
  const lastCovers = useRef(new Map<string, Box>());
  const covers = useMemo(() => {
    const next = coverBoxes(displayed, ranks, cw, editing);
    for (const [id, b] of next) {
      const old = lastCovers.current.get(id);
      if (old && old.left === b.left && old.top === b.top && old.width === b.width && old.height === b.height) next.set(id, old);
    }
    lastCovers.current = next;
    return next;
  }, [displayed, ranks, cw, editing]);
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
      const targets = latest.current.moveTargets ?? NO_MOVE_TARGETS;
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
    keepPlaced(panels);
  });

  const boardStyle = {
    "--cw": `${cw}px`,
    "--row": `${ROW_PX}px`,
    "--z-top": String(panels.length),
    height: `${boardHeightPx(panels, editing)}px`,
  } as CSSProperties;

  return (
    <div ref={boardRef} className={"board" + (editing ? " editing" : "") + (lifted !== null ? " moving" : "")} style={boardStyle}>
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
            cover={covers.get(p.id) ?? null}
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
