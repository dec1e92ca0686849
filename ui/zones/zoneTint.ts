// The zone tint: a soft vertical gradient in the zone's colour over the zone's
// area, drawn straight into the page from the query values c, a and r. Not to
// be confused with the icon tint, the settings' filter that recolours the
// application icons (ui/settings/iconTint.tsx).

import type { PageView } from "../core/routing";
import { clearPageBackground } from "../core/transparentPage";

export interface ZoneTintLook {
  rgb: [number, number, number];
  opacity: number;
  radius: number;
}

const FALLBACK_COLOR = "#3b5bdb";
const FALLBACK_RGB: [number, number, number] = [59, 91, 219];
const DECIMAL = /^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$/;
const INTEGER = /^\s*[+-]?\d+\s*$/;

/** Reads the tint's colour, opacity (0 to 0.6) and bottom corner radius. */
export function readZoneTint(c: string | null, a: string | null, r: string | null): ZoneTintLook {
  const color = (c ?? FALLBACK_COLOR).replace(/[^#0-9a-fA-F]/g, "");
  const hex = /^#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/.exec(color);
  const rgb: [number, number, number] = hex
    ? [parseInt(hex[1], 16), parseInt(hex[2], 16), parseInt(hex[3], 16)]
    : FALLBACK_RGB;

  let opacity = a !== null && DECIMAL.test(a) ? Number(a) : 0.2;
  if (!Number.isFinite(opacity)) opacity = 0.2;
  opacity = Math.min(0.6, Math.max(0, opacity));

  let radius = 12;
  if (r !== null) radius = INTEGER.test(r) ? parseInt(r, 10) : 0;

  return { rgb, opacity, radius };
}

function alpha(value: number): string {
  return String(Math.round(value * 10000) / 10000);
}

/** The CSS background of the tint: a little stronger at the top than at the bottom. */
export function zoneTintBackground(look: ZoneTintLook): string {
  const [red, green, blue] = look.rgb;
  const top = `rgba(${red}, ${green}, ${blue}, ${alpha(look.opacity * 1.15)})`;
  const bottom = `rgba(${red}, ${green}, ${blue}, ${alpha(look.opacity * 0.7)})`;
  return `linear-gradient(180deg, ${top}, ${bottom})`;
}

export function drawZoneTintPage(root: HTMLElement, params: URLSearchParams): void {
  clearPageBackground(root.ownerDocument);
  const look = readZoneTint(params.get("c"), params.get("a"), params.get("r"));
  const s = root.style;
  s.width = "100vw";
  s.height = "100vh";
  s.borderRadius = `0 0 ${look.radius}px ${look.radius}px`;
  s.background = zoneTintBackground(look);
}

/** The zone tint window's page ("?view=tint"). */
export const zoneTintView: PageView = (element, page, done) => {
  drawZoneTintPage(element, page.params);
  done();
};
