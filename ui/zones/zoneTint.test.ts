import { describe, expect, it } from "vitest";
import { readZoneTint, zoneTintBackground } from "./zoneTint";

describe("readZoneTint", () => {
  it.each([
    // c, a, r -> rgb, opacity, radius
    ["#12ab34", "0.18", "12", [18, 171, 52], 0.18, 12],
    ["#12AB34", "1", "8", [18, 171, 52], 0.6, 8],
    ["12ab34", "0.3", "0", [18, 171, 52], 0.3, 0],
    ["# 12-ab:34", "0.3", null, [18, 171, 52], 0.3, 12],
    ["#12ab", "0.9", null, [59, 91, 219], 0.6, 12],
    ["##12ab34", "0.2", null, [59, 91, 219], 0.2, 12],
    ["rouge", "-1", "x", [59, 91, 219], 0, 0],
    [null, null, null, [59, 91, 219], 0.2, 12],
    ["#3b5bdb", "abc", "4.5", [59, 91, 219], 0.2, 0],
    ["#3b5bdb", "", "", [59, 91, 219], 0.2, 0],
    ["#3b5bdb", "Infinity", "16", [59, 91, 219], 0.2, 16],
    ["#3b5bdb", "1e-1", "16", [59, 91, 219], 0.1, 16],
  ])("reads c=%j a=%j r=%j", (c, a, r, rgb, opacity, radius) => {
    expect(readZoneTint(c, a, r)).toEqual({ rgb, opacity, radius });
  });
});

describe("zoneTintBackground", () => {
  it("is a little stronger at the top than at the bottom", () => {
    expect(zoneTintBackground({ rgb: [18, 171, 52], opacity: 0.2, radius: 12 })).toBe(
      "linear-gradient(180deg, rgba(18, 171, 52, 0.23), rgba(18, 171, 52, 0.14))",
    );
  });
});
