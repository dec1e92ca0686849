import { describe, expect, it } from "vitest";
import type { DataDocument, Panel, Tile } from "../../core/types";
import type { PanelEditorValues } from "../editors/values";
import {
  canAddToPanel,
  deletePlan,
  deleteQuestion,
  needsWelcome,
  NEW_GROUP_SOURCE,
  newPanelValues,
  panelEditorKeys,
  pickPanelEditorFields,
  placeNewPanel,
  tileEditPatch,
  uniqueGroupName,
  withPanelDeleted,
  withPanelSaved,
  withZoneVeil,
} from "./logic";

function panel(id: string, fields: Partial<Panel> = {}): Panel {
  return { id, title: "", kind: "tiles", x: 0, y: 0, w: 4, h: 4, ...fields } as Panel;
}

function tile(id: string, group: string, extra: Partial<Tile> = {}): Tile {
  return { id, name: id, target: `/bin/${id}`, group, fav: false, ...extra };
}

function doc(fields: Partial<DataDocument> & { panels?: Panel[] } = {}): DataDocument {
  const { panels = [], ...rest } = fields;
  return {
    v: 2,
    iconVer: 2,
    groups: ["Général"],
    tiles: [],
    workspaces: [],
    layouts: [{ id: "L1", name: "Principale", panels }],
    activeLayout: "L1",
    ...rest,
  } as DataDocument;
}

const panelsOfL = (d: DataDocument, id = "L1") => d.layouts.find((l) => l.id === id)!.panels;

describe("uniqueGroupName", () => {
  it.each([
    ["Photos", ["Général"], "Photos"],
    ["Photos", ["Photos"], "Photos 2"],
    ["Photos", ["Photos", "Photos 2"], "Photos 3"],
    ["", ["Général"], "Compartiment"],
    ["", ["Compartiment"], "Compartiment 2"],
    ["   ", ["Compartiment", "Compartiment 2"], "Compartiment 3"],
    ["  Jeux ", ["Général"], "Jeux"],
    // A group named like a pseudo-group would show every tile or the favourites.
    ["Tout", ["Général"], "Tout 2"],
    ["★ Favoris", ["Général"], "★ Favoris 2"],
  ])("%j among %j gives %j", (name, groups, expected) => {
    expect(uniqueGroupName(doc({ groups }), name)).toBe(expected);
  });
});

describe("placeNewPanel", () => {
  // Eight rows visible.
  const height = 8 * 40;
  it.each<[string, Panel[], number, { x: number; y: number; w: number; h: number }]>([
    ["an empty board", [], height, { x: 0, y: 0, w: 8, h: 6 }],
    ["a compartment at the top left", [panel("a", { x: 0, y: 0, w: 8, h: 6 })], height, { x: 8, y: 0, w: 8, h: 6 }],
    [
      "room for 4 × 3 only",
      [panel("a", { x: 0, y: 0, w: 24, h: 5 }), panel("b", { x: 0, y: 5, w: 20, h: 3 })],
      height,
      { x: 20, y: 5, w: 4, h: 3 },
    ],
    [
      "room for 6 × 5 on the right",
      [panel("a", { x: 0, y: 0, w: 18, h: 8 })],
      height,
      { x: 18, y: 0, w: 6, h: 5 },
    ],
    [
      "no room at all",
      [panel("a", { x: 0, y: 0, w: 24, h: 6 }), panel("b", { x: 3, y: 6, w: 21, h: 4 })],
      height,
      { x: 0, y: 10, w: 8, h: 6 },
    ],
    // Fewer than six rows visible still counts six.
    ["a tiny window", [panel("a", { x: 0, y: 0, w: 16, h: 6 })], 80, { x: 16, y: 0, w: 8, h: 6 }],
    // A rolled compartment counts at its full height.
    [
      "a rolled compartment",
      [panel("a", { x: 0, y: 0, w: 24, h: 6, collapsed: true })],
      6 * 40,
      { x: 0, y: 6, w: 8, h: 6 },
    ],
  ])("%s", (_name, panels, h, expected) => {
    expect(placeNewPanel(panels, h)).toEqual(expected);
  });

  // A crowded board: only 4 × 3 left at the bottom right, or a 6 columns wide strip on the right.
  const crowded = [panel("a", { x: 0, y: 0, w: 24, h: 5 }), panel("b", { x: 0, y: 5, w: 20, h: 3 })];
  const strip = [panel("a", { x: 0, y: 0, w: 18, h: 8 })];
  it.each<[string, Panel[], string, { x: number; y: number; w: number; h: number }]>([
    ["a clock takes the last 4 × 3", crowded, "clock", { x: 20, y: 5, w: 4, h: 3 }],
    ["a timer goes below rather than cut its buttons", crowded, "timer", { x: 0, y: 8, w: 8, h: 6 }],
    ["a month takes its own 6 × 6 in the strip", strip, "month", { x: 18, y: 0, w: 6, h: 6 }],
    ["a folder needs 8 × 6", strip, "folder", { x: 0, y: 8, w: 8, h: 6 }],
    ["a kind the table does not know shrinks as before", crowded, "inconnu", { x: 20, y: 5, w: 4, h: 3 }],
  ])("%s", (_name, panels, kind, expected) => {
    expect(placeNewPanel(panels, 8 * 40, kind)).toEqual(expected);
  });
});

describe("pickPanelEditorFields", () => {
  it("keeps the editor keys the panel has, in the editor's order, and nothing else", () => {
    const p = panel("p", {
      vsz: 2,
      title: "Photos",
      kind: "tiles",
      source: "Photos",
      own: true,
      notes: "texte",
      locked: true,
      tab: "t",
      x: 3,
      clock: { seconds: true },
    });
    const picked = pickPanelEditorFields(p);
    expect(Object.keys(picked)).toEqual(["title", "kind", "source", "own", "clock", "vsz"]);
    expect(picked.clock).toEqual({ seconds: true });
    expect(panelEditorKeys).toHaveLength(28);
  });
});

describe("withPanelSaved", () => {
  const opts = { screenKey: "0,0", makeId: () => "new1", height: 20 * 40 };

  it("creates the group of a new own tiles compartment and places it", () => {
    const d = doc({ groups: ["Général", "Photos"], panels: [panel("a", { x: 0, y: 0, w: 8, h: 6 })] });
    const { doc: out, id } = withPanelSaved(d, "new", { ...newPanelValues(), title: " Photos " }, opts);
    expect(id).toBe("new1");
    expect(out.groups).toEqual(["Général", "Photos", "Photos 2"]);
    const added = panelsOfL(out).at(-1)!;
    expect(added).toEqual({
      id: "new1",
      title: " Photos ",
      kind: "tiles",
      source: "Photos 2",
      own: true,
      x: 8,
      y: 0,
      w: 8,
      h: 6,
    });
  });

  it.each<[string, PanelEditorValues, Partial<Panel>]>([
    ["a clock", { title: "", kind: "clock", source: NEW_GROUP_SOURCE, own: true }, { kind: "clock", source: "", own: false }],
    ["notes", { title: "Idées", kind: "notes", source: NEW_GROUP_SOURCE, own: true }, { source: "", own: false, notes: "" }],
    ["a todo list", { title: "", kind: "todo", source: NEW_GROUP_SOURCE, own: true }, { source: "", own: false, todos: [] }],
    ["favourites", { title: "", kind: "tiles", source: "★ Favoris", own: false }, { source: "★ Favoris", own: false }],
  ])("stores a new %s without a group of its own", (_name, values, expected) => {
    const d = doc();
    const { doc: out } = withPanelSaved(d, "new", values, opts);
    expect(out.groups).toEqual(["Général"]);
    expect(panelsOfL(out)[0]).toMatchObject(expected);
    expect(JSON.stringify(out)).not.toContain(NEW_GROUP_SOURCE);
  });

  it("never lets the result move, merge or lock a compartment", () => {
    const d = doc({ panels: [panel("a", { x: 0, y: 0, w: 8, h: 6, tab: "t", tabOn: true })] });
    const values = { ...newPanelValues(), kind: "clock", id: "a", x: 20, tab: "t", locked: true, notes: "x" };
    const { doc: out } = withPanelSaved(d, "new", values, opts);
    const added = panelsOfL(out)[1];
    expect(added.id).toBe("new1");
    expect(added.x).toBe(8);
    expect(added.tab).toBeUndefined();
    expect(added.locked).toBeUndefined();
    expect(added.notes).toBeUndefined();
  });

  describe("an edited own tiles compartment", () => {
    const owner = panel("p", { title: "Photos", kind: "tiles", source: "Photos", own: true });
    const other = panel("q", { title: "Photos", kind: "tiles", source: "Photos", own: false });
    const base = doc({
      groups: ["Général", "Photos", "Jeux"],
      groupMeta: { Photos: { emoji: "📷", color: "#1971c2" } },
      tiles: [tile("t1", "Photos"), tile("t2", "Jeux")],
      panels: [owner, other],
      layouts: [
        { id: "L1", name: "Principale", panels: [owner] },
        { id: "L2", name: "Autre", panels: [other] },
      ],
    });
    const edit = (title: string) =>
      withPanelSaved(base, owner, { ...pickPanelEditorFields(owner), title }, opts).doc;

    it.each<[string, string, string[], string, string]>([
      ["a free name renames the group", "Vacances", ["Général", "Vacances", "Jeux"], "Vacances", "Vacances"],
      ["the name of another group keeps the old group", "Jeux", ["Général", "Photos", "Jeux"], "Photos", "Photos"],
      ["an empty title keeps the group", "", ["Général", "Photos", "Jeux"], "Photos", "Photos"],
      ["a pseudo-group's name keeps the group", "Tout", ["Général", "Photos", "Jeux"], "Photos", "Photos"],
    ])("%s", (_name, title, groups, source, tileGroup) => {
      const out = edit(title);
      expect(out.groups).toEqual(groups);
      expect(panelsOfL(out)[0]).toMatchObject({ id: "p", title, source });
      expect(out.tiles.find((t) => t.id === "t1")!.group).toBe(tileGroup);
      expect(out.tiles.find((t) => t.id === "t2")!.group).toBe("Jeux");
    });

    it("carries the group's icon and colour and the other layouts over on a rename", () => {
      const out = edit("Vacances");
      expect(out.groupMeta).toEqual({ Vacances: { emoji: "📷", color: "#1971c2" } });
      expect(panelsOfL(out, "L2")[0]).toMatchObject({ source: "Vacances", title: "Vacances" });
    });

    it("turned into another kind owns nothing and keeps its group's tiles", () => {
      const out = withPanelSaved(base, owner, { ...pickPanelEditorFields(owner), kind: "clock" }, opts).doc;
      expect(panelsOfL(out)[0]).toMatchObject({ kind: "clock", own: false, source: "Photos" });
      expect(out.groups).toEqual(base.groups);
      expect(out.tiles).toBe(base.tiles);
    });
  });

  it("asks for a group when a shared compartment becomes one of its own", () => {
    const p = panel("p", { title: "Travail", kind: "tiles", source: "Tout", own: false });
    const d = doc({ groups: ["Général", "Travail"], panels: [p] });
    const out = withPanelSaved(d, p, { ...pickPanelEditorFields(p), own: true, source: NEW_GROUP_SOURCE }, opts).doc;
    expect(out.groups).toEqual(["Général", "Travail", "Travail 2"]);
    expect(panelsOfL(out)[0]).toMatchObject({ source: "Travail 2", own: true });
  });

  it("removes a key the result sets to undefined and spreads collapse to the other tabs", () => {
    const a = panel("a", { kind: "clock", sortDir: "desc", collapsed: true, tab: "t", tabOn: true, color: "#ff0000" });
    const b = panel("b", { kind: "notes", collapsed: true, tab: "t", tabOn: false });
    const d = doc({ panels: [a, b] });
    const values = { ...pickPanelEditorFields(a), sortDir: undefined, collapsed: undefined, color: undefined };
    const out = panelsOfL(withPanelSaved(d, a, values, opts).doc);
    expect(Object.hasOwn(out[0], "sortDir")).toBe(false);
    expect(Object.hasOwn(out[0], "color")).toBe(false);
    expect(Object.hasOwn(out[0], "collapsed")).toBe(false);
    expect(Object.hasOwn(out[1], "collapsed")).toBe(false);
    expect(out[1].kind).toBe("notes");
  });

  it("changes nothing for a compartment no longer in the current layout", () => {
    const gone = panel("gone", { title: "Photos", source: "Photos", own: true });
    const d = doc({ groups: ["Photos"], panels: [] });
    const result = withPanelSaved(d, gone, { ...pickPanelEditorFields(gone), title: "Autre" }, opts);
    expect(result.doc).toBe(d);
  });

  it("adds to the layout this screen shows", () => {
    const d = doc({
      desktopMode: true,
      extra: ["1920,0"],
      screenLayout: { "1920,0": "L2" },
      layouts: [
        { id: "L1", name: "Principale", panels: [] },
        { id: "L2", name: "Deux", panels: [] },
      ],
    });
    const out = withPanelSaved(d, "new", { ...newPanelValues(), kind: "clock" }, { ...opts, screenKey: "1920,0" }).doc;
    expect(panelsOfL(out, "L1")).toHaveLength(0);
    expect(panelsOfL(out, "L2").map((p) => p.id)).toEqual(["new1"]);
  });
});

describe("withZoneVeil", () => {
  it.each<[string, Partial<DataDocument>, string, unknown]>([
    ["appends this screen", { veilScreens: ["1920,0"] }, "0,0", ["1920,0", "0,0"]],
    ["keeps a screen already there", { veilScreens: ["0,0"] }, "0,0", ["0,0"]],
    ["keeps every screen", { veilScreens: ["*"] }, "0,0", ["*"]],
    ["reads the legacy switch as every screen", { veil: true }, "0,0", ["*"]],
    ["starts the list when there is none", {}, "0,0", ["0,0"]],
    ["never stores an empty screen key", { veilScreens: ["1920,0"] }, "", ["1920,0"]],
    ["stores no empty key in a new list", {}, "", []],
  ])("%s", (_name, fields, key, expected) => {
    const out = withZoneVeil(doc(fields), key);
    expect(out.veilScreens).toEqual(expected);
    expect(out.desktopMode).toBe(true);
    expect(Object.hasOwn(out, "veil")).toBe(false);
  });
});

describe("deletePanel", () => {
  const own = panel("own", { title: "Photos", kind: "tiles", source: "Photos", own: true });
  const base = (extra: Partial<DataDocument> & { panels?: Panel[] } = {}) =>
    doc({
      groups: ["Général", "Photos"],
      groupMeta: { Photos: { emoji: "📷" }, Général: { color: "#000000" } },
      tiles: [tile("t1", "Photos"), tile("t2", "Général"), tile("t3", "Photos")],
      workspaces: [{ id: "r", name: "Matin", tiles: ["t1", "t2", "t3"] }],
      panels: [own, panel("clock", { kind: "clock" })],
      ...extra,
    });

  it("takes the own group, its tiles, its icon and their places in routines", () => {
    const d = base();
    const plan = deletePlan(d, "", "own")!;
    expect(plan.tiles.map((t) => t.id)).toEqual(["t1", "t3"]);
    expect(deleteQuestion(plan)).toBe("Supprimer « Photos » ? Ses 2 tuile(s) seront supprimées aussi.");
    const out = withPanelDeleted(d, "", "own");
    expect(panelsOfL(out).map((p) => p.id)).toEqual(["clock"]);
    expect(out.groups).toEqual(["Général"]);
    expect(out.groupMeta).toEqual({ Général: { color: "#000000" } });
    expect(out.tiles.map((t) => t.id)).toEqual(["t2"]);
    expect(out.workspaces).toEqual([{ id: "r", name: "Matin", tiles: ["t2"] }]);
  });

  it.each<[string, Partial<DataDocument> & { panels?: Panel[] }]>([
    ["another compartment of this layout shows the group", { panels: [own, panel("b", { source: "Photos" })] }],
    [
      "a compartment of another layout shows the group",
      {
        panels: [own],
        layouts: [
          { id: "L1", name: "Principale", panels: [own] },
          { id: "L2", name: "Autre", panels: [panel("c", { source: "Photos", own: false })] },
        ],
      },
    ],
  ])("deletes no tile and asks nothing when %s", (_name, extra) => {
    const d = base(extra);
    const plan = deletePlan(d, "", "own")!;
    expect(plan.group).toBeNull();
    expect(deleteQuestion(plan)).toBeNull();
    const out = withPanelDeleted(d, "", "own");
    expect(out.tiles).toBe(d.tiles);
    expect(out.groups).toEqual(["Général", "Photos"]);
    expect(panelsOfL(out).some((p) => p.id === "own")).toBe(false);
  });

  it("leaves the group list as Général when the only group goes", () => {
    const only = panel("only", { kind: "tiles", source: "Seul", own: true });
    const d = doc({ groups: ["Seul"], tiles: [tile("t1", "Seul")], panels: [only] });
    const plan = deletePlan(d, "", "only")!;
    expect(deleteQuestion(plan)).toBe("Supprimer « ce compartiment » ? Ses 1 tuile(s) seront supprimées aussi.");
    const out = withPanelDeleted(d, "", "only");
    expect(out.groups).toEqual(["Général"]);
    expect(out.tiles).toEqual([]);
  });

  it.each<[string, Partial<DataDocument> & { panels?: Panel[] }, string]>([
    ["a locked compartment", { panels: [{ ...own, locked: true }] }, "own"],
    ["every compartment locked", { lockAll: true }, "own"],
    ["an id that is not in the layout", {}, "ailleurs"],
  ])("does nothing for %s", (_name, extra, id) => {
    const d = base(extra);
    expect(deletePlan(d, "", id)).toBeNull();
    expect(withPanelDeleted(d, "", id)).toBe(d);
  });

  it.each<[string, Partial<Panel>]>([
    ["a compartment that shows every tile", { source: "Tout", own: true }],
    ["one that shows the favourites", { source: "★ Favoris", own: true }],
    ["one still asking for its group", { source: NEW_GROUP_SOURCE, own: true }],
    ["one that does not own its group", { source: "Photos", own: false }],
  ])("takes no tile with %s", (_name, fields) => {
    const p = panel("x", { kind: "tiles", ...fields });
    const d = base({ panels: [p] });
    expect(deletePlan(d, "", "x")!.tiles).toEqual([]);
    expect(withPanelDeleted(d, "", "x").tiles).toBe(d.tiles);
  });

  it("dissolves the tab group left with one member", () => {
    const a = panel("a", { kind: "clock", tab: "t", tabOn: true });
    const b = panel("b", { kind: "notes", tab: "t", tabOn: false });
    const out = panelsOfL(withPanelDeleted(doc({ panels: [a, b] }), "", "a"));
    expect(out).toHaveLength(1);
    expect(out[0].id).toBe("b");
    expect(Object.hasOwn(out[0], "tab")).toBe(false);
  });
});

describe("tileEditPatch", () => {
  const t = tile("t", "Outils", { args: "-x", kind: "file", icon: "AAAA", emoji: "⭐", color: "#ff0000" });
  it.each<[string, Record<string, unknown>, Partial<Tile> | null]>([
    ["a blank name", { name: "  ", target: "/bin/t" }, null],
    ["a blank target", { name: "T", target: " " }, null],
    [
      "only the arguments changed",
      { name: " T ", target: "/bin/t", args: " -y ", group: "Outils", emoji: "⭐", color: "#ff0000" },
      { name: "T", target: "/bin/t", args: "-y", group: "Outils", emoji: "⭐", color: "#ff0000" },
    ],
    [
      "a new target and cleared fields",
      { name: "T", target: "/bin/u", args: "", group: "Jeux" },
      { name: "T", target: "/bin/u", args: undefined, group: "Jeux", emoji: undefined, color: undefined, kind: undefined, icon: undefined },
    ],
  ])("%s", (_name, values, expected) => {
    expect(tileEditPatch(t, values)).toEqual(expected);
  });
});

describe("canAddToPanel", () => {
  it.each<[Partial<Panel>, boolean]>([
    [{ kind: "tiles", own: true, source: "Photos" }, true],
    [{ kind: "tiles", own: false, source: "Photos" }, true],
    [{ kind: "tiles", own: false, source: "Tout" }, false],
    [{ kind: "tiles", own: false, source: "★ Favoris" }, false],
    [{ kind: "tiles", own: false, source: "" }, false],
    [{ kind: "clock", own: false, source: "Photos" }, false],
  ])("%j → %s", (fields, expected) => {
    expect(canAddToPanel(panel("p", fields))).toBe(expected);
  });
});

describe("needsWelcome", () => {
  it.each<[string, Partial<DataDocument> & { panels?: Panel[] }, boolean]>([
    ["a fresh document", {}, true],
    ["welcomed", { welcomed: true }, false],
    ["a tile", { tiles: [tile("t", "Général")] }, false],
    ["a compartment", { panels: [panel("p")] }, false],
    [
      "a compartment in another layout",
      {
        layouts: [
          { id: "L1", name: "A", panels: [] },
          { id: "L2", name: "B", panels: [panel("p")] },
        ],
      },
      false,
    ],
  ])("%s → %s", (_name, fields, expected) => {
    expect(needsWelcome(doc(fields))).toBe(expected);
  });
});
