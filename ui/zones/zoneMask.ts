// The wallpaper photograph as the board lays it over rolled zones: its size
// in the page's pixels, none while hiding is off or no photograph is held.

import type { ZoneMask } from "../core/types";
import type { WallpaperMask } from "./wallpaperMask";

export function zoneMaskOf(
  enabled: boolean,
  mask: WallpaperMask | null,
  screenScale: number | undefined,
  devicePixelRatio: number | undefined,
): ZoneMask | null {
  if (!enabled || mask === null) return null;
  const s = screenScale && screenScale > 0 ? screenScale : devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { url: mask.url, w: mask.w / s, h: mask.h / s, ox: 0, oy: 0 };
}
