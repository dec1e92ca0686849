// Colour helpers of the appearance engine: reading "#rrggbb" texts and the
// WCAG 2 luminance and contrast, used to pick a readable text colour.

const HEX6 = /^#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/;

/** The three channels 0..255 of "#rrggbb" or "rrggbb" (blanks around ignored), or null. */
export function parseHex(color: unknown): [number, number, number] | null {
  if (typeof color !== "string") return null;
  const m = HEX6.exec(color.trim());
  if (!m) return null;
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

/** Channels in 0..1; an unreadable colour gives a light blue (0.3, 0.6, 1). */
export function hexToRgb(color: unknown): [number, number, number] {
  const rgb = parseHex(color);
  if (!rgb) return [0.3, 0.6, 1];
  return [rgb[0] / 255, rgb[1] / 255, rgb[2] / 255];
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** WCAG relative luminance, 0 for an unreadable colour. */
export function relativeLuminance(color: unknown): number {
  const rgb = parseHex(color);
  if (!rgb) return 0;
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

export function contrastRatio(a: unknown, b: unknown): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

export const LIGHT_TEXT = "#ffffff";
export const DARK_TEXT = "#111418";

/** The readable text colour on `background`: white unless the dark ink contrasts more. */
export function contrastText(background: unknown): string {
  return contrastRatio(LIGHT_TEXT, background) >= contrastRatio(DARK_TEXT, background) ? LIGHT_TEXT : DARK_TEXT;
}
