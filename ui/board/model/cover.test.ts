import { describe, expect, it } from "vitest";
import type { Panel } from "../../core/types";
import { coverBoxes } from "./cover";
import { stackRanks } from "./tabs";

// 40 px columns: a cell is 40 × 40, a panel's box is inset by 4 px on each side.
const CW = 40;
const panel = (id: string, x: number, y: number, w: number, h: number, fields: Partial<Panel> = {}): Panel =>
  ({ id, kind: "notes", x, y, w, h, ...fields }) as Panel;
const covers = (panels: Panel[], editing = false) => Object.fromEntries(coverBoxes(panels, stackRanks(panels), CW, editing));

describe("coverBoxes", () => {
  it.each([
    {
      name: "apart: no underlay",
      panels: [panel("a", 0, 0, 6, 4), panel("b", 6, 0, 6, 4)],
      want: {},
    },
    {
      // b at (4, 2) covers a's cells 4–5 × 2–3: 80 × 80 px from b's own corner (a cell's edge, clipped to b's box).
      name: "the upper one covers the corner of the lower one",
      panels: [panel("a", 0, 0, 6, 4), panel("b", 4, 2, 6, 4)],
      want: { b: { left: 0, top: 0, width: 76, height: 76 } },
    },
    {
      name: "the array order is the stacking: the later panel covers",
      panels: [panel("b", 4, 2, 6, 4), panel("a", 0, 0, 6, 4)],
      want: { a: { left: 156, top: 76, width: 76, height: 76 } },
    },
    {
      // Two panels beneath at opposite ends: one box over both, the bounding box.
      name: "several beneath: their bounding box",
      panels: [panel("l", 0, 0, 3, 3), panel("r", 9, 2, 3, 3), panel("top", 2, 1, 8, 2)],
      want: { top: { left: 0, top: 0, width: 312, height: 72 } },
    },
    {
      name: "a zone covers without an underlay of its own, and is covered",
      panels: [panel("a", 0, 0, 6, 4), panel("z", 2, 0, 6, 4, { kind: "zone" }), panel("c", 6, 0, 4, 4)],
      want: { c: { left: 0, top: 0, width: 76, height: 152 } },
    },
    {
      // A rolled panel shows its header row only: a panel under its lower rows is not covered…
      name: "a rolled panel covers only its header row",
      panels: [panel("a", 0, 2, 6, 4), panel("r", 0, 0, 6, 6, { collapsed: true })],
      want: {},
    },
    {
      // …and takes only that row from the panels above it.
      name: "a rolled panel beneath is only its header row",
      panels: [panel("r", 0, 0, 6, 6, { collapsed: true }), panel("b", 0, 1, 6, 4)],
      want: {},
    },
    {
      name: "while organising, rolled panels show whole",
      panels: [panel("r", 0, 0, 6, 6, { collapsed: true }), panel("b", 0, 1, 6, 4)],
      editing: true,
      want: { b: { left: 0, top: 0, width: 232, height: 152 } },
    },
    {
      name: "a full-width panel over a narrow one",
      panels: [panel("a", 20, 0, 4, 3), panel("w", 0, 1, 24, 3)],
      want: { w: { left: 796, top: 0, width: 156, height: 76 } },
    },
  ])("$name", ({ panels, editing, want }) => expect(covers(panels, editing)).toEqual(want));

  it("stacks a group at its highest member's rank", () => {
    // The group g (members g1 shown, g2 hidden later in the array) ranks above c.
    const panels = [
      panel("g1", 0, 0, 6, 4, { tab: "g", tabOn: true }),
      panel("c", 2, 0, 6, 4),
      panel("g2", 0, 0, 6, 4, { tab: "g", tabOn: false }),
    ];
    const shown = panels.filter((p) => p.id !== "g2");
    expect(Object.keys(Object.fromEntries(coverBoxes(shown, stackRanks(panels), CW, false)))).toEqual(["g1"]);
  });

  it("takes a few steps per cell for a thousand stacked compartments", () => {
    const panels = Array.from({ length: 1000 }, (_, i) => panel(`p${i}`, 0, 0, 8, 6));
    const boxes = coverBoxes(panels, stackRanks(panels), CW, false);
    expect(boxes.size).toBe(999);
    expect(boxes.has("p0")).toBe(false);
    expect(boxes.get("p999")).toEqual({ left: 0, top: 0, width: 312, height: 232 });
  });
});
