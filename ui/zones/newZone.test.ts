import { describe, expect, it } from "vitest";
import type { DataDocument, Layout } from "../core/types";
import { accentSwatches } from "../styles/palettes";
import { withZoneCreated, zoneLayoutFor } from "./newZone";

function doc(fields: Partial<DataDocument>): DataDocument {
  return {
    layouts: [
      { id: "L", name: "Principale", panels: [] },
      { id: "S", name: "Second", panels: [] },
    ],
    activeLayout: "L",
    screen: "A",
    ...fields,
  } as DataDocument;
}

describe("which window creates a requested zone", () => {
  const perScreen = { desktopMode: true, extra: ["B"], screenLayout: { A: "L", B: "S" } };
  const main = { isMain: true, screenKey: "A" };
  const screenB = { isMain: false, screenKey: "B" };
  it.each([
    ["no screen, main window", {}, undefined, main, "L"],
    ["no screen, screen window", perScreen, undefined, screenB, null],
    ["the main window's own screen", perScreen, "A", main, "L"],
    ["a screen window's own screen", perScreen, "B", screenB, "S"],
    ["a screen with its window, asked of the main window", perScreen, "B", main, null],
    ["another screen's request, asked of a screen window", perScreen, "A", screenB, null],
    ["a screen without a window, its layout named", { screenLayout: { B: "S" } }, "B", main, "S"],
    ["a screen without a window, no layout named", { screenLayout: { B: "gone" } }, "B", main, "L"],
    ["an extra screen out of desktop mode", { extra: ["B"], screenLayout: { B: "S" } }, "B", main, "S"],
  ])("%s", (_name, fields, screen, window, layout) => {
    const request = screen === undefined ? { name: "Z", types: [] } : { name: "Z", types: [], screen };
    expect(zoneLayoutFor(doc(fields), request, window)).toBe(layout);
  });
});

describe("a new zone", () => {
  it("takes the swatch after the zones of its layout, its types, and the place found among that layout's compartments", () => {
    const zone = (id: string) => ({ id, kind: "zone", title: id, x: 0, y: 0, w: 4, h: 4 });
    const start = doc({
      layouts: [
        { id: "L", name: "Principale", panels: [zone("z1")] },
        { id: "S", name: "Second", panels: [zone("a"), zone("b"), { id: "n", kind: "notes", x: 0, y: 0, w: 2, h: 2 }, zone("c")] },
      ] as Layout[],
    });
    let seen: unknown[] = [];
    const next = withZoneCreated(start, "S", "Photos", ["img", "raw"], {
      makeId: () => "new",
      place: (panels) => {
        seen = panels.map((p) => p.id);
        return { x: 9, y: 1, w: 8, h: 6 };
      },
    });
    expect(seen).toEqual(["a", "b", "n", "c"]);
    expect(next.layouts[1].panels.at(-1)).toEqual({
      id: "new",
      title: "Photos",
      kind: "zone",
      source: "",
      color: accentSwatches[3],
      zrule: { types: ["img", "raw"], sort: "name", flow: "cols" },
      x: 9,
      y: 1,
      w: 8,
      h: 6,
    });
    expect(next.layouts[0]).toBe(start.layouts[0]);
  });
});
