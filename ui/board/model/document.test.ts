import { describe, expect, it } from "vitest";
import type { ScreenInfo } from "../../core/commands";
import { screenInfo } from "../../core/testing/fixtures";
import type { DataDocument, Layout, Panel, Tile } from "../../core/types";
import { tilesBySource } from "../tiles/logic";
import { badgeFor, moveTargetsFor, panelsOf, withPanelsUpdated } from "./document";

const screen = (key: string, primary = false): ScreenInfo => screenInfo({ key, device: key, name: `Écran ${key}`, primary });
const doc = (extra: Partial<DataDocument>): DataDocument =>
  ({ v: 1, iconVer: 1, groups: [], tiles: [], workspaces: [], layouts: [], activeLayout: "", ...extra }) as DataDocument;

describe("moveTargetsFor", () => {
  const screens = [screen("A", true), screen("B"), screen("C"), screen("D")];
  it.each([
    { name: "not per-screen: none", d: { desktopMode: false, extra: ["B"] }, own: "A", want: [] },
    { name: "no extra screens: none", d: { desktopMode: true, extra: [] }, own: "A", want: [] },
    { name: "from the main screen: the extra ones", d: { desktopMode: true, extra: ["B", "C"] }, own: "A", want: ["B", "C"] },
    { name: "from an extra screen: the main one and the other extras", d: { desktopMode: true, extra: ["B", "C"] }, own: "B", want: ["A", "C"] },
    { name: "the document's main screen wins over the primary", d: { desktopMode: true, extra: ["B"], screen: "D" }, own: "B", want: ["D"] },
  ])("$name", ({ d, own, want }) => expect(moveTargetsFor(doc(d), screens, own).map((t) => t.key)).toEqual(want));
});

describe("badgeFor", () => {
  const tiles = [
    { id: "1", name: "a", target: "a", group: "Jeux", fav: true },
    { id: "2", name: "b", target: "b", group: "Jeux" },
    { id: "3", name: "c", target: "c", group: "Travail", fav: true },
  ] as Tile[];
  const P = (extra: Partial<Panel>): Panel => ({ id: "p", title: "", kind: "tiles", x: 0, y: 0, w: 3, h: 3, ...extra });
  it.each([
    { p: P({ source: "Tout" }), want: 3 },
    { p: P({ source: "★ Favoris" }), want: 2 },
    { p: P({ source: "Jeux" }), want: 2 },
    { p: P({ source: "Vide" }), want: 0 },
    { p: P({ kind: "zone", zmem: ["x", "y"] }), want: 2 },
    { p: P({ kind: "zone" }), want: "vide" },
    { p: P({ kind: "clock" }), want: undefined },
  ])("$p.kind $p.source", ({ p, want }) => expect(badgeFor(p, tilesBySource(tiles))).toBe(want));
});

describe("stored layouts that are not well formed", () => {
  it("panels that are not records are left out and nothing throws", () => {
    const layout = { id: "L", name: "L", panels: [null, 3, { id: "a", title: "", kind: "clock", x: 99, y: -4, w: 50, h: 2 }] } as unknown as Layout;
    expect(panelsOf(layout).map((p) => p.id)).toEqual(["a"]);
    expect(panelsOf({ id: "L", name: "L", panels: "x" } as unknown as Layout)).toEqual([]);
    const d = doc({ layouts: [layout], activeLayout: "L" });
    const out = withPanelsUpdated(d, "", (ps) => ps.map((p) => ({ ...p, title: "t" })));
    expect(out.layouts[0].panels).toEqual([{ id: "a", title: "t", kind: "clock", x: 99, y: -4, w: 50, h: 2 }]);
  });
});
