import { describe, expect, it } from "vitest";
import { normalizeData } from "../../core/data";
import { defaultSettings } from "../../core/settings";
import type { DataDocument, Layout, Panel } from "../../core/types";
import { lookKeys, lookPatch, withLayoutAdded, withLayoutDeleted, withLayoutPicked, withLookToggled } from "./logic";

const panel = (id: string, fields: Partial<Panel> = {}): Panel => ({ id, title: id, kind: "tiles", x: 0, y: 0, w: 4, h: 3, ...fields });
const layout = (id: string, fields: Partial<Layout> = {}): Layout => ({ id, name: id.toUpperCase(), panels: [], ...fields });

function doc(fields: Record<string, unknown>): DataDocument {
  return { ...normalizeData({}), ...fields } as DataDocument;
}

const perScreen = { desktopMode: true, extra: ["s2"], screen: "s1" };

describe("deleting a layout", () => {
  const three = [layout("a"), layout("b"), layout("c")];
  it.each([
    {
      what: "prunes its rules and keeps the others",
      before: { layouts: three, activeLayout: "a", rules: [{ id: "r1", layoutId: "b" }, { id: "r2", layoutId: "c" }, "abîmée"] },
      id: "b",
      screen: "s1",
      expected: { activeLayout: "a", rules: [{ id: "r2", layoutId: "c" }, "abîmée"] },
    },
    {
      what: "re-points another screen that showed it",
      before: { ...perScreen, layouts: three, activeLayout: "a", screenLayout: { s1: "c", s2: "b" } },
      id: "b",
      screen: "s1",
      expected: { screenLayout: { s1: "c", s2: "a" } },
    },
    {
      what: "moves the active layout to the first remaining one",
      before: { layouts: three, activeLayout: "a" },
      id: "a",
      screen: "s1",
      expected: { activeLayout: "b" },
    },
    {
      what: "shows the first remaining layout on the screen that showed it",
      before: { ...perScreen, layouts: three, activeLayout: "c", screenLayout: { s2: "c" } },
      id: "c",
      screen: "s2",
      expected: { activeLayout: "a", screenLayout: { s2: "a" } },
    },
  ])("$what", ({ before, id, screen, expected }) => {
    const after = withLayoutDeleted(doc(before), id, screen);
    expect(after.layouts.map((l) => l.id)).toEqual(three.map((l) => l.id).filter((x) => x !== id));
    expect(after).toMatchObject(expected);
    if ("rules" in expected) expect(after.rules).toEqual(expected.rules);
  });

  it.each([
    ["the last layout", { layouts: [layout("a")], activeLayout: "a" }, "a"],
    ["an unknown id", { layouts: [layout("a"), layout("b")], activeLayout: "a" }, "zz"],
  ])("changes nothing for %s", (_what, before, id) => {
    const d = doc(before);
    expect(withLayoutDeleted(d, id, "")).toBe(d);
  });
});

describe("a copy of the shown layout", () => {
  it("gets new ids, fresh tab ids shared as before, the other fields and no look", () => {
    const panels = [
      panel("p1", { tab: "t1", tabIdx: 0, tabOn: true, x: 3 }),
      panel("p2", { tab: "t1", tabIdx: 1 }),
      panel("p3", { tab: "t2", tabIdx: 0, tabOn: true }),
      panel("p4"),
    ];
    const d = doc({ layouts: [layout("a", { panels, look: { s: { palette: "ocean" } } })], activeLayout: "a" });
    const after = withLayoutAdded(d, "Copie", true, "");
    const copy = after.layouts[1];
    expect(after.activeLayout).toBe(copy.id);
    expect(copy).toEqual({ id: expect.any(String), name: "Copie", panels: expect.any(Array) });
    expect(copy.id).not.toBe("a");
    const ids = copy.panels.map((p) => p.id);
    expect(new Set([...ids, "p1", "p2", "p3", "p4"]).size).toBe(8);
    const [c1, c2, c3, c4] = copy.panels;
    expect(c1.tab).toBe(c2.tab);
    expect(c1.tab).not.toBe(c3.tab);
    expect(["t1", "t2"]).not.toContain(c1.tab);
    expect(["t1", "t2"]).not.toContain(c3.tab);
    expect(c4.tab).toBeUndefined();
    expect(copy.panels.map(({ id: _i, tab: _t, ...rest }) => rest)).toEqual(panels.map(({ id: _i, tab: _t, ...rest }) => rest));
  });

  it("shows a new layout on this screen only in per-screen mode", () => {
    const d = doc({ ...perScreen, layouts: [layout("a"), layout("b")], activeLayout: "a", screenLayout: { s1: "a", s2: "b" } });
    const after = withLayoutAdded(d, "Vide", false, "s2");
    const added = after.layouts[2];
    expect(added.panels).toEqual([]);
    expect(after.screenLayout).toEqual({ s1: "a", s2: added.id });
    expect(after.activeLayout).toBe("a");
  });
});

describe("the linked look", () => {
  it("links the ten default values when nothing is stored, and unlinks", () => {
    const d = doc({ layouts: [layout("a")], activeLayout: "a" });
    delete d.settings;
    const linked = withLookToggled(d, "a");
    const look = linked.layouts[0].look;
    expect(Object.keys(look?.s ?? {})).toEqual([...lookKeys]);
    expect(look).toEqual({ s: Object.fromEntries(lookKeys.map((k) => [k, defaultSettings[k]])) });
    expect(withLookToggled(linked, "a").layouts[0]).toEqual(layout("a"));
  });

  const image = "data:image/jpeg;base64,QUJD";
  it.each([
    ["the wallpaper's image over the stored one", { s: { palette: "ocean", bgImage: image }, wp: "aurore" }, { palette: "ocean", bgImage: "data:image/jpeg;base64,YXVyb3Jl" }],
    ["only the look keys", { s: { palette: "ocean", autoUpdate: false, escHides: false } }, { palette: "ocean" }],
    ["no image the page would refuse", { s: { accent: "#ff0000", bgImage: "https://ailleurs.example/x.jpg" } }, { accent: "#ff0000" }],
    ["a safe stored image", { s: { bgImage: image } }, { bgImage: image }],
  ])("applies %s", (_what, look, expected) => {
    const render = (name: string) => "data:image/jpeg;base64," + btoa(name);
    expect(lookPatch(layout("a", { look }), render)).toEqual(expected);
  });

  it("applies nothing for a layout without a look", () => {
    expect(lookPatch(layout("a"), () => "x")).toBeNull();
  });
});

describe("the tray's choice", () => {
  it("shows the layout everywhere with the board on", () => {
    const d = doc({ ...perScreen, layouts: [layout("a"), layout("b")], activeLayout: "a", screenLayout: { s1: "a", s2: "a" } });
    const after = withLayoutPicked(d, "b");
    expect(after.activeLayout).toBe("b");
    expect(after.boardOn).toBe(true);
    expect("screenLayout" in after).toBe(false);
  });

  it.each([["zz"], [42], [null]])("changes nothing for the id %j", (id) => {
    const d = doc({ layouts: [layout("a")], activeLayout: "a", screenLayout: { s1: "a" } });
    expect(withLayoutPicked(d, id)).toBe(d);
  });
});
