import { afterEach, describe, expect, it, vi } from "vitest";
import type { NativeItem } from "../../core/nativeMenu";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import { accentSwatches } from "../../styles/palettes";
import { colorDiscIcon } from "./colorDisc";
import type { MenuEntry } from "./model";
import { buildNativeMenu, NATIVE_MENU_FAILED, NativeMenuBridge } from "./nativeBridge";
import { Pencil } from "lucide-react";

afterEach(() => removeFakeShell());

const noop = () => {};

describe("buildNativeMenu", () => {
  it.each<[string, MenuEntry, NativeItem]>([
    ["a plain action", { label: "Ouvrir", onClick: noop }, { type: "text", id: 1, text: "Ouvrir", enabled: true }],
    [
      "a disabled action with an accelerator",
      { label: "Annuler", onClick: noop, disabled: true, accel: "CmdOrCtrl+Z", hint: "Ctrl+Z", icon: Pencil, danger: true },
      { type: "text", id: 1, text: "Annuler", enabled: false, accelerator: "CmdOrCtrl+Z" },
    ],
    [
      "a check action, off",
      { label: "Barre", onClick: noop, checked: false },
      { type: "check", id: 1, text: "Barre", enabled: true, checked: false },
    ],
    [
      "a check action, on",
      { label: "Barre", onClick: noop, checked: true, accel: "CmdOrCtrl+B" },
      { type: "check", id: 1, text: "Barre", enabled: true, checked: true, accelerator: "CmdOrCtrl+B" },
    ],
    ["a separator", { sep: true }, { type: "separator" }],
  ])("builds %s", (_what, entry, item) => {
    expect(buildNativeMenu([entry]).items).toEqual([item]);
  });

  it("numbers items in order through submenus and maps each id to its entry", () => {
    const runs: string[] = [];
    const act = (name: string) => ({ label: name, onClick: () => runs.push(name) });
    const menu = buildNativeMenu([act("a"), { sep: true }, { label: "Sous", submenu: [act("b"), act("c")] }, act("d")]);
    expect(menu.items).toEqual([
      { type: "text", id: 1, text: "a", enabled: true },
      { type: "separator" },
      {
        type: "submenu",
        text: "Sous",
        items: [
          { type: "text", id: 2, text: "b", enabled: true },
          { type: "text", id: 3, text: "c", enabled: true },
        ],
      },
      { type: "text", id: 4, text: "d", enabled: true },
    ]);
    for (const id of [3, 1, 4, 2]) menu.actions.get(id)?.();
    expect(runs).toEqual(["c", "a", "d", "b"]);
  });

  it("makes a swatch row a submenu: no colour first, then the named colours with their discs", () => {
    const onPick = vi.fn();
    const menu = buildNativeMenu([{ label: "Couleur", swatches: accentSwatches, current: "#7048e8", onPick }]);
    expect(menu.items).toHaveLength(1);
    const sub = menu.items[0];
    if (sub.type !== "submenu") throw new Error("not a submenu");
    expect(sub.text).toBe("Couleur");
    expect(sub.items.map((i) => ("text" in i ? i.text : i.type))).toEqual([
      "Aucune couleur", "Indigo", "Violet", "Rose", "Rouge", "Orange", "Jaune", "Vert", "Turquoise", "Bleu", "Gris",
    ]);
    expect(sub.items[0]).toEqual({ type: "text", id: 1, text: "Aucune couleur", enabled: true });
    // The current colour is not marked: every colour is a plain icon item.
    expect(sub.items[2]).toEqual({ type: "icon", id: 3, text: "Violet", image: colorDiscIcon("#7048e8") });

    menu.actions.get(1)?.();
    menu.actions.get(5)?.();
    expect(onPick.mock.calls).toEqual([[], ["#f03e3e"]]);
  });

  it("names an unknown colour by its text, and draws one it cannot paint as a text item", () => {
    const menu = buildNativeMenu([{ label: "Couleur", swatches: ["#ABCDEF", "bleu"], onPick: noop }]);
    const sub = menu.items[0];
    if (sub.type !== "submenu") throw new Error("not a submenu");
    expect(sub.items.slice(1)).toEqual([
      { type: "icon", id: 2, text: "#ABCDEF", image: colorDiscIcon("#abcdef") },
      { type: "text", id: 3, text: "bleu", enabled: true },
    ]);
  });

  it("leaves out an entry of no known shape", () => {
    expect(buildNativeMenu([{ label: "?" } as unknown as MenuEntry, { sep: true }]).items).toEqual([{ type: "separator" }]);
  });
});

describe("NativeMenuBridge", () => {
  const entries = (log: string[]): MenuEntry[] => [
    { label: "a", onClick: () => log.push("a") },
    { label: "b", onClick: () => log.push("b") },
  ];

  it.each([
    ["runs the chosen entry", 2, ["b"]],
    ["runs nothing when dismissed", null, []],
    ["runs nothing for an id it never gave", 9, []],
  ])("%s and answers true", async (_what, answer, ran) => {
    const fake = installFakeShell({ ops: { "menu.popup": answer } });
    const log: string[] = [];
    await expect(NativeMenuBridge(entries(log))).resolves.toBe(true);
    expect(log).toEqual(ran);
    expect(fake.ops.map((o) => o.name)).toEqual(["menu.popup"]);
  });

  it("warns and answers false when the shell refuses, running nothing", async () => {
    installFakeShell({
      ops: {
        "menu.popup": () => {
          throw "Affichage du menu impossible";
        },
      },
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const log: string[] = [];
    await expect(NativeMenuBridge(entries(log))).resolves.toBe(false);
    expect(warn).toHaveBeenCalledWith(NATIVE_MENU_FAILED, "Affichage du menu impossible");
    expect(NATIVE_MENU_FAILED).toBe("Menu natif indisponible, menu intégré utilisé");
    expect(log).toEqual([]);
  });

  it("answers false without a shell", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(NativeMenuBridge(entries([]))).resolves.toBe(false);
  });

  it("still answers true when the chosen operation throws", async () => {
    installFakeShell({ ops: { "menu.popup": 1 } });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const shown = await NativeMenuBridge([
      {
        label: "x",
        onClick: () => {
          throw new Error("boom");
        },
      },
    ]);
    expect(shown).toBe(true);
    expect(warn).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalled();
  });
});
