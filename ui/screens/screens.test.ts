import { describe, expect, it } from "vitest";
import type { ScreenInfo } from "../core/commands";
import { normalizeData } from "../core/data";
import type { DataDocument } from "../core/types";
import { ensureScreenLayouts, mainScreenKey, migrateScreenKeys, screenSync } from "./screens";

function screen(key: string, device: string, name: string, primary = false): ScreenInfo {
  return { key, device, name, width: 1920, height: 1080, x: 0, y: 0, scale: 1, primary };
}

const LEFT = screen("pos:-1920,0", "\\\\.\\DISPLAY2", "Écran 1");
const MAIN = screen("pos:0,0", "\\\\.\\DISPLAY1", "Écran 2", true);
const SCREENS = [LEFT, MAIN];

function doc(extra: Partial<DataDocument>): DataDocument {
  return { ...normalizeData({}), ...extra };
}

describe("mainScreenKey and screenSync", () => {
  it("takes the document's screen, else the primary one, else nothing", () => {
    expect(mainScreenKey(doc({ screen: "pos:5,5" }), SCREENS)).toBe("pos:5,5");
    expect(mainScreenKey(doc({}), SCREENS)).toBe("pos:0,0");
    expect(mainScreenKey(doc({}), [])).toBe("");
  });

  it.each([
    ["desktop mode: the extra screens but the main one", { desktopMode: true, extra: ["pos:0,0", "pos:-1920,0"] }, ["pos:-1920,0"], []],
    ["outside desktop mode: none, which closes them", { desktopMode: false, extra: ["pos:-1920,0"] }, [], []],
    ["every screen transparent: \"*\" expanded to the listed ones", { desktopMode: true, extra: [], veilScreens: ["*"] }, [], ["pos:-1920,0", "pos:0,0"]],
    ["the legacy switch counts as \"*\"", { desktopMode: true, veil: true }, [], ["pos:-1920,0", "pos:0,0"]],
    ["an unlisted transparent key is not sent", { desktopMode: true, veilScreens: ["pos:9,9", "pos:0,0"] }, [], ["pos:0,0"]],
  ])("%s", (_label, fields, screens, veilScreens) => {
    expect(screenSync(doc(fields as Partial<DataDocument>), SCREENS)).toEqual({ screens, veilScreens });
  });
});

describe("migrateScreenKeys", () => {
  it("rewrites the four places an old device name can stand, in one document", () => {
    const before = doc({
      screen: "\\\\.\\DISPLAY1",
      extra: ["\\\\.\\DISPLAY2", "pos:7,7"],
      veilScreens: ["\\\\.\\DISPLAY2"],
      screenLayout: { "\\\\.\\DISPLAY2": "l2", "pos:0,0": "l1" },
    });
    const after = migrateScreenKeys(before, SCREENS);
    expect(after.screen).toBe("pos:0,0");
    expect(after.extra).toEqual(["pos:-1920,0", "pos:7,7"]);
    expect(after.veilScreens).toEqual(["pos:-1920,0"]);
    expect(after.screenLayout).toEqual({ "pos:-1920,0": "l2", "pos:0,0": "l1" });
  });

  it.each([
    ["a device no listed screen has", "\\\\.\\DISPLAY7"],
    ["a value that is only shaped like one", "x\\\\.\\DISPLAY2"],
    ["a name without digits", "\\\\.\\DISPLAY"],
  ])("leaves %s alone and answers the same document", (_label, value) => {
    const before = doc({ extra: [value], screen: value });
    expect(migrateScreenKeys(before, SCREENS)).toBe(before);
  });

  it("never fires for screens whose device is their key or empty (X11 output names)", () => {
    const before = doc({ extra: ["\\\\.\\DISPLAY1"] });
    const x11 = [screen("pos:0,0", "DUMMY0", "Écran 1", true), screen("pos:1920,0", "", "Écran 2")];
    expect(migrateScreenKeys(before, x11)).toBe(before);
  });

  it("does not add keys the document did not have", () => {
    const after = migrateScreenKeys(doc({ extra: ["\\\\.\\DISPLAY2"] }), SCREENS);
    expect("screen" in after).toBe(false);
    expect("veilScreens" in after).toBe(false);
    expect("screenLayout" in after).toBe(false);
  });
});

describe("ensureScreenLayouts", () => {
  const layouts = [
    { id: "a", name: "Première", panels: [] },
    { id: "b", name: "Active", panels: [] },
  ];

  it("maps the main screen to the layout it shows and gives each extra screen a new empty one", () => {
    const before = doc({ desktopMode: true, layouts, activeLayout: "b", extra: ["pos:-1920,0", "pos:3,3", "pos:0,0"] });
    const after = ensureScreenLayouts(before, SCREENS);
    const added = after.layouts.slice(2);
    expect(added.map((l) => [l.name, l.panels])).toEqual([["Écran 1", []], ["Écran", []]]);
    expect(new Set(added.map((l) => l.id)).size).toBe(2);
    expect(after.screenLayout).toEqual({ "pos:0,0": "b", "pos:-1920,0": added[0].id, "pos:3,3": added[1].id });
  });

  it("keeps existing assignments and replaces one that names a removed layout", () => {
    const before = doc({
      desktopMode: true,
      layouts,
      activeLayout: "b",
      extra: ["pos:-1920,0", "pos:3,3"],
      screenLayout: { "pos:0,0": "a", "pos:-1920,0": "a", "pos:3,3": "gone" },
    });
    const after = ensureScreenLayouts(before, SCREENS);
    expect(after.layouts).toHaveLength(3);
    expect(after.screenLayout?.["pos:0,0"]).toBe("a");
    expect(after.screenLayout?.["pos:-1920,0"]).toBe("a");
    expect(after.screenLayout?.["pos:3,3"]).toBe(after.layouts[2].id);
  });

  it.each([
    ["outside desktop mode", { desktopMode: false, extra: ["pos:-1920,0"] }, SCREENS],
    ["before the screens are listed", { desktopMode: true, extra: ["pos:-1920,0"] }, []],
    ["with every extra screen served", { desktopMode: true, extra: ["pos:-1920,0"], screenLayout: { "pos:-1920,0": "a" } }, SCREENS],
    ["with only the main screen in extra", { desktopMode: true, extra: ["pos:0,0"] }, SCREENS],
  ])("changes nothing %s", (_label, fields, screens) => {
    const before = doc({ layouts, activeLayout: "b", ...(fields as Partial<DataDocument>) });
    expect(ensureScreenLayouts(before, screens)).toBe(before);
  });

  // What the tray's choice (or a rule's) leaves: the chosen layout active, no screen's entry.
  const picked = (d: DataDocument, id: string): DataDocument => {
    const { screenLayout: _gone, ...rest } = d;
    return { ...rest, activeLayout: id } as DataDocument;
  };

  it("gives an extra screen back the layout made for it, however often its entry is lost", () => {
    let d = ensureScreenLayouts(doc({ desktopMode: true, layouts, activeLayout: "b", extra: ["pos:-1920,0"] }), SCREENS);
    const own = d.layouts[2];
    expect(own).toMatchObject({ name: "Écran 1", panels: [], forScreen: "pos:-1920,0" });
    // The user fills it: it stays the screen's own.
    d = { ...d, layouts: d.layouts.map((l) => (l.id === own.id ? { ...l, panels: [{ id: "p" } as never] } : l)) };
    for (const id of ["a", "b", own.id]) {
      d = ensureScreenLayouts(picked(d, id), SCREENS);
      expect(d.layouts.map((l) => l.id)).toEqual(["a", "b", own.id]);
      expect(d.screenLayout).toEqual({ "pos:0,0": id, "pos:-1920,0": own.id });
    }
  });

  it.each([
    ["takes back and marks the empty layout named after the screen", [{ id: "e", name: "Écran 1", panels: [] }], "e"],
    ["leaves a filled layout of that name to the user", [{ id: "e", name: "Écran 1", panels: [{ id: "p" }] }], null],
    ["leaves a layout marked for another screen", [{ id: "e", name: "Écran 1", panels: [], forScreen: "pos:3,3" }], null],
    ["leaves the layout the main screen shows", [{ id: "b", name: "Écran 1", panels: [] }], null],
  ])("in a document from before the mark: %s", (_label, more, reused) => {
    const before = doc({ desktopMode: true, layouts: [layouts[0], ...(more as never[])], activeLayout: "b", extra: ["pos:-1920,0"] });
    if (!before.layouts.some((l) => l.id === "b")) before.layouts.push(layouts[1]);
    const after = ensureScreenLayouts(before, SCREENS);
    const id = after.screenLayout?.["pos:-1920,0"];
    if (reused === null) {
      expect(after.layouts).toHaveLength(before.layouts.length + 1);
      expect(id).toBe(after.layouts.at(-1)?.id);
    } else {
      expect(after.layouts).toHaveLength(before.layouts.length);
      expect(id).toBe(reused);
      expect(after.layouts.find((l) => l.id === reused)?.forScreen).toBe("pos:-1920,0");
    }
  });

  it("changes nothing without any layout", () => {
    const before = doc({ desktopMode: true, extra: ["pos:-1920,0"] });
    before.layouts = [];
    expect(ensureScreenLayouts(before, SCREENS)).toBe(before);
  });
});
