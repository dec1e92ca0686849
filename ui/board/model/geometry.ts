// The board's grid: 24 columns of the board's width, 40-pixel rows, and the
// clamps that keep a compartment on it.

import type { Panel } from "../../core/types";

export const COLUMNS = 24;
export const ROW_PX = 40;
/** Each box sits 4 px inside its cells, so neighbours are 8 px apart. */
export const INSET_PX = 4;
export const MIN_W = 3;
export const MIN_H = 3;
export const ROLLED_PX = 36;
export const MIN_ROWS = 12;
export const EDIT_EXTRA_ROWS = 4;
/** Width counted before the board has measured itself. */
export const DEFAULT_WIDTH_PX = 1000;

export interface Cell {
  x: number;
  y: number;
}

export interface Rect extends Cell {
  w: number;
  h: number;
}

/** To the nearest integer, halves upwards (-1.5 gives -1, 2.5 gives 3). */
export function round(value: number): number {
  return Math.floor(value + 0.5);
}

/**
 * Keeps `value` within [lo, hi]. When the bounds cross (a panel wider than
 * the grid) the lower bound wins, so the result is always a usable cell.
 */
export function clamp(value: number, lo: number, hi: number): number {
  return Math.max(lo, Math.min(value, hi));
}

/** A whole number from stored data, or `fallback` for anything else. */
function whole(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : fallback;
}

/**
 * The cells a stored panel is drawn in. Data from an import or an old
 * version may be off the grid or not numbers at all; it is brought back
 * with the same clamps the user's moves get, and nothing here throws.
 */
export function gridRect(panel: Partial<Pick<Panel, "x" | "y" | "w" | "h">>): Rect {
  const w = clamp(whole(panel.w, MIN_W), 1, COLUMNS);
  const h = Math.max(1, whole(panel.h, MIN_H));
  const x = clamp(whole(panel.x, 0), 0, COLUMNS - w);
  const y = Math.max(0, whole(panel.y, 0));
  return { x, y, w, h };
}

/** Where a move by (dx, dy) cells lands: inside the columns, never above row 0. */
export function movedCell(start: Rect, dx: number, dy: number): Cell {
  return { x: clamp(start.x + dx, 0, COLUMNS - start.w), y: Math.max(0, start.y + dy) };
}

/** The size a resize by (dx, dy) cells gives: at least 3 x 3, never past the last column. */
export function resizedSize(start: Rect, dx: number, dy: number): { w: number; h: number } {
  return { w: clamp(start.w + dx, MIN_W, COLUMNS - start.x), h: Math.max(MIN_H, start.h + dy) };
}

/** Pointer travel in pixels as whole cells. */
export function cellDelta(dxPx: number, dyPx: number, columnPx: number): { dx: number; dy: number } {
  return { dx: round(dxPx / columnPx), dy: round(dyPx / ROW_PX) };
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A rectangle of cells as CSS pixels relative to the board. */
export function cellBox(rect: Rect, columnPx: number, rolled = false): Box {
  return {
    left: rect.x * columnPx + INSET_PX,
    top: rect.y * ROW_PX + INSET_PX,
    width: rect.w * columnPx - 2 * INSET_PX,
    height: rolled ? ROLLED_PX : rect.h * ROW_PX - 2 * INSET_PX,
  };
}

/** The board's height: the lowest panel or 12 rows, four spare rows while organising. */
export function boardHeightPx(panels: readonly Panel[], editing: boolean): number {
  let rows = MIN_ROWS;
  for (const p of panels) {
    const r = gridRect(p);
    rows = Math.max(rows, r.y + r.h);
  }
  return (rows + (editing ? EDIT_EXTRA_ROWS : 0)) * ROW_PX;
}

export interface Guide {
  dir: "v" | "h";
  /** Column (v) or row (h) the guide stands on. */
  at: number;
}

/**
 * Alignment guides of the dragged box against the other panels: the edges
 * that coincide with one of theirs. A move checks both edges of each axis,
 * a resize only the right and bottom ones.
 */
export function guidesFor(box: Rect, others: readonly Rect[], mode: "move" | "resize"): Guide[] {
  const vx = mode === "move" ? [box.x, box.x + box.w] : [box.x + box.w];
  const hy = mode === "move" ? [box.y, box.y + box.h] : [box.y + box.h];
  const v = new Set<number>();
  const h = new Set<number>();
  for (const o of others) {
    for (const e of vx) if (e === o.x || e === o.x + o.w) v.add(e);
    for (const e of hy) if (e === o.y || e === o.y + o.h) h.add(e);
  }
  return [
    ...[...v].sort((a, b) => a - b).map((at) => ({ dir: "v" as const, at })),
    ...[...h].sort((a, b) => a - b).map((at) => ({ dir: "h" as const, at })),
  ];
}
