import { describe, expect, it } from "vitest";
import { accentSwatches } from "../../styles/palettes";
import { accentNames, colorName, flattenMenu, isAction, isSeparator, isSubmenu, isSwatchRow, type MenuEntry } from "./model";

const noop = () => {};

describe("entry shapes", () => {
  it.each<[string, MenuEntry, string]>([
    ["an action", { label: "a", onClick: noop }, "action"],
    ["a separator", { sep: true }, "sep"],
    ["a swatch row", { label: "Couleur", swatches: ["#000000"], onPick: noop }, "swatches"],
    ["a submenu", { label: "s", submenu: [] }, "submenu"],
  ])("%s is told apart by its keys", (_what, entry, kind) => {
    expect([isAction(entry), isSeparator(entry), isSwatchRow(entry), isSubmenu(entry)]).toEqual([
      kind === "action",
      kind === "sep",
      kind === "swatches",
      kind === "submenu",
    ]);
  });
});

describe("accent names", () => {
  it("names every accent colour", () => {
    expect(accentSwatches.map(colorName)).toEqual([
      "Indigo", "Violet", "Rose", "Rouge", "Orange", "Jaune", "Vert", "Turquoise", "Bleu", "Gris",
    ]);
    expect(Object.keys(accentNames)).toHaveLength(10);
  });

  it.each([
    ["#3B5BDB", "Indigo"],
    ["#123456", "#123456"],
    ["toString", "toString"],
  ])("%s is called %s", (color, name) => {
    expect(colorName(color)).toBe(name);
  });
});

describe("flattenMenu", () => {
  const a = { label: "a", onClick: noop };
  const b = { label: "b", onClick: noop };
  const c = { label: "c", onClick: noop };

  it("keeps a list without submenus as it is", () => {
    const list: MenuEntry[] = [a, { sep: true }, b];
    expect(flattenMenu(list)).toEqual(list);
  });

  it("puts each submenu in its place between separators, under a disabled title", () => {
    const flat = flattenMenu([a, { label: "Affichage", submenu: [b, { label: "Plus", submenu: [c] }] }]);
    const shape = flat.map((e) => (isSeparator(e) ? "—" : isAction(e) ? e.label + (e.disabled ? "(off)" : "") : "?"));
    expect(shape).toEqual(["a", "—", "Affichage(off)", "b", "—", "Plus(off)", "c", "—", "—"]);
    expect(flat[3]).toBe(b);
    expect(flat[6]).toBe(c);
  });

  it("keeps swatch rows", () => {
    const row = { label: "Couleur", swatches: ["#000000"], onPick: noop };
    expect(flattenMenu([{ label: "s", submenu: [row] }])[2]).toBe(row);
  });
});
