import { describe, expect, it } from "vitest";
import { contrastRatio, contrastText, hexToRgb, parseHex, relativeLuminance } from "./color";
import { accentSwatches, paletteTable } from "./palettes";

describe("hexToRgb", () => {
  it.each([
    ["#ff8000", [1, 128 / 255, 0]],
    ["FF8000", [1, 128 / 255, 0]],
    ["  #00Ff00\t", [0, 1, 0]],
    ["#fff", [0.3, 0.6, 1]],
    ["#ff800", [0.3, 0.6, 1]],
    ["##ff8000", [0.3, 0.6, 1]],
    ["#ff8000aa", [0.3, 0.6, 1]],
    ["rouge", [0.3, 0.6, 1]],
    ["", [0.3, 0.6, 1]],
  ] as const)("%j", (text, rgb) => {
    expect(hexToRgb(text)).toEqual(rgb);
  });

  it("gives the fallback for a value that is not text", () => {
    expect(hexToRgb(0xff8000)).toEqual([0.3, 0.6, 1]);
    expect(parseHex(undefined)).toBeNull();
  });
});

describe("relativeLuminance", () => {
  it.each([
    ["#000000", 0],
    ["#ffffff", 1],
    ["#FFFFFF", 1],
    [" ffffff ", 1],
    // 0x0a / 255 is at most 0.03928: the linear branch.
    ["#0a0a0a", 10 / 255 / 12.92],
    ["#ff0000", 0.2126],
    ["#00ff00", 0.7152],
    ["#0000ff", 0.0722],
    ["#3b5bdb", 0.135265],
    ["#f59f00", 0.442088],
    ["pas une couleur", 0],
    ["#fff", 0],
  ])("%j", (color, expected) => {
    expect(relativeLuminance(color)).toBeCloseTo(expected, 6);
  });
});

describe("contrastRatio", () => {
  it.each([
    ["#ffffff", "#000000", 21],
    ["#000000", "#ffffff", 21],
    ["#777777", "#ffffff", 4.4781],
    ["#3b5bdb", "#3b5bdb", 1],
    ["#111418", "#f59f00", 8.6552],
  ])("%s on %s", (a, b, ratio) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 4);
  });
});

describe("contrastText", () => {
  // White unless the dark ink reads better; the numbers are the two ratios.
  it.each([
    ["#3b5bdb", "#ffffff"], // 5.67 against 3.26
    ["#7048e8", "#ffffff"],
    ["#d6336c", "#ffffff"], // 4.62 against 4.00
    ["#f03e3e", "#111418"], // 3.84 against 4.81
    ["#f76707", "#111418"],
    ["#f59f00", "#111418"],
    ["#F59F00", "#111418"],
    ["#37b24d", "#111418"],
    ["#0ca678", "#111418"],
    ["#1971c2", "#ffffff"],
    ["#868e96", "#111418"],
    ["#ffffff", "#111418"],
    ["#000000", "#ffffff"],
    // An unreadable colour has luminance 0, like black.
    ["n'importe quoi", "#ffffff"],
  ])("%s gives %s", (background, text) => {
    expect(contrastText(background)).toBe(text);
  });

  it("covers every accent swatch with one of the two inks", () => {
    for (const swatch of accentSwatches) expect(["#ffffff", "#111418"]).toContain(contrastText(swatch));
  });

  it("reads every palette's text colour on its own background at AA contrast", () => {
    for (const [id, p] of Object.entries(paletteTable)) {
      expect(contrastRatio(p.text, p.bg), id).toBeGreaterThanOrEqual(4.5);
      expect(contrastText(p.bg), id).toBe(p.scheme === "dark" ? "#ffffff" : "#111418");
    }
  });
});
