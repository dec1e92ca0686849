import { describe, expect, it } from "vitest";
import type { ScreenInfo } from "../commands";
import { normalizeData } from "../data";
import { defaultSettings } from "../settings";
import { screenInfo } from "../testing/fixtures";
import type { DataDocument } from "../types";
import {
  compactGroupLabel,
  frameShortcut,
  isSidebarHidden,
  isTransparentPage,
  isVeiled,
  screenKeyOfWindow,
  shownLayout,
  sidebarPanels,
  transparentScreens,
  withSidebarToggled,
  withTopBarToggled,
  withVeilToggled,
} from "./logic";

const doc = (fields: Record<string, unknown>): DataDocument => normalizeData(fields);

describe("sidebar toggle", () => {
  it.each([
    ["complete", undefined, false],
    ["complete", true, true],
    ["compacte", false, false],
    ["masquee", false, true],
    ["masquee", true, true],
  ])("sidebar %s with hideSide %s is hidden: %s", (sidebar, hideSide, hidden) => {
    expect(isSidebarHidden(doc({ settings: { sidebar }, hideSide }))).toBe(hidden);
  });

  it("brings a sidebar hidden by its setting back through the setting, keeping hideSide", () => {
    const start = doc({ settings: { sidebar: "masquee", inconnue: 1 }, hideSide: true });
    const once = withSidebarToggled(start);
    expect(once.hideSide).toBe(true);
    expect(once.settings).toEqual({ ...defaultSettings, inconnue: 1, sidebar: "complete" });
    expect(isSidebarHidden(once)).toBe(true);
    const twice = withSidebarToggled(once);
    expect(twice.hideSide).toBe(false);
    expect(isSidebarHidden(twice)).toBe(false);
  });

  it("flips hideSide otherwise and leaves the settings alone", () => {
    const start = doc({ settings: { sidebar: "compacte" } });
    const next = withSidebarToggled(start);
    expect(next.hideSide).toBe(true);
    expect(next.settings).toBe(start.settings);
    expect(withSidebarToggled(next).hideSide).toBe(false);
  });

  it("flips hideTop, absent counting as false", () => {
    expect(withTopBarToggled(doc({})).hideTop).toBe(true);
    expect(withTopBarToggled(doc({ hideTop: true })).hideTop).toBe(false);
  });
});

describe("keyboard toggles", () => {
  it.each([
    [{ key: "b", ctrlKey: true }, "sidebar"],
    [{ key: "B", ctrlKey: true }, "sidebar"],
    [{ key: "j", ctrlKey: true }, "topbar"],
    [{ key: "J", ctrlKey: true }, "topbar"],
    [{ key: "b", ctrlKey: true, shiftKey: true }, null],
    [{ key: "j", ctrlKey: true, altKey: true }, null],
    [{ key: "b" }, null],
    [{ key: "k", ctrlKey: true }, null],
  ])("%j is %s", (keys, expected) => {
    expect(frameShortcut({ ctrlKey: false, shiftKey: false, altKey: false, ...keys })).toBe(expected);
  });
});

const screen = (key: string, primary = false): ScreenInfo => screenInfo({ key, primary });

describe("transparent screens", () => {
  it.each([
    [{ veilScreens: ["0,0"] }, ["0,0"]],
    [{ veilScreens: [], veil: true }, []],
    [{ veil: true }, ["*"]],
    [{ veil: false }, []],
    [{}, []],
  ])("%j reads as %j", (fields, expected) => {
    expect(transparentScreens(doc(fields))).toEqual(expected);
  });

  it.each([
    [["*"], "0,0", true],
    [["*"], "", false],
    [["0,0"], "0,0", true],
    [["0,0"], "1920,0", false],
    [[], "0,0", false],
  ])("%j veils %j: %s", (list, key, veiled) => {
    expect(isVeiled(list, key)).toBe(veiled);
  });

  it.each([
    // secondary, screen parameter, document screen, screens, expected
    [true, "1920,0", "0,0", [], "1920,0"],
    [true, null, "0,0", [screen("0,0", true)], ""],
    [false, null, "5,5", [screen("0,0", true)], "5,5"],
    [false, null, undefined, [screen("9,9"), screen("0,0", true)], "0,0"],
    [false, null, undefined, [], ""],
  ])("secondary %s, ?screen=%s, screen %s: this window is %j", (secondary, param, own, screens, expected) => {
    expect(screenKeyOfWindow(param, secondary, doc({ screen: own }), screens)).toBe(expected);
  });

  it("makes a page transparent only in desktop mode, on a transparent screen, without a view", () => {
    const veiled = doc({ desktopMode: true, veilScreens: ["0,0"] });
    expect(isTransparentPage(veiled, "0,0", null)).toBe(true);
    expect(isTransparentPage(veiled, "0,0", "settings")).toBe(false);
    expect(isTransparentPage(veiled, "1920,0", null)).toBe(false);
    expect(isTransparentPage({ ...veiled, desktopMode: false }, "0,0", null)).toBe(false);
  });

  it("makes the main window transparent before its screen is known only when every screen is", () => {
    expect(isTransparentPage(doc({ desktopMode: true, veilScreens: ["*"] }), "", null)).toBe(true);
    expect(isTransparentPage(doc({ desktopMode: true, veilScreens: ["0,0"] }), "", null)).toBe(false);
    expect(isTransparentPage(doc({ desktopMode: true, veilScreens: ["*"] }), "", "settings")).toBe(false);
    expect(isTransparentPage(doc({ desktopMode: false, veilScreens: ["*"] }), "", null)).toBe(false);
  });
});

describe("toggleVeil", () => {
  const known = ["0,0", "1920,0", "3840,0"];

  it("turns every-screen transparency into the other known screens", () => {
    const next = withVeilToggled(doc({ veilScreens: ["*"], desktopMode: true }), "1920,0", known);
    expect(next.veilScreens).toEqual(["0,0", "3840,0"]);
    expect(next.desktopMode).toBe(true);
  });

  it("reads the legacy switch, removes it and writes the list", () => {
    const next = withVeilToggled(doc({ veil: true }), "0,0", known);
    expect(next.veilScreens).toEqual(["1920,0", "3840,0"]);
    expect("veil" in next).toBe(false);
  });

  it("turns desktop mode on when this screen becomes transparent", () => {
    const next = withVeilToggled(doc({ veilScreens: ["3840,0"], desktopMode: false }), "0,0", known);
    expect(next.veilScreens).toEqual(["3840,0", "0,0"]);
    expect(next.desktopMode).toBe(true);
  });

  it.each([[true], [false]])("leaves desktop mode %s when this screen becomes opaque", (mode) => {
    const next = withVeilToggled(doc({ veilScreens: ["0,0"], desktopMode: mode }), "0,0", known);
    expect(next.veilScreens).toEqual([]);
    expect(next.desktopMode).toBe(mode);
  });
});

describe("compact labels", () => {
  it.each([
    ["★ Favoris", undefined, "F"],
    ["  2024", undefined, "2"],
    ["Tout", undefined, "T"],
    ["été", undefined, "É"],
    ["— ours", undefined, "O"],
    ["###", undefined, "###"],
    ["Jeux", "🎮", "🎮"],
    ["Jeux", "", "J"],
  ])("%j (emoji %j) shows %j", (name, emoji, expected) => {
    expect(compactGroupLabel(name, emoji)).toBe(expected);
  });
});

describe("compartments of the sidebar", () => {
  const layouts = [
    { id: "L1", name: "Un", panels: [{ id: "a", kind: "notes", title: "" }, { id: "z", kind: "zone", title: "Bureau" }] },
    { id: "L2", name: "Deux", panels: [{ id: "b", kind: "clock", title: "Heure" }] },
  ];

  it("follows the active layout, and this screen's own one in per-screen mode", () => {
    const base = { layouts, activeLayout: "L1", screenLayout: { "1920,0": "L2" } };
    expect(shownLayout(doc(base), "1920,0")?.id).toBe("L1");
    const perScreen = doc({ ...base, desktopMode: true, extra: ["1920,0"] });
    expect(shownLayout(perScreen, "1920,0")?.id).toBe("L2");
    expect(shownLayout(perScreen, "0,0")?.id).toBe("L1");
  });

  it("leaves zones out of an opaque page", () => {
    const d = doc({ layouts, activeLayout: "L1" });
    expect(sidebarPanels(d, "", false).map((p) => p.id)).toEqual(["a"]);
    expect(sidebarPanels(d, "", true).map((p) => p.id)).toEqual(["a", "z"]);
  });
});
