import { describe, expect, it } from "vitest";
import { colorDiscIcon, colorDiscPixels, parseHexColor } from "./colorDisc";

function pixel(bytes: Uint8Array, x: number, y: number): number[] {
  const at = (y * 16 + x) * 4;
  return Array.from(bytes.slice(at, at + 4));
}

describe("colorDiscPixels", () => {
  const bytes = colorDiscPixels("#1971C2");

  it("is 16 × 16 RGBA", () => {
    expect(bytes).toHaveLength(1024);
  });

  it.each([
    // The four pixels around the centre and one well inside the disc are solid.
    [7, 7, 255],
    [8, 8, 255],
    [3, 7, 255],
    // Edge pixels: d = hypot(7.5, 0.5) ≈ 7.5166 gives round(123.25) = 123,
    // hypot(5.5, 5.5) ≈ 7.7782 gives round(56.57) = 57, hypot(6.5, 4.5) ≈ 7.9057 gives 24.
    [0, 7, 123],
    [15, 8, 123],
    [0, 8, 123],
    [2, 2, 57],
    [1, 3, 24],
    // Corners lie outside the disc.
    [0, 0, 0],
    [15, 15, 0],
    [15, 0, 0],
  ])("pixel (%i, %i) has alpha %i", (x, y, alpha) => {
    expect(pixel(bytes, x, y)).toEqual([0x19, 0x71, 0xc2, alpha]);
  });

  it("is symmetric about the centre", () => {
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) expect(pixel(bytes, x, y)[3]).toBe(pixel(bytes, 15 - x, 15 - y)[3]);
  });

  it.each(["#12345", "red", "#1234567", "12345g", "", "# 123456"])("refuses %j", (color) => {
    expect(() => colorDiscPixels(color)).toThrow();
  });

  it.each([
    ["aabbcc", [0xaa, 0xbb, 0xcc]],
    ["#AaBbCc", [0xaa, 0xbb, 0xcc]],
  ])("reads %s", (color, rgb) => {
    expect(parseHexColor(color)).toEqual(rgb);
  });
});

describe("colorDiscIcon", () => {
  it("carries the pixels in Base64 with their size", () => {
    const icon = colorDiscIcon("#f03e3e");
    expect(icon.width).toBe(16);
    expect(icon.height).toBe(16);
    const decoded = Uint8Array.from(atob(icon.rgba), (ch) => ch.charCodeAt(0));
    expect(decoded).toEqual(colorDiscPixels("#f03e3e"));
  });

  it("fails for a colour without the #rrggbb form", () => {
    expect(() => colorDiscIcon("red")).toThrow();
  });
});
