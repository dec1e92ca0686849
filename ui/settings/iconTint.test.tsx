import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { effectiveSettings } from "../core/settings";
import { IconTintFilter, iconTintColorOf, iconTintMatrix, iconTintShare } from "./iconTint";

afterEach(cleanup);

describe("iconTintColorOf", () => {
  it.each([
    [{ iconTint: "accent", accent: "#d6336c", iconTintColor: "#4dabf7" }, "#d6336c"],
    [{ iconTint: "custom", accent: "#d6336c", iconTintColor: "#12b886" }, "#12b886"],
    [{ iconTint: "off", accent: "#d6336c", iconTintColor: "#12b886" }, "#12b886"],
    // Stored texts that are no "#rrggbb" colour count as the defaults, as the accent does elsewhere.
    [{ iconTint: "accent", accent: "url(https://x.example/a)", iconTintColor: "#12b886" }, "#3b5bdb"],
    [{ iconTint: "custom", accent: "#d6336c", iconTintColor: 12 as unknown as string }, "#4dabf7"],
  ])("%j → %s", (s, colour) => {
    expect(iconTintColorOf(s)).toBe(colour);
  });
});

describe("iconTintShare", () => {
  it.each([
    [70, 0.7],
    [100, 1],
    [10, 0.1],
    [0, 0.1],
    [250, 1],
    [-30, 0.1],
    [Number.NaN, 0.7],
    ["80", 0.7],
  ])("%j → %d", (amount, a) => {
    expect(iconTintShare(amount)).toBeCloseTo(a, 10);
  });
});

describe("iconTintMatrix", () => {
  it("scales the luminance weights and the offset by each channel, four decimals each", () => {
    expect(iconTintMatrix("#ff8000").split(" ")).toEqual([
      "0.1913", "0.6437", "0.0650", "0.0000", "0.3000",
      "0.0960", "0.3231", "0.0326", "0.0000", "0.1506",
      "0.0000", "0.0000", "0.0000", "0.0000", "0.0000",
      "0", "0", "0", "1", "0",
    ]);
  });

  it("uses the light blue fallback for an unreadable colour", () => {
    expect(iconTintMatrix("bleu")).toBe(
      "0.0574 0.1931 0.0195 0.0000 0.0900 0.1148 0.3862 0.0390 0.0000 0.1800 0.1913 0.6437 0.0650 0.0000 0.3000 0 0 0 1 0",
    );
  });
});

function filterOf(stored: Record<string, unknown>) {
  const { container } = render(<IconTintFilter s={effectiveSettings(stored)} />);
  return container;
}

describe("IconTintFilter", () => {
  it("renders nothing while icons keep their colours", () => {
    expect(filterOf({ iconTint: "off" }).innerHTML).toBe("");
  });

  it("renders one hidden, zero-sized filter named nusk-tint", () => {
    const container = filterOf({ iconTint: "custom", iconTintColor: "#ff8000", iconTintAmount: 70 });
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("0");
    expect(svg.getAttribute("height")).toBe("0");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.style.position).toBe("absolute");
    const filters = container.querySelectorAll("filter");
    expect(filters).toHaveLength(1);
    const filter = filters[0];
    expect(filter.id).toBe("nusk-tint");
    expect(filter.getAttribute("color-interpolation-filters")).toBe("sRGB");
    expect(["x", "y", "width", "height"].map((a) => filter.getAttribute(a))).toEqual(["0", "0", "100%", "100%"]);

    const matrix = filter.querySelector("feColorMatrix")!;
    expect(matrix.getAttribute("in")).toBe("SourceGraphic");
    expect(matrix.getAttribute("result")).toBe("tinted");
    expect(matrix.getAttribute("values")).toBe(iconTintMatrix("#ff8000"));

    const composite = filter.querySelector("feComposite")!;
    expect(
      ["in", "in2", "operator", "k1", "k2", "k3", "k4"].map((a) => composite.getAttribute(a)),
    ).toEqual(["tinted", "SourceGraphic", "arithmetic", "0", "0.7", "0.3", "0"]);
  });

  it("uses the least strength for a stored amount of 0", () => {
    const composite = filterOf({ iconTint: "custom", iconTintAmount: 0 }).querySelector("feComposite")!;
    expect([composite.getAttribute("k2"), composite.getAttribute("k3")]).toEqual(["0.1", "0.9"]);
  });

  it("follows later accent changes when tinting with the accent", () => {
    const { container, rerender } = render(<IconTintFilter s={effectiveSettings({ iconTint: "accent", accent: "#ff8000" })} />);
    expect(container.querySelector("feColorMatrix")!.getAttribute("values")).toBe(iconTintMatrix("#ff8000"));
    rerender(<IconTintFilter s={effectiveSettings({ iconTint: "accent", accent: "#0000ff" })} />);
    expect(container.querySelector("feColorMatrix")!.getAttribute("values")).toBe(iconTintMatrix("#0000ff"));
    rerender(<IconTintFilter s={effectiveSettings({ iconTint: "off", accent: "#0000ff" })} />);
    expect(container.querySelector("filter")).toBeNull();
  });
});
