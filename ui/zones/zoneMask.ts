// The wallpaper photograph as the board lays it over rolled zones: its size
// in the page's pixels and the screen's corner in the page (the window may
// start below a top panel), none while hiding is off or no photograph is held.

import type { ZoneMask } from "../core/types";
import type { WallpaperMask } from "./wallpaperMask";

export function zoneMaskOf(
  enabled: boolean,
  mask: WallpaperMask | null,
  screenScale: number | undefined,
  devicePixelRatio: number | undefined,
  /** The window's client corner from the screen's corner, physical pixels. */
  offset: { x: number; y: number } = { x: 0, y: 0 },
): ZoneMask | null {
  if (!enabled || mask === null) return null;
  const s = screenScale && screenScale > 0 ? screenScale : devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { url: mask.url, w: mask.w / s, h: mask.h / s, ox: offset.x === 0 ? 0 : -offset.x / s, oy: offset.y === 0 ? 0 : -offset.y / s };
}
