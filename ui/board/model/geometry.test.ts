import { describe, expect, it } from "vitest";
import type { Panel } from "../../core/types";
import {
  boardHeightPx,
  cellBox,
  cellDelta,
  clamp,
  gridRect,
  guidesFor,
  movedCell,
  resizedSize,
  round,
} from "./geometry";

describe("round", () => {
  it.each([
    [-1.5, -1],
    [2.5, 3],
    [-0.5, 0],
    [1.49, 1],
    [-2.6, -3],
  ])("round(%d) = %d", (v, want) => expect(round(v)).toBe(want));
});

describe("clamps of a move and a resize", () => {
  const start = (x: number, y: number, w: number, h: number) => ({ x, y, w, h });
  it.each([
    { name: "10-column panel far right stops at 14", s: start(5, 2, 10, 4), dx: 30, dy: 0, want: { x: 14, y: 2 } },
    { name: "never left of column 0", s: start(3, 2, 6, 4), dx: -9, dy: 0, want: { x: 0, y: 2 } },
    { name: "never above row 0", s: start(3, 2, 6, 4), dx: 0, dy: -7, want: { x: 3, y: 0 } },
    { name: "rows are open downwards", s: start(3, 2, 6, 4), dx: 1, dy: 40, want: { x: 4, y: 42 } },
    { name: "wider than the grid: the lower bound wins", s: start(5, 0, 30, 4), dx: 2, dy: 0, want: { x: 0, y: 0 } },
  ])("move: $name", ({ s, dx, dy, want }) => expect(movedCell(s, dx, dy)).toEqual(want));

  it.each([
    { name: "at x = 20 stops at w = 4", s: start(20, 0, 3, 3), dx: 10, dy: 0, want: { w: 4, h: 3 } },
    { name: "never under 3 x 3", s: start(0, 0, 6, 6), dx: -10, dy: -10, want: { w: 3, h: 3 } },
    { name: "grows by whole cells", s: start(2, 0, 6, 6), dx: 2, dy: 3, want: { w: 8, h: 9 } },
    { name: "off-grid start: the lower bound wins", s: start(23, 0, 6, 6), dx: 0, dy: 0, want: { w: 3, h: 6 } },
  ])("resize: $name", ({ s, dx, dy, want }) => expect(resizedSize(s, dx, dy)).toEqual(want));

  it("clamp keeps the lower bound when the bounds cross", () => {
    expect(clamp(5, 3, 1)).toBe(3);
    expect(clamp(-5, 0, 10)).toBe(0);
    expect(clamp(50, 0, 10)).toBe(10);
  });
});

describe("gridRect brings stored geometry back onto the grid", () => {
  it.each([
    { name: "on the grid", p: { x: 2, y: 3, w: 6, h: 4 }, want: { x: 2, y: 3, w: 6, h: 4 } },
    { name: "past the right edge", p: { x: 22, y: 0, w: 6, h: 4 }, want: { x: 18, y: 0, w: 6, h: 4 } },
    { name: "wider than the grid", p: { x: 4, y: 0, w: 40, h: 4 }, want: { x: 0, y: 0, w: 24, h: 4 } },
    { name: "negative cell and size", p: { x: -3, y: -2, w: -1, h: 0 }, want: { x: 0, y: 0, w: 1, h: 1 } },
    { name: "not numbers", p: { x: "a", y: null, w: NaN, h: Infinity } as never, want: { x: 0, y: 0, w: 3, h: 3 } },
    { name: "fractions", p: { x: 1.7, y: 2.2, w: 5.9, h: 3.1 }, want: { x: 1, y: 2, w: 5, h: 3 } },
  ])("$name", ({ p, want }) => expect(gridRect(p)).toEqual(want));
});

describe("pixels", () => {
  it("a box is 4 px inside its cells, rolled 36 px high", () => {
    expect(cellBox({ x: 2, y: 1, w: 6, h: 3 }, 50)).toEqual({ left: 104, top: 44, width: 292, height: 112 });
    expect(cellBox({ x: 2, y: 1, w: 6, h: 3 }, 50, true).height).toBe(36);
  });

  it("pointer travel rounds to whole cells, halves upwards", () => {
    expect(cellDelta(25, -20, 50)).toEqual({ dx: 1, dy: 0 });
    expect(cellDelta(-75, 61, 50)).toEqual({ dx: -1, dy: 2 });
  });

  it.each([
    { panels: [], editing: false, want: 480 },
    { panels: [], editing: true, want: 640 },
    { panels: [{ id: "a", title: "", kind: "clock", x: 0, y: 10, w: 4, h: 6 }], editing: false, want: 640 },
    { panels: [{ id: "a", title: "", kind: "clock", x: 0, y: 10, w: 4, h: 6 }], editing: true, want: 800 },
  ])("board height $want", ({ panels, editing, want }) => expect(boardHeightPx(panels as Panel[], editing)).toBe(want));
});

describe("guides", () => {
  const other = { x: 6, y: 4, w: 6, h: 4 };
  it("a move matches both edges on each axis", () => {
    expect(guidesFor({ x: 0, y: 8, w: 6, h: 2 }, [other], "move")).toEqual([
      { dir: "v", at: 6 },
      { dir: "h", at: 8 },
    ]);
    expect(guidesFor({ x: 12, y: 0, w: 3, h: 4 }, [other], "move")).toEqual([
      { dir: "v", at: 12 },
      { dir: "h", at: 4 },
    ]);
  });
  it("a resize matches only the right and bottom edges", () => {
    expect(guidesFor({ x: 6, y: 4, w: 3, h: 3 }, [other], "resize")).toEqual([]);
    expect(guidesFor({ x: 0, y: 0, w: 12, h: 8 }, [other], "resize")).toEqual([
      { dir: "v", at: 12 },
      { dir: "h", at: 8 },
    ]);
  });
});
