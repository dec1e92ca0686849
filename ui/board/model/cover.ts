// Where a compartment lies over others. A surface may be translucent (the
// glass looks, sobre's 94 % panel): the compartment gets an opaque underlay
// over the part of its box that covers a compartment beneath it, so the text
// below never shows through, and the rest of it keeps the surface's look.

import type { Panel } from "../../core/types";
import { cellBox, COLUMNS, gridRect, ROLLED_PX, ROW_PX, type Box } from "./geometry";

/** The cells a panel shows: a rolled one only its header row. */
function shownRows(p: Panel, h: number, editing: boolean): number {
  return p.collapsed === true && !editing ? Math.min(h, Math.ceil(ROLLED_PX / ROW_PX)) : h;
}

/**
 * For every displayed panel that covers another beneath it (lower stacking
 * rank; equal ranks keep the array order), the bounding box of what it
 * covers, in CSS pixels relative to its own box. Zones are see-through by
 * design: they get none, but count as beneath. Works on a 24-bit mask per
 * row, so a thousand stacked compartments cost a few thousand steps.
 */
export function coverBoxes(
  displayed: readonly Panel[],
  ranks: ReadonlyMap<string, number>,
  columnPx: number,
  editing: boolean,
): Map<string, Box> {
  const order = displayed.map((p, i) => ({ p, i, rank: ranks.get(p.id) ?? 1 }));
  order.sort((a, b) => a.rank - b.rank || a.i - b.i);
  const taken = new Map<number, number>();
  const out = new Map<string, Box>();
  for (const { p } of order) {
    const rect = gridRect(p);
    const rows = shownRows(p, rect.h, editing);
    const mask = (rect.w >= COLUMNS ? 0xffffff : (1 << rect.w) - 1) << rect.x;
    let r0 = -1;
    let r1 = -1;
    let cols = 0;
    for (let row = rect.y; row < rect.y + rows; row++) {
      const under = (taken.get(row) ?? 0) & mask;
      if (under !== 0) {
        if (r0 < 0) r0 = row;
        r1 = row;
        cols |= under;
      }
      taken.set(row, (taken.get(row) ?? 0) | mask);
    }
    if (cols === 0 || p.kind === "zone") continue;
    const c0 = 31 - Math.clz32(cols & -cols);
    const c1 = 31 - Math.clz32(cols);
    const own = cellBox(rect, columnPx, rows < rect.h);
    const left = Math.max(c0 * columnPx, own.left);
    const right = Math.min((c1 + 1) * columnPx, own.left + own.width);
    const top = Math.max(r0 * ROW_PX, own.top);
    const bottom = Math.min((r1 + 1) * ROW_PX, own.top + own.height);
    if (right <= left || bottom <= top) continue;
    out.set(p.id, { left: left - own.left, top: top - own.top, width: right - left, height: bottom - top });
  }
  return out;
}
