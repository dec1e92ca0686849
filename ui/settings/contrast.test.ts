// Readability of the colours the theme writes: for every palette, the text
// and the muted text on the background, the panel and the tiles, and the
// text the theme sets on every accent swatch. The palettes' colours and the
// fixed danger red are given, not chosen by the stylesheet: the pairs of
// them that fall short are listed in the README for the product owner and
// here, so that a new failing pair (or a mended one) shows.
import { describe, expect, it } from "vitest";
import { defaultSettings } from "../core/settings";
import { contrastRatio } from "../styles/color";
import { accentSwatches, paletteTable } from "../styles/palettes";
import { themeFor } from "./theme";

const TEXT_MIN = 4.5;
const SECONDARY_MIN = 3;

// Pairs of given colours that do not reach their threshold (also in the README).
const KNOWN_SHORT = [
  "sable: danger #ff7b7b on --bg",
  "clair: danger #ff7b7b on --bg",
  "alert card: main button text on #4c6ef5",
];

function shortPairs(): string[] {
  const short: string[] = [];
  for (const id of Object.keys(paletteTable)) {
    const vars = themeFor({ ...defaultSettings, palette: id }).properties;
    for (const surface of ["--bg", "--panel", "--tile"]) {
      if (contrastRatio(vars["--text"], vars[surface]) < TEXT_MIN) short.push(`${id}: --text on ${surface}`);
      if (contrastRatio(vars["--muted"], vars[surface]) < SECONDARY_MIN) short.push(`${id}: --muted on ${surface}`);
    }
    if (contrastRatio("#ff7b7b", vars["--bg"]) < TEXT_MIN) short.push(`${id}: danger #ff7b7b on --bg`);
  }
  // The alert card's main button: no text colour reaches the threshold on its blue.
  if (Math.max(contrastRatio("#ffffff", "#4c6ef5"), contrastRatio("#111418", "#4c6ef5")) < TEXT_MIN) {
    short.push("alert card: main button text on #4c6ef5");
  }
  return short;
}

describe("contrast of the theme's colours", () => {
  it("falls short only on the listed pairs of given colours", () => {
    expect(shortPairs()).toEqual(KNOWN_SHORT);
  });

  it("sets readable text on every accent swatch", () => {
    const failing = accentSwatches.filter((accent) => {
      const vars = themeFor({ ...defaultSettings, accent }).properties;
      return contrastRatio(vars["--on-accent"], vars["--accent"]) < TEXT_MIN;
    });
    expect(failing).toEqual([]);
  });
});
