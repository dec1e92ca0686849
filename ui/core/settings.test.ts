import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, effectiveSettings, type Settings, storedSettings } from "./settings";

describe("defaultSettings", () => {
  it("cannot be changed by a reader", () => {
    expect(Object.isFrozen(defaultSettings)).toBe(true);
  });
});

describe("effective settings: the defaults overlaid by the stored object", () => {
  it.each([
    ["an empty object", {}, {}],
    ["nothing stored", undefined, {}],
    ["null", null, {}],
    ["an array", ["clair"], {}],
    ["a text", "clair", {}],
    ["only the palette", { palette: "clair" }, { palette: "clair" }],
    ["a stored false over a true default", { showLabels: false, escHides: false }, { showLabels: false, escHides: false }],
    ["a stored empty text", { accent: "" }, { accent: "" }],
    ["unknown keys, kept as they are", { palette: "ocean", futur: { a: 1 }, n: 3 }, { palette: "ocean", futur: { a: 1 }, n: 3 }],
    ["values outside the offered ranges, not clamped", { tileSize: 900, palette: "inconnue" }, { tileSize: 900, palette: "inconnue" }],
  ])("%s", (_what, stored, overrides) => {
    expect(effectiveSettings(stored)).toEqual({ ...defaultSettings, ...overrides });
  });

  it.each(Object.keys(defaultSettings) as (keyof Settings)[])("a stored %s wins over its default, alone", (key) => {
    const base = defaultSettings[key];
    const other = typeof base === "boolean" ? !base : typeof base === "number" ? base + 1 : `${base}-autre`;
    const effective = effectiveSettings({ [key]: other });
    expect(effective[key]).toBe(other);
    expect({ ...effective, [key]: base }).toEqual(defaultSettings);
  });

  it("leaves the stored object untouched", () => {
    const stored = { palette: "sable" };
    const effective = effectiveSettings(stored);
    expect(stored).toEqual({ palette: "sable" });
    expect(effective).not.toBe(stored);
  });

  it("keeps a stored __proto__ key as plain data", () => {
    const stored = JSON.parse('{"__proto__": {"palette": "clair"}, "gap": 4}') as unknown;
    const effective = effectiveSettings(stored);
    expect(effective.palette).toBe("nuit");
    expect(effective.gap).toBe(4);
    expect(Object.getPrototypeOf(effective)).toBe(Object.prototype);
  });

  it("reads only plain objects as stored settings", () => {
    expect(storedSettings({ a: 1 })).toEqual({ a: 1 });
    expect(storedSettings([1])).toEqual({});
    expect(storedSettings(7)).toEqual({});
  });
});

describe("the default of animations, read once when the page script starts", () => {
  const original = window.matchMedia;
  afterEach(() => {
    window.matchMedia = original;
    vi.resetModules();
  });

  async function freshDefault(): Promise<boolean> {
    vi.resetModules();
    return (await import("./settings")).defaultSettings.animations;
  }

  it.each([
    ["reduced motion asked", () => ({ matches: true }), false],
    ["no preference", () => ({ matches: false }), true],
    ["a media query facility that fails", () => { throw new Error("non"); }, true],
  ])("%s", async (_what, impl, expected) => {
    const queries: string[] = [];
    window.matchMedia = ((query: string) => {
      queries.push(query);
      return impl();
    }) as unknown as typeof window.matchMedia;
    expect(await freshDefault()).toBe(expected);
    expect(queries).toEqual(["(prefers-reduced-motion: reduce)"]);
  });

  it("is on when the page has no media queries", async () => {
    // @ts-expect-error: a page without the facility
    window.matchMedia = undefined;
    expect(await freshDefault()).toBe(true);
  });
});
