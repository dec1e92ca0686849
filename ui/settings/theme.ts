// The appearance engine: turns the effective settings into the custom
// properties and data attributes of the root element, which the stylesheet
// reads to draw palettes, surfaces, tile styles, sizes, fonts and motion.

import "../styles/base.css";
import { defaultSettings, type Settings } from "../core/settings";
import { contrastText } from "../styles/color";
import { fontOf, paletteIdOf, paletteOf } from "../styles/palettes";
import { shadowVars, surfaceVars } from "../styles/surfaces";
import { hexColorOr } from "./background";
import { sendTitlebar } from "./titlebar";

export interface Theme {
  /** Custom properties, "--name" → value. */
  properties: Record<string, string>;
  /** Root attributes, "data-..." → value. */
  attributes: Record<string, string>;
  /** The CSS color-scheme of the root. */
  colorScheme: "dark" | "light";
}

const px = (value: unknown) => `${value}px`;
const roundedPx = (value: unknown, factor: number) => `${Math.round(Number(value) * factor)}px`;

/** What `applyTheme` writes for the settings `s`. */
export function themeFor(s: Settings): Theme {
  const p = paletteOf(s.palette);
  const light = p.scheme === "light";
  // The accent lands in rules such as `background: var(--accent)`: only a
  // "#rrggbb" colour is written, so a stored text cannot bring in an image.
  const accent = hexColorOr(s.accent, defaultSettings.accent);
  const properties: Record<string, string> = {
    "--bg": p.bg,
    "--panel": p.panel,
    "--tile": p.tile,
    "--tile-hover": p.tileHover,
    "--border": p.border,
    "--text": p.text,
    "--muted": p.muted,
    "--accent": accent,
    "--accent-soft": `${accent}33`,
    "--on-accent": contrastText(accent),
    ...surfaceVars(s.surface, light),
    ...shadowVars(light),
    "--tile-size": px(s.tileSize),
    "--icon-size": px(s.iconSize),
    "--icon-font": roundedPx(s.iconSize, 0.34),
    "--folder-font": roundedPx(s.iconSize, 0.72),
    "--radius": px(s.radius),
    "--icon-radius": roundedPx(s.radius, 1.1),
    "--gap": px(s.gap),
    "--font": fontOf(s.font).stack,
    "--font-size": `${(14 * Number(s.fontScale)) / 100}px`,
    "--bg-blur": px(s.bgBlur),
    "--bg-dim": String(Number(s.bgDim) / 100),
    "--motion": s.animations ? "1" : "0",
  };
  const attributes: Record<string, string> = {
    "data-scheme": p.scheme,
    "data-tilestyle": String(s.tileStyle),
    "data-surface": String(s.surface),
    "data-motion": s.animations ? "on" : "off",
    // The icon tint: the stylesheet filters image icons while it is on.
    "data-tint": s.iconTint === "off" ? "off" : "on",
  };
  return { properties, attributes, colorScheme: p.scheme };
}

// The palette whose colours the title bars were last given from this root.
const TITLEBAR_PALETTE = "data-titlebar";

/**
 * Writes the theme of `s` on the root element. The first time, and whenever
 * the palette in force changes, the window title bars are recoloured too
 * (a fire-and-forget host call).
 */
export function applyTheme(s: Settings, root: HTMLElement = document.documentElement): void {
  const theme = themeFor(s);
  for (const [name, value] of Object.entries(theme.properties)) root.style.setProperty(name, value);
  root.style.colorScheme = theme.colorScheme;
  for (const [name, value] of Object.entries(theme.attributes)) root.setAttribute(name, value);

  const paletteId = paletteIdOf(s.palette);
  if (root.getAttribute(TITLEBAR_PALETTE) !== paletteId) {
    root.setAttribute(TITLEBAR_PALETTE, paletteId);
    sendTitlebar(paletteId);
  }
}
