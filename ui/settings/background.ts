// The page background: a plain palette colour, a gradient or an image, as the
// CSS the application frame gives its background layer.
//
// Stored settings come from the user's document, which may have been imported
// from someone else's file, so nothing stored reaches the stylesheet as raw
// text: the image must be an inline image (data:image/...) or one of the
// photographs served with the page, and it is written quoted; gradient
// colours must be "#rrggbb" colours. Anything else is drawn as the plain
// palette background.

import { defaultSettings, type Settings } from "../core/settings";
import { isSafeImageAddress } from "../styles/images";

type BackgroundSettings = Pick<
  Settings,
  "background" | "gradientFrom" | "gradientTo" | "gradientAngle" | "bgImage" | "bgBlur"
>;

export { isSafeImageAddress, ownPhotoAddresses } from "../styles/images";

const HEX6 = /^#[0-9a-fA-F]{6}$/;

/** A stored "#rrggbb" colour, trimmed; anything else gives `fallback`. */
export function hexColorOr(value: unknown, fallback: string): string {
  if (typeof value !== "string") return fallback;
  const trimmed = value.trim();
  return HEX6.test(trimmed) ? trimmed : fallback;
}

/** The image the background shows, or null when it shows none (not the image kind, empty or refused address). */
export function backgroundImage(s: Pick<Settings, "background" | "bgImage">): string | null {
  return s.background === "image" && isSafeImageAddress(s.bgImage) ? s.bgImage : null;
}

/** The CSS `background` value of the page's background layer. */
export function backgroundCss(s: BackgroundSettings): string {
  if (s.background === "degrade") {
    const angle = typeof s.gradientAngle === "number" && Number.isFinite(s.gradientAngle)
      ? s.gradientAngle
      : defaultSettings.gradientAngle;
    const from = hexColorOr(s.gradientFrom, defaultSettings.gradientFrom);
    const to = hexColorOr(s.gradientTo, defaultSettings.gradientTo);
    return `linear-gradient(${angle}deg, ${from}, ${to})`;
  }
  const image = backgroundImage(s);
  if (image !== null) return `url("${image}") center / cover no-repeat`;
  return "var(--bg)";
}

export interface BackgroundLayers {
  /** The background layer's CSS background. */
  background: string;
  /** The layer's CSS filter, or null: only a shown image with a blur is blurred. */
  filter: string | null;
  /** Whether the dimming layer is drawn (only over a shown image). */
  dim: boolean;
}

/** What the application frame draws behind everything: the background layer and its dimming layer. */
export function backgroundLayers(s: BackgroundSettings): BackgroundLayers {
  const image = backgroundImage(s);
  return {
    background: backgroundCss(s),
    filter: image !== null && s.bgBlur !== 0 ? "blur(var(--bg-blur))" : null,
    dim: image !== null,
  };
}
