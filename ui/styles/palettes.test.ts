import { describe, expect, it } from "vitest";
import { defaultSettings } from "../core/settings";
import { accentSwatches, DEFAULT_FONT, DEFAULT_PALETTE, fontChoices, fontOf, paletteIdOf, paletteOf, paletteTable, swatchFor } from "./palettes";

describe("the default settings", () => {
  it("names choices the settings offer", () => {
    expect(defaultSettings.palette).toBe(DEFAULT_PALETTE);
    expect(Object.hasOwn(paletteTable, defaultSettings.palette)).toBe(true);
    expect(defaultSettings.font).toBe(DEFAULT_FONT);
    expect(Object.hasOwn(fontChoices, defaultSettings.font)).toBe(true);
    expect(accentSwatches).toContain(defaultSettings.accent);
  });
});

describe("paletteTable", () => {
  it("lists the seven palettes in order, with their colours and scheme", () => {
    const rows = Object.entries(paletteTable).map(([id, p]) => [
      id, p.name, p.bg, p.panel, p.tile, p.tileHover, p.border, p.text, p.muted, p.scheme,
    ]);
    expect(rows).toEqual([
      ["nuit", "Nuit", "#14161c", "#0f1116", "#1b1e27", "#232838", "#262a38", "#e7e9ee", "#8793ae", "dark"],
      ["minuit", "Minuit", "#000000", "#050507", "#0d0d12", "#16161e", "#1c1c26", "#f2f2f5", "#7d8294", "dark"],
      ["ocean", "Océan", "#0b1c2c", "#08141f", "#12293e", "#1a3855", "#1f4160", "#e3f0fb", "#80a7c5", "dark"],
      ["foret", "Forêt", "#101c16", "#0b140f", "#17281f", "#1f3629", "#27422f", "#e4f2e8", "#86a893", "dark"],
      ["aubergine", "Aubergine", "#1c1424", "#140e1a", "#271b33", "#332444", "#3a2a4d", "#f0e8f7", "#a28cb9", "dark"],
      ["sable", "Sable", "#f3efe6", "#e8e2d4", "#fbf8f1", "#ffffff", "#d9d1bf", "#2b2a26", "#676256", "light"],
      ["clair", "Clair", "#f4f6fb", "#e8ecf5", "#ffffff", "#f0f3fa", "#d8deec", "#1c2233", "#5e677f", "light"],
    ]);
  });

  it.each([
    ["clair", "clair"],
    ["minuit", "minuit"],
    ["inconnue", "nuit"],
    ["", "nuit"],
    ["Clair", "nuit"],
    ["constructor", "nuit"],
    ["toString", "nuit"],
    ["__proto__", "nuit"],
    [undefined, "nuit"],
    [7, "nuit"],
  ])("the id %j reads as %s", (id, expected) => {
    expect(paletteIdOf(id)).toBe(expected);
    expect(paletteOf(id)).toBe(paletteTable[expected]);
  });
});

describe("fontChoices", () => {
  it("lists the six fonts in order with their stacks", () => {
    expect(Object.entries(fontChoices).map(([id, f]) => [id, f.name, f.stack])).toEqual([
      ["segoe", "Segoe UI", '"Segoe UI", system-ui, sans-serif'],
      ["moderne", "Moderne", '"Segoe UI Variable Display", "Bahnschrift", system-ui, sans-serif'],
      ["arrondie", "Arrondie", '"Trebuchet MS", "Segoe UI", sans-serif'],
      ["serif", "Élégante", 'Georgia, "Palatino Linotype", serif'],
      ["dmsans", "DM Sans (intégrée)", '"DM Sans Variable", "Segoe UI", system-ui, sans-serif'],
      ["mono", "Technique", '"Cascadia Code", Consolas, monospace'],
    ]);
  });

  it.each([["mono", "mono"], ["comic", "segoe"], ["hasOwnProperty", "segoe"], [null, "segoe"]])(
    "the id %j reads as %s",
    (id, expected) => {
      expect(fontOf(id)).toBe(fontChoices[expected]);
    },
  );
});

describe("accentSwatches", () => {
  it("holds the ten accents in order", () => {
    expect(accentSwatches).toEqual([
      "#3b5bdb", "#7048e8", "#d6336c", "#f03e3e", "#f76707", "#f59f00", "#37b24d", "#0ca678", "#1971c2", "#868e96",
    ]);
  });

  it.each([[0, "#3b5bdb"], [9, "#868e96"], [10, "#3b5bdb"], [23, "#f03e3e"], [-1, "#868e96"], [Number.NaN, "#3b5bdb"]])(
    "colours item %d with %s",
    (n, colour) => {
      expect(swatchFor(n)).toBe(colour);
    },
  );
});
