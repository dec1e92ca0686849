// The icon tint: an SVG filter that recolours application icons in one
// colour (the accent or a colour of the user's), keeping their shading. Not
// to be confused with the zone tint, the coloured veil a desktop zone lays
// over its area (ui/zones/).

import { defaultSettings, type Settings } from "../core/settings";
import { hexToRgb } from "../styles/color";
import { hexColorOr } from "./background";

export const ICON_TINT_FILTER_ID = "nusk-tint";

type IconTintSettings = Pick<Settings, "iconTint" | "iconTintColor" | "iconTintAmount" | "accent">;

/**
 * The colour icons are tinted with: the accent, or the chosen tint colour;
 * a stored value that is not a "#rrggbb" colour counts as its default, as
 * the accent does everywhere else.
 */
export function iconTintColorOf(s: Pick<Settings, "iconTint" | "iconTintColor" | "accent">): string {
  return s.iconTint === "accent"
    ? hexColorOr(s.accent, defaultSettings.accent)
    : hexColorOr(s.iconTintColor, defaultSettings.iconTintColor);
}

/** The share of the tinted picture in the result, 0.1 to 1. */
export function iconTintShare(amount: unknown): number {
  const a = typeof amount === "number" && Number.isFinite(amount) ? amount / 100 : 0.7;
  return Math.min(1, Math.max(0.1, a));
}

/**
 * The colour matrix: each output channel is the icon's luminance scaled by
 * 0.9 x the tint value, plus 0.3 x the tint value; alpha is kept.
 */
export function iconTintMatrix(color: unknown): string {
  const row = (t: number) =>
    [t * 0.9 * 0.2126, t * 0.9 * 0.7152, t * 0.9 * 0.0722, 0, t * 0.3].map((v) => v.toFixed(4)).join(" ");
  const [r, g, b] = hexToRgb(color);
  return [row(r), row(g), row(b), "0 0 0 1 0"].join(" ");
}

const hidden = { position: "absolute", width: 0, height: 0, overflow: "hidden", pointerEvents: "none" } as const;

const coefficient = (v: number) => String(Math.round(v * 10000) / 10000);

/**
 * The hidden SVG holding the tint filter (`s`: the effective settings);
 * nothing while icons keep their own colours. Rendered once per page, so the
 * filter id exists once in the document.
 */
export function IconTintFilter({ s }: { s: IconTintSettings }) {
  if (s.iconTint === "off") return null;
  const a = iconTintShare(s.iconTintAmount);
  return (
    <svg width="0" height="0" style={hidden} aria-hidden="true" focusable="false">
      <filter id={ICON_TINT_FILTER_ID} colorInterpolationFilters="sRGB" x="0" y="0" width="100%" height="100%">
        <feColorMatrix in="SourceGraphic" type="matrix" values={iconTintMatrix(iconTintColorOf(s))} result="tinted" />
        <feComposite in="tinted" in2="SourceGraphic" operator="arithmetic" k1="0" k2={coefficient(a)} k3={coefficient(1 - a)} k4="0" />
      </filter>
    </svg>
  );
}
