// Surfaces (the look of compartments, widgets, dialogs and bars) and the
// elevation shadows, by surface and colour scheme.

export type SurfaceVars = Record<
  "--surface" | "--surface-border" | "--surface-blur" | "--surface-filter" | "--surface-shadow",
  string
>;

const white = (alpha: string) => `rgb(255 255 255 / ${alpha})`;
const black = (alpha: string) => `rgb(0 0 0 / ${alpha})`;

function cristalShadow([a, b, c, d]: string[]): string {
  return [
    `inset 0 1px 0 ${white(a)}`,
    `inset 0 0 0 1px ${white(b)}`,
    `inset 0 -14px 28px ${white(c)}`,
    `0 12px 32px ${black(d)}`,
  ].join(", ");
}

/** The surface custom properties; any surface other than verre and cristal is sobre. */
export function surfaceVars(surface: unknown, light: boolean): SurfaceVars {
  if (surface === "verre") {
    return {
      "--surface": `color-mix(in srgb, var(--tile) ${light ? 78 : 42}%, transparent)`,
      "--surface-border": "color-mix(in srgb, var(--text) 16%, transparent)",
      "--surface-blur": "18px",
      "--surface-filter": "blur(18px)",
      "--surface-shadow": "var(--shadow-1)",
    };
  }
  if (surface === "cristal") {
    return {
      "--surface": light
        ? `linear-gradient(135deg, ${white(".62")}, ${white(".34")})`
        : `linear-gradient(135deg, ${white(".17")}, ${white(".05")})`,
      "--surface-border": light ? white(".8") : white(".2"),
      "--surface-blur": "28px",
      "--surface-filter": "blur(28px) saturate(185%) brightness(1.06)",
      "--surface-shadow": cristalShadow(light ? [".9", ".35", ".25", ".14"] : [".42", ".08", ".035", ".3"]),
    };
  }
  return {
    "--surface": "color-mix(in srgb, var(--panel) 94%, transparent)",
    "--surface-border": "var(--border)",
    "--surface-blur": "0px",
    "--surface-filter": "blur(0px)",
    "--surface-shadow": "var(--shadow-1)",
  };
}

export type ShadowVars = Record<"--shadow-1" | "--shadow-2" | "--shadow-3", string>;

export function shadowVars(light: boolean): ShadowVars {
  return light
    ? {
        "--shadow-1": `0 1px 2px ${black(".08")}`,
        "--shadow-2": `0 6px 16px ${black(".12")}`,
        "--shadow-3": `0 16px 36px ${black(".18")}`,
      }
    : {
        "--shadow-1": `0 1px 2px ${black(".3")}`,
        "--shadow-2": `0 6px 18px ${black(".32")}`,
        "--shadow-3": `0 16px 40px ${black(".45")}`,
      };
}
