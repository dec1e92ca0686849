import { describe, expect, it } from "vitest";
import { zoneMaskOf } from "./zoneMask";

const mask = { url: "blob:1", w: 3000, h: 1500, sig: "s" };

describe("zoneMaskOf", () => {
  it.each([
    ["the screen's scale", 1.5, 2, { w: 2000, h: 1000 }],
    ["the page's ratio without a scale", undefined, 2, { w: 1500, h: 750 }],
    ["1 without either", undefined, undefined, { w: 3000, h: 1500 }],
  ])("divides the photograph's size by %s", (_name, scale, dpr, size) => {
    expect(zoneMaskOf(true, mask, scale, dpr)).toEqual({ url: "blob:1", ...size, ox: 0, oy: 0 });
  });

  it("puts the screen's corner above the page's by the window's offset under a top panel", () => {
    expect(zoneMaskOf(true, mask, 1.5, 1.5, { x: 0, y: 27 })).toEqual({ url: "blob:1", w: 2000, h: 1000, ox: 0, oy: -18 });
  });

  it("gives none while hiding is off or no photograph is held", () => {
    expect(zoneMaskOf(false, mask, 1, 1)).toBeNull();
    expect(zoneMaskOf(true, null, 1, 1)).toBeNull();
  });
});
