// The "panel-ghost" messages between board windows: while a compartment is
// dragged out of its window over another screen, that screen's board shows
// a dashed preview of where it would land.

import { isPlainObject } from "../../core/json";
import type { ScreenKey } from "../../core/types";
import { clamp, COLUMNS, ROW_PX, round, type Rect } from "../model/geometry";

export const GHOST_TIMEOUT_MS = 5000;

/** A monitor's physical rectangle and scale. */
export interface ScreenRect {
  key: ScreenKey;
  x: number;
  y: number;
  w: number;
  h: number;
  scale: number;
}

export interface MoveTarget {
  key: ScreenKey;
  name: string;
}

function whole(v: unknown): v is number {
  return typeof v === "number" && Number.isInteger(v);
}

/** A received preview, checked: whole cells, on the grid, at least one cell big. */
export function parseGhost(value: unknown): Rect | null {
  if (!isPlainObject(value)) return null;
  const { x, y, w, h } = value;
  if (!whole(x) || !whole(y) || !whole(w) || !whole(h)) return null;
  if (w < 1 || h < 1 || w > COLUMNS || x < 0 || y < 0 || x + w > COLUMNS) return null;
  return { x, y, w, h };
}

/** What a board window does with one "panel-ghost" payload: the new preview, or null. */
export function ghostFor(payload: unknown, ownScreen: ScreenKey): Rect | null {
  if (!isPlainObject(payload) || payload.screen !== ownScreen || ownScreen === "") return null;
  return parseGhost(payload.ghost);
}

export interface PointerSpot {
  clientX: number;
  clientY: number;
  screenX: number;
  screenY: number;
}

export interface ViewSpot {
  innerWidth: number;
  innerHeight: number;
  dpr: number;
  /** This window's board top in client coordinates. */
  boardTop: number;
}

export interface CrossTarget {
  key: ScreenKey;
  x: number;
  y: number;
}

/**
 * The other screen and cell under a pointer that has left this window, or
 * null while it is inside or over no target screen. The target screen's
 * board is taken to span its whole width, starting at this board's height.
 */
export function crossScreenTarget(
  pointer: PointerSpot,
  view: ViewSpot,
  targets: readonly MoveTarget[],
  rects: readonly ScreenRect[],
  size: { w: number },
): CrossTarget | null {
  const outside =
    pointer.clientX < 0 || pointer.clientY < 0 || pointer.clientX > view.innerWidth || pointer.clientY > view.innerHeight;
  if (!outside) return null;
  const dpr = view.dpr > 0 ? view.dpr : 1;
  const px = pointer.screenX * dpr;
  const py = pointer.screenY * dpr;
  const keys = new Set(targets.map((t) => t.key));
  const r = rects.find((s) => keys.has(s.key) && px >= s.x && px < s.x + s.w && py >= s.y && py < s.y + s.h);
  if (!r) return null;
  const scale = r.scale > 0 ? r.scale : 1;
  const lx = (px - r.x) / scale;
  const ly = (py - r.y) / scale;
  return {
    key: r.key,
    x: clamp(round((lx / (r.w / scale)) * COLUMNS - size.w / 2), 0, COLUMNS - size.w),
    y: Math.max(0, round((ly - view.boardTop) / ROW_PX - 0.5)),
  };
}
