import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { defaultSettings, effectiveSettings, type Settings } from "../core/settings";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { applyTheme, themeFor } from "./theme";

const withStored = (stored: Record<string, unknown>): Settings => effectiveSettings(stored);

describe("themeFor: the custom properties and attributes of a settings record", () => {
  it("writes the default look for an empty stored object", () => {
    const theme = themeFor(withStored({}));
    expect(theme.properties).toEqual({
      "--bg": "#14161c",
      "--panel": "#0f1116",
      "--tile": "#1b1e27",
      "--tile-hover": "#232838",
      "--border": "#262a38",
      "--text": "#e7e9ee",
      "--muted": "#8793ae",
      "--accent": "#3b5bdb",
      "--accent-soft": "#3b5bdb33",
      "--on-accent": "#ffffff",
      "--surface": "color-mix(in srgb, var(--panel) 94%, transparent)",
      "--surface-border": "var(--border)",
      "--surface-blur": "0px",
      "--surface-filter": "blur(0px)",
      "--surface-shadow": "var(--shadow-1)",
      "--shadow-1": "0 1px 2px rgb(0 0 0 / .3)",
      "--shadow-2": "0 6px 18px rgb(0 0 0 / .32)",
      "--shadow-3": "0 16px 40px rgb(0 0 0 / .45)",
      "--tile-size": "104px",
      "--icon-size": "48px",
      "--icon-font": "16px",
      "--folder-font": "35px",
      "--radius": "12px",
      "--icon-radius": "13px",
      "--gap": "10px",
      "--font": '"Segoe UI", system-ui, sans-serif',
      "--font-size": "14px",
      "--bg-blur": "0px",
      "--bg-dim": "0.35",
      "--motion": defaultSettings.animations ? "1" : "0",
    });
    expect(theme.attributes).toEqual({
      "data-scheme": "dark",
      "data-tilestyle": "carte",
      "data-surface": "sobre",
      "data-motion": defaultSettings.animations ? "on" : "off",
      "data-tint": "off",
    });
    expect(theme.colorScheme).toBe("dark");
  });

  it("gives the clair colours, light shadows and the light scheme for palette clair alone", () => {
    const theme = themeFor(withStored({ palette: "clair" }));
    const base = themeFor(withStored({}));
    expect(theme.properties).toEqual({
      ...base.properties,
      "--bg": "#f4f6fb",
      "--panel": "#e8ecf5",
      "--tile": "#ffffff",
      "--tile-hover": "#f0f3fa",
      "--border": "#d8deec",
      "--text": "#1c2233",
      "--muted": "#5e677f",
      "--shadow-1": "0 1px 2px rgb(0 0 0 / .08)",
      "--shadow-2": "0 6px 16px rgb(0 0 0 / .12)",
      "--shadow-3": "0 16px 36px rgb(0 0 0 / .18)",
    });
    expect(theme.attributes).toEqual({ ...base.attributes, "data-scheme": "light" });
    expect(theme.colorScheme).toBe("light");
  });

  it.each([
    ["an unknown palette", { palette: "rose" }, "#14161c"],
    ["a palette named like an object method", { palette: "constructor" }, "#14161c"],
    ["minuit", { palette: "minuit" }, "#000000"],
  ])("draws %s with its background", (_what, stored, bg) => {
    expect(themeFor(withStored(stored)).properties["--bg"]).toBe(bg);
  });

  it.each([
    ["#F59F00", "#F59F00", "#F59F0033", "#111418"],
    ["#3b5bdb", "#3b5bdb", "#3b5bdb33", "#ffffff"],
    [" #d6336c ", "#d6336c", "#d6336c33", "#ffffff"],
    // Stored text that is no "#rrggbb" colour never reaches the stylesheet.
    ['url("https://exemple.invalid/x.png")', "#3b5bdb", "#3b5bdb33", "#ffffff"],
    ["red", "#3b5bdb", "#3b5bdb33", "#ffffff"],
    ["#abc", "#3b5bdb", "#3b5bdb33", "#ffffff"],
  ])("accent %j gives %s, soft %s, text %s", (accent, written, soft, on) => {
    const p = themeFor(withStored({ accent })).properties;
    expect([p["--accent"], p["--accent-soft"], p["--on-accent"]]).toEqual([written, soft, on]);
  });

  const cristalDark =
    "inset 0 1px 0 rgb(255 255 255 / .42), inset 0 0 0 1px rgb(255 255 255 / .08), " +
    "inset 0 -14px 28px rgb(255 255 255 / .035), 0 12px 32px rgb(0 0 0 / .3)";
  const cristalLight =
    "inset 0 1px 0 rgb(255 255 255 / .9), inset 0 0 0 1px rgb(255 255 255 / .35), " +
    "inset 0 -14px 28px rgb(255 255 255 / .25), 0 12px 32px rgb(0 0 0 / .14)";

  it.each([
    ["verre", "sable", {
      "--surface": "color-mix(in srgb, var(--tile) 78%, transparent)",
      "--surface-border": "color-mix(in srgb, var(--text) 16%, transparent)",
      "--surface-blur": "18px",
      "--surface-filter": "blur(18px)",
      "--surface-shadow": "var(--shadow-1)",
    }],
    ["verre", "nuit", {
      "--surface": "color-mix(in srgb, var(--tile) 42%, transparent)",
      "--surface-border": "color-mix(in srgb, var(--text) 16%, transparent)",
      "--surface-blur": "18px",
      "--surface-filter": "blur(18px)",
      "--surface-shadow": "var(--shadow-1)",
    }],
    ["cristal", "ocean", {
      "--surface": "linear-gradient(135deg, rgb(255 255 255 / .17), rgb(255 255 255 / .05))",
      "--surface-border": "rgb(255 255 255 / .2)",
      "--surface-blur": "28px",
      "--surface-filter": "blur(28px) saturate(185%) brightness(1.06)",
      "--surface-shadow": cristalDark,
    }],
    ["cristal", "clair", {
      "--surface": "linear-gradient(135deg, rgb(255 255 255 / .62), rgb(255 255 255 / .34))",
      "--surface-border": "rgb(255 255 255 / .8)",
      "--surface-blur": "28px",
      "--surface-filter": "blur(28px) saturate(185%) brightness(1.06)",
      "--surface-shadow": cristalLight,
    }],
    ["granit", "clair", {
      "--surface": "color-mix(in srgb, var(--panel) 94%, transparent)",
      "--surface-border": "var(--border)",
      "--surface-blur": "0px",
      "--surface-filter": "blur(0px)",
      "--surface-shadow": "var(--shadow-1)",
    }],
  ])("surface %s on palette %s", (surface, palette, expected) => {
    const theme = themeFor(withStored({ surface, palette }));
    expect(theme.properties).toMatchObject(expected);
    // The attribute carries the stored value as it is.
    expect(theme.attributes["data-surface"]).toBe(surface);
  });

  it.each([
    [{ iconSize: 48, radius: 12 }, { "--icon-font": "16px", "--folder-font": "35px", "--icon-radius": "13px" }],
    [{ iconSize: 96, radius: 0 }, { "--icon-size": "96px", "--icon-font": "33px", "--folder-font": "69px", "--icon-radius": "0px" }],
    [{ iconSize: 28, radius: 32 }, { "--icon-font": "10px", "--folder-font": "20px", "--icon-radius": "35px" }],
    [{ tileSize: 200, gap: 2 }, { "--tile-size": "200px", "--gap": "2px" }],
    [{ fontScale: 110 }, { "--font-size": "15.4px" }],
    [{ fontScale: 80 }, { "--font-size": "11.2px" }],
    [{ fontScale: 140 }, { "--font-size": "19.6px" }],
    [{ bgBlur: 30, bgDim: 80 }, { "--bg-blur": "30px", "--bg-dim": "0.8" }],
    [{ bgDim: 0 }, { "--bg-dim": "0" }],
    [{ font: "dmsans" }, { "--font": '"DM Sans Variable", "Segoe UI", system-ui, sans-serif' }],
    [{ font: "inconnue" }, { "--font": '"Segoe UI", system-ui, sans-serif' }],
    [{ animations: false }, { "--motion": "0" }],
    [{ animations: true }, { "--motion": "1" }],
  ])("sizes, text, background and motion of %j", (stored, expected) => {
    expect(themeFor(withStored(stored)).properties).toMatchObject(expected);
  });

  it.each([
    [{ tileStyle: "verre", animations: false }, { "data-tilestyle": "verre", "data-motion": "off" }],
    [{ tileStyle: "minimal", animations: true }, { "data-tilestyle": "minimal", "data-motion": "on" }],
    [{ iconTint: "accent" }, { "data-tint": "on" }],
    [{ iconTint: "custom" }, { "data-tint": "on" }],
    [{ iconTint: "off" }, { "data-tint": "off" }],
  ])("attributes of %j", (stored, expected) => {
    expect(themeFor(withStored(stored)).attributes).toMatchObject(expected);
  });
});

describe("applyTheme on the root element", () => {
  let root: HTMLElement;
  beforeEach(() => {
    root = document.createElement("html");
  });
  afterEach(() => removeFakeShell());

  it("writes every property, attribute and the colour scheme", () => {
    const fake = installFakeShell({ commands: { set_titlebar: null } });
    const s = withStored({ palette: "sable", surface: "cristal", tileStyle: "minimal", iconTint: "accent" });
    applyTheme(s, root);
    const theme = themeFor(s);
    for (const [name, value] of Object.entries(theme.properties)) expect(root.style.getPropertyValue(name), name).toBe(value);
    for (const [name, value] of Object.entries(theme.attributes)) expect(root.getAttribute(name), name).toBe(value);
    expect(root.style.colorScheme).toBe("light");
    expect(fake.calls("set_titlebar")).toHaveLength(1);
  });

  it("replaces what the previous settings wrote", () => {
    installFakeShell({ commands: { set_titlebar: null } });
    applyTheme(withStored({ palette: "clair", iconTint: "custom", animations: false }), root);
    applyTheme(withStored({}), root);
    expect(root.style.getPropertyValue("--bg")).toBe("#14161c");
    expect(root.getAttribute("data-tint")).toBe("off");
    expect(root.getAttribute("data-scheme")).toBe("dark");
    expect(root.style.colorScheme).toBe("dark");
  });

  it("colours the title bars first and then only when the palette in force changes", () => {
    const fake = installFakeShell({ commands: { set_titlebar: null } });
    applyTheme(withStored({}), root);
    applyTheme(withStored({ accent: "#d6336c" }), root);
    applyTheme(withStored({ palette: "minuit" }), root);
    applyTheme(withStored({ palette: "minuit", gap: 4 }), root);
    applyTheme(withStored({ palette: "clair" }), root);
    // An unknown id is nuit, and so is the next "nuit": one call for the two.
    applyTheme(withStored({ palette: "rose" }), root);
    applyTheme(withStored({ palette: "nuit" }), root);
    expect(fake.calls("set_titlebar").map((c) => c.args)).toEqual([
      { caption: "#14161c", text: "#e7e9ee", border: "#262a38", dark: true },
      { caption: "#000000", text: "#f2f2f5", border: "#1c1c26", dark: true },
      { caption: "#f4f6fb", text: "#1c2233", border: "#d8deec", dark: false },
      { caption: "#14161c", text: "#e7e9ee", border: "#262a38", dark: true },
    ]);
  });

  it("ignores the host's refusal of the title-bar colours", async () => {
    const fake = installFakeShell({
      commands: {
        set_titlebar: () => {
          throw "Commande non disponible";
        },
      },
    });
    const unhandled: unknown[] = [];
    const onUnhandled = (e: PromiseRejectionEvent) => unhandled.push(e.reason);
    window.addEventListener("unhandledrejection", onUnhandled);
    expect(() => applyTheme(withStored({ palette: "foret" }), root)).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
    window.removeEventListener("unhandledrejection", onUnhandled);
    expect(fake.calls("set_titlebar")).toHaveLength(1);
    expect(unhandled).toEqual([]);
    expect(root.style.getPropertyValue("--bg")).toBe("#101c16");
  });

  it("writes on the document's own root by default", () => {
    installFakeShell({ commands: { set_titlebar: null } });
    applyTheme(withStored({ palette: "aubergine" }));
    expect(document.documentElement.style.getPropertyValue("--bg")).toBe("#1c1424");
    expect(document.documentElement.getAttribute("data-scheme")).toBe("dark");
  });
});
