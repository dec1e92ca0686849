// The native title bars follow the palette: its background as the caption,
// its text and border colours, and dark mode for the dark palettes.

import { command, quietly } from "../core/commands";
import { paletteOf } from "../styles/palettes";

export interface TitlebarColors {
  caption: string;
  text: string;
  border: string;
  dark: boolean;
}

export function titlebarColors(paletteId: unknown): TitlebarColors {
  const p = paletteOf(paletteId);
  return { caption: p.bg, text: p.text, border: p.border, dark: p.scheme === "dark" };
}

/** Asks the host to colour every window's title bar; a failure (no such command yet, no title bar) is ignored. */
export function sendTitlebar(paletteId: unknown): void {
  quietly(command("set_titlebar", { ...titlebarColors(paletteId) }));
}
