import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DATA_STORAGE_KEY,
  LOAD_WARNING,
  defaultDesktopHotkey,
  defaultHotkey,
  loadData,
  loadDataWithSource,
  normalizeData,
} from "./data";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";

const threePanels = [
  { id: "p1", title: "A", kind: "clock", x: 0, y: 0, w: 4, h: 4 },
  { id: "p2", title: "B", kind: "notes", x: 4, y: 0, w: 4, h: 4 },
  { id: "p3", title: "C", kind: "tiles", x: 8, y: 0, w: 4, h: 4, source: "Tout" },
];

const layoutA = { id: "LA", name: "Travail", panels: [threePanels[0]] };
const layoutB = { id: "LB", name: "Soir", panels: [] };

function expectFreshLayout(doc: ReturnType<typeof normalizeData>, panels: unknown[] = []) {
  expect(doc.layouts).toHaveLength(1);
  const [layout] = doc.layouts;
  expect(layout.name).toBe("Principale");
  expect(layout.panels).toEqual(panels);
  expect(layout.id).toMatch(/^[0-9a-z]{8}$/);
  expect(doc.activeLayout).toBe(layout.id);
}

describe("normalizeData", () => {
  it("gives an empty object the minimal document", () => {
    const doc = normalizeData({});
    expect(Object.keys(doc).sort()).toEqual(
      ["activeLayout", "groups", "iconVer", "layouts", "tiles", "v", "workspaces"].sort(),
    );
    expect(doc.groups).toEqual(["Général"]);
    expect(doc.tiles).toEqual([]);
    expect(doc.workspaces).toEqual([]);
    expect(doc.iconVer).toBe(2);
    expect(doc.v).toBe(2);
    expectFreshLayout(doc);
  });

  // A root that is not a plain object reads as an empty document: null and
  // numbers as the format says, and arrays, texts and booleans too, so that
  // no index or character keys leak into the document.
  it.each([
    ["null", null],
    ["a number", 42],
    ["an array", [1, { tiles: [] }]],
    ["a text", "abc"],
    ["a boolean", true],
    ["undefined", undefined],
  ])("reads %s as an empty document", (_label, input) => {
    const doc = normalizeData(input);
    expect(Object.keys(doc).sort()).toEqual(
      ["activeLayout", "groups", "iconVer", "layouts", "tiles", "v", "workspaces"].sort(),
    );
    expect(doc.groups).toEqual(["Général"]);
    expectFreshLayout(doc);
  });

  it.each([
    ["an empty list", [], ["Général"]],
    ["null", null, ["Général"]],
    ["a text", "Jeux", ["Général"]],
    ["an object", { a: 1 }, ["Général"]],
    ["a list with non-text entries", ["Jeux", 3, null, { n: 1 }, "Bureau"], ["Jeux", "Bureau"]],
    ["a list of non-texts only", [1, 2, null], ["Général"]],
    ["a valid list", ["Bureau", "Jeux"], ["Bureau", "Jeux"]],
  ])("repairs groups given as %s", (_label, groups, expected) => {
    expect(normalizeData({ groups }).groups).toEqual(expected);
  });

  it.each([
    ["tiles", null],
    ["tiles", { id: "t" }],
    ["tiles", "x"],
    ["workspaces", null],
    ["workspaces", 7],
  ])("replaces a %s value that is not a list (%j) by []", (key, value) => {
    expect(normalizeData({ [key]: value })[key]).toEqual([]);
  });

  it("moves the legacy board into a new first layout and drops the key", () => {
    const doc = normalizeData({ board: threePanels });
    expectFreshLayout(doc, threePanels);
    expect("board" in doc).toBe(false);
  });

  it.each([
    ["missing", undefined],
    ["empty", []],
    ["not a list", { LA: layoutA }],
    ["a text", "LA"],
    ["only non-objects", [null, 3, "LA", [layoutA]]],
  ])("treats layouts that are %s as missing", (_label, layouts) => {
    const doc = normalizeData({ layouts, board: threePanels });
    expectFreshLayout(doc, threePanels);
    expect("board" in doc).toBe(false);
  });

  it("keeps the layouts that are objects and drops the others", () => {
    const doc = normalizeData({ layouts: [null, layoutA, 5, layoutB], activeLayout: "LB" });
    expect(doc.layouts).toEqual([layoutA, layoutB]);
    expect(doc.activeLayout).toBe("LB");
  });

  it("drops the legacy board when layouts exist", () => {
    const doc = normalizeData({ layouts: [layoutA], board: threePanels });
    expect(doc.layouts).toEqual([layoutA]);
    expect("board" in doc).toBe(false);
  });

  it.each([
    ["names no layout", "nope", "LA"],
    ["is absent", undefined, "LA"],
    ["is not a text", 3, "LA"],
    ["names the second layout", "LB", "LB"],
  ])("sets activeLayout when it %s", (_label, activeLayout, expected) => {
    expect(normalizeData({ layouts: [layoutA, layoutB], activeLayout }).activeLayout).toBe(expected);
  });

  const iconTiles = [
    { id: "t1", name: "Notes", target: "C:\\notes.txt", group: "Général", kind: "file", icon: "AAAA", fav: true },
    { id: "t2", name: "Site", target: "https://example.org", group: "Général", kind: "url" },
  ];

  it.each([
    ["1", 1],
    ["absent", undefined],
    ["the text 2", "2"],
  ])("strips icon and kind from every tile when iconVer is %s", (_label, iconVer) => {
    const doc = normalizeData({ tiles: iconTiles, iconVer });
    expect(doc.tiles).toEqual([
      { id: "t1", name: "Notes", target: "C:\\notes.txt", group: "Général", fav: true },
      { id: "t2", name: "Site", target: "https://example.org", group: "Général" },
    ]);
    expect(doc.iconVer).toBe(2);
  });

  it("keeps icons and kinds when iconVer is 2", () => {
    expect(normalizeData({ tiles: iconTiles, iconVer: 2 }).tiles).toEqual(iconTiles);
  });

  it("leaves tiles that are not objects as they are while stripping icons", () => {
    expect(normalizeData({ tiles: ["x", null, { id: "a", icon: "b" }] }).tiles).toEqual(["x", null, { id: "a" }]);
  });

  it("always writes the data version", () => {
    expect(normalizeData({ v: 7 }).v).toBe(2);
  });

  it("passes unknown keys, records and legacy keys through unchanged", () => {
    const input = {
      futureKey: { nested: [1, 2, { deep: true }] },
      settings: { palette: "ocean" },
      remind: { lead: 5 },
      veil: true,
      icsUrl: "https://example.org/a.ics",
      profiles: [{ id: "p", name: "Vieux", settings: {} }],
      hotkey: "Ctrl+Alt+K",
    };
    const doc = normalizeData(input);
    for (const [key, value] of Object.entries(input)) expect(doc[key]).toEqual(value);
    expect(doc.settings).toEqual({ palette: "ocean" });
  });

  it("does not change its input", () => {
    const input = { board: threePanels, tiles: iconTiles, groups: [] as unknown[] };
    const before = structuredClone(input);
    normalizeData(input);
    expect(input).toEqual(before);
  });

  it("keeps a parsed __proto__ key as plain data", () => {
    const doc = normalizeData(JSON.parse('{"__proto__": {"polluted": 1}, "groups": ["A"]}'));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.getPrototypeOf(doc)).toBe(Object.prototype);
    expect(doc.groups).toEqual(["A"]);
  });
});

describe("hotkey defaults", () => {
  it("names the two built-in hotkeys", () => {
    expect(defaultHotkey).toBe("Ctrl+Shift+Space");
    expect(defaultDesktopHotkey).toBe("Ctrl+Alt+D");
  });
});

describe("loadData", () => {
  const fileDoc = { groups: ["Fichier"], tiles: [], layouts: [layoutA], activeLayout: "LA", iconVer: 2 };
  const copyDoc = { groups: ["Copie"], tiles: [] };
  let warn: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    localStorage.clear();
    warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    removeFakeShell();
    localStorage.clear();
  });

  // Loads in the engine, but could never be encoded again (every save would throw).
  const deepDoc = `{"groups":["Profond"],"tiles":[],"x":${"[".repeat(100_000)}${"]".repeat(100_000)}}`;

  type Case = {
    name: string;
    answer: unknown;
    copy?: string;
    groups: string[];
    source: "file" | "absent" | "failed";
    warns: boolean;
  };
  const cases: Case[] = [
    { name: "a readable file", answer: JSON.stringify(fileDoc), copy: JSON.stringify(copyDoc), groups: ["Fichier"], source: "file", warns: false },
    { name: "no data file", answer: null, copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "absent", warns: false },
    { name: "an empty file", answer: "", copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "absent", warns: false },
    { name: "no data file and no copy", answer: null, groups: ["Général"], source: "absent", warns: false },
    { name: "a failing command", answer: () => { throw "Accès refusé (os error 13)"; }, copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "failed", warns: true },
    { name: "text that is not JSON", answer: '{"groups": [', copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "failed", warns: true },
    { name: "text that is not JSON, and a bad copy", answer: "{", copy: "{nope", groups: ["Général"], source: "failed", warns: true },
    { name: "no data file and a bad copy", answer: null, copy: "][", groups: ["Général"], source: "absent", warns: false },
    // Kept aside by the host like unreadable text: the page treats it the same.
    { name: "a JSON root that is not an object", answer: "[1,2,3]", copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "failed", warns: true },
    { name: "a document nested deeper than the bound", answer: deepDoc, copy: JSON.stringify(copyDoc), groups: ["Copie"], source: "failed", warns: true },
    { name: "no data file and a copy nested too deep", answer: null, copy: deepDoc, groups: ["Général"], source: "absent", warns: false },
  ];

  it.each(cases)("loads from $name", async ({ answer, copy, groups, source, warns }) => {
    const fake = installFakeShell({ commands: { load_data: answer } });
    if (copy !== undefined) localStorage.setItem(DATA_STORAGE_KEY, copy);
    const result = await loadDataWithSource();
    expect(result.doc.groups).toEqual(groups);
    expect(result.doc.v).toBe(2);
    expect(result.source).toBe(source);
    expect(fake.calls("load_data")).toEqual([{ name: "load_data", args: {} }]);
    if (warns) expect(warn).toHaveBeenCalledWith(LOAD_WARNING, expect.anything());
    else expect(warn).not.toHaveBeenCalled();
  });

  it("tells why the data file could not be used", async () => {
    const reasons = [
      [() => { throw "Accès refusé (os error 13)"; }, "Accès refusé (os error 13)"],
      ["[1]", "le texte n'est pas un objet JSON"],
      [deepDoc, "imbrication trop profonde (plus de 512 niveaux)"],
    ] as const;
    for (const [answer, failure] of reasons) {
      installFakeShell({ commands: { load_data: answer } });
      expect((await loadDataWithSource()).failure).toBe(failure);
    }
    installFakeShell({ commands: { load_data: JSON.stringify(fileDoc) } });
    expect((await loadDataWithSource()).failure).toBeUndefined();
  });

  it("falls back on the browser copy without a host", async () => {
    localStorage.setItem(DATA_STORAGE_KEY, JSON.stringify(copyDoc));
    const doc = await loadData();
    expect(doc.groups).toEqual(["Copie"]);
    expect(warn).toHaveBeenCalledWith(LOAD_WARNING, "shell absent");
  });

  it("never fails even when local storage throws", async () => {
    installFakeShell({ commands: { load_data: "{" } });
    const read = vi.spyOn(localStorage, "getItem").mockImplementation(() => {
      throw new Error("SecurityError");
    });
    const doc = await loadData();
    expect(read).toHaveBeenCalledWith(DATA_STORAGE_KEY);
    expect(doc.groups).toEqual(["Général"]);
  });
});
