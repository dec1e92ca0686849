// The small colour disc drawn before each colour of the native colour menu:
// 16 × 16 RGBA pixels, a full disc of radius 7 around the centre with a
// one-pixel soft edge.

import type { NativeImage } from "../../core/nativeMenu";

export const DISC_SIZE = 16;
const CENTRE = 7.5;
const SOLID_RADIUS = 7;
const OUTER_RADIUS = 8;

const HEX_COLOR = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** Red, green and blue of "#rrggbb" (the "#" optional, letters in any case); throws on anything else. */
export function parseHexColor(color: string): [number, number, number] {
  const m = typeof color === "string" ? HEX_COLOR.exec(color) : null;
  if (!m) throw new Error("Couleur invalide : " + String(color));
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

/** The disc's pixels: r, g, b, alpha per pixel, rows from the top (1024 bytes). */
export function colorDiscPixels(color: string): Uint8Array {
  const [r, g, b] = parseHexColor(color);
  const bytes = new Uint8Array(DISC_SIZE * DISC_SIZE * 4);
  for (let y = 0; y < DISC_SIZE; y++) {
    for (let x = 0; x < DISC_SIZE; x++) {
      const d = Math.hypot(x - CENTRE, y - CENTRE);
      const alpha = d <= SOLID_RADIUS ? 255 : d <= OUTER_RADIUS ? Math.round(255 * (OUTER_RADIUS - d)) : 0;
      const at = (y * DISC_SIZE + x) * 4;
      bytes[at] = r;
      bytes[at + 1] = g;
      bytes[at + 2] = b;
      bytes[at + 3] = alpha;
    }
  }
  return bytes;
}

function base64(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

/** The disc as a shell image; throws when `color` is not "#rrggbb". */
export function colorDiscIcon(color: string): NativeImage {
  return { width: DISC_SIZE, height: DISC_SIZE, rgba: base64(colorDiscPixels(color)) };
}
