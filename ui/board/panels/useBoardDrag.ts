// The board's drag: moving or resizing a compartment (with its tab group)
// on the grid, the alignment guides, merging into tabs by holding the
// dragged header over another one (or at once with Shift), and the
// cross-screen preview sent to the board of the screen under the pointer.
//
// Speed on a big layout: the dragged compartment is placed by the pointer
// handler itself (its element's box is written at once); the document change
// follows through the board's callbacks at every move, and the pages drawn
// from it (the whole root, for a document change) come as a transition: the
// engine paints the placed compartment without waiting for them, and the
// moves that come while one is being drawn are drawn together after it. A
// drawing made from an older move never puts the dragged element back: the
// board places it again where the newest move put it. A new move restarts a
// transition under way, so on a busy board one might never end before the
// release: once DRAG_DRAW_LAG_MS have gone by since the board last drew the
// dragged compartment somewhere new, the next move is drawn at once. The
// pages then follow the drag with drawings at most a frame and that lag
// apart, well inside the undo history's 500 ms that fold one drag into one
// step (on a board whose frames are long, every move is drawn at once).

import { startTransition, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { sendEvent, useBus } from "../../core/events";
import type { Panel, ScreenKey } from "../../core/types";
import {
  cellBox,
  cellDelta,
  gridRect,
  guidesFor,
  movedCell,
  resizedSize,
  ROLLED_PX,
  type Cell,
  type Guide,
  type Rect,
} from "../model/geometry";
import { groupOf, isDisplayed, stackRanks } from "../model/tabs";
import { panelElement, placeElement, type Box } from "./elementBox";
import { crossScreenTarget, type CrossTarget, type MoveTarget, type ScreenRect } from "./ghost";

export const MERGE_HOVER_MS = 500;
/** After this long without a new drawing of the dragged compartment, a drag's next change is drawn at once. */
export const DRAG_DRAW_LAG_MS = 100;
export const MERGED_FLASH_MS = 1800;

export const NO_MOVE_TARGETS: MoveTarget[] = [];
const NO_RECTS: ScreenRect[] = [];

/** What a drag reads of the board's inputs, always the newest ones. */
export interface BoardDragInputs {
  panels: Panel[];
  editing: boolean;
  lockAll?: boolean;
  onPatch: (id: string, patch: Partial<Panel>) => void;
  onFront: (id: string) => void;
  onMerge?: (draggedId: string, targetId: string) => void;
  moveTargets?: MoveTarget[];
  onMove?: (id: string, screen: ScreenKey, cell?: Cell) => void;
  screenRects?: ScreenRect[];
}

/** What the board draws of the drag under way. */
export interface BoardDrag {
  /** The compartment being dragged. */
  lifted: string | null;
  guides: Guide[];
  /** The header the dragged one hovers, before it may merge. */
  mergeWait: string | null;
  /** The compartment the dragged one merges with on release. */
  mergeable: string | null;
  /** The compartment just merged, while it flashes. */
  merged: string | null;
  startDrag: (event: ReactPointerEvent, p: Panel, mode: "move" | "resize") => void;
  /**
   * Called after each drawing of the board with the panels drawn: puts the
   * dragged element back at the box of the newest move (the drawing may come
   * from an older one) and notes when the dragged compartment was last drawn
   * somewhere new.
   */
  keepPlaced: (panels: readonly Panel[]) => void;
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
  /** The box the newest move gave that element. */
  placed: Partial<Box> | null;
  /** The dragged compartment's cells as the board last drew them, and when. */
  drawn: Rect;
  drawnAt: number;
}

/**
 * The drag of the board whose element is `boardRef`. `latest` and `cwNow`
 * hold the newest inputs and column width: the window handlers of a drag
 * read those, not the ones of its start.
 */
export function useBoardDrag(
  latest: { readonly current: BoardDragInputs },
  boardRef: RefObject<HTMLDivElement | null>,
  cwNow: { readonly current: number },
): BoardDrag {
  const bus = useBus();
  const [lifted, setLifted] = useState<string | null>(null);
  const [guides, setGuides] = useState<Guide[]>([]);
  const [mergeWait, setMergeWait] = useState<string | null>(null);
  const [mergeable, setMergeable] = useState<string | null>(null);
  const [merged, setMerged] = useState<string | null>(null);
  const mergedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const endDrag = useRef<(() => void) | null>(null);
  const current = useRef<DragState | null>(null);

  useEffect(
    () => () => {
      endDrag.current?.();
      if (mergedTimer.current) clearTimeout(mergedTimer.current);
    },
    [],
  );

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
      placed: null,
      drawn: gridRect(p),
      drawnAt: performance.now(),
    };
    current.current = d;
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
      const targets = now.moveTargets ?? NO_MOVE_TARGETS;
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
      const place = (box: Partial<Box>) => {
        d.placed = { ...d.placed, ...box };
        if (d.el) placeElement(d.el, box);
      };
      const send = (patch: Partial<Panel>, next: Guide[]) => {
        const change = () => {
          now.onPatch(d.id, patch);
          setGuides(next);
        };
        if (performance.now() - d.drawnAt >= DRAG_DRAW_LAG_MS) change();
        else startTransition(change);
      };
      if (d.mode === "move") {
        const cell = movedCell(d.rect, dx, dy);
        const box = cellBox({ ...d.rect, ...cell }, cwNow.current);
        place({ left: box.left, top: box.top });
        send({ x: cell.x, y: cell.y }, guidesFor({ ...d.rect, ...cell }, others, "move"));
      } else {
        const size = resizedSize(d.rect, dx, dy);
        const box = cellBox({ ...d.rect, ...size }, cwNow.current);
        place(d.el?.classList.contains("rolled") === true ? { width: box.width } : { width: box.width, height: box.height });
        send({ w: size.w, h: size.h }, guidesFor({ ...d.rect, ...size }, others, "resize"));
      }
    };

    const stop = () => {
      if (current.current === d) current.current = null;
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

  const keepPlaced = (panels: readonly Panel[]) => {
    const d = current.current;
    if (!d) return;
    if (d.el && d.placed) placeElement(d.el, d.placed);
    const shown = panels.find((q) => q.id === d.id);
    if (!shown) return;
    const r = gridRect(shown);
    if (r.x !== d.drawn.x || r.y !== d.drawn.y || r.w !== d.drawn.w || r.h !== d.drawn.h) {
      d.drawn = r;
      d.drawnAt = performance.now();
    }
  };

  return { lifted, guides, mergeWait, mergeable, merged, startDrag, keepPlaced };
}

function hasHeaderNow(p: Panel, cur: BoardDragInputs): boolean {
  return (
    (typeof p.title === "string" && p.title !== "") ||
    cur.editing ||
    p.collapsed === true ||
    (hasTab(p) && cur.panels.filter((q) => q.tab === p.tab).length > 1)
  );
}

function hasTab(p: Panel): boolean {
  return typeof p.tab === "string" && p.tab !== "";
}
