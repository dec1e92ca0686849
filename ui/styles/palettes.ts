// The tables of the look: palettes, fonts and accent swatches.

export type Scheme = "dark" | "light";

export interface PaletteColors {
  name: string;
  bg: string;
  panel: string;
  tile: string;
  tileHover: string;
  border: string;
  text: string;
  muted: string;
  scheme: Scheme;
}

function palette(
  name: string,
  [bg, panel, tile, tileHover, border, text, muted]: string[],
  scheme: Scheme,
): PaletteColors {
  return Object.freeze({ name, bg, panel, tile, tileHover, border, text, muted, scheme });
}

/** The palettes by id, in the order the settings window offers them. */
export const paletteTable: Readonly<Record<string, PaletteColors>> = Object.freeze({
  nuit: palette("Nuit", ["#14161c", "#0f1116", "#1b1e27", "#232838", "#262a38", "#e7e9ee", "#8793ae"], "dark"),
  minuit: palette("Minuit", ["#000000", "#050507", "#0d0d12", "#16161e", "#1c1c26", "#f2f2f5", "#7d8294"], "dark"),
  ocean: palette("Océan", ["#0b1c2c", "#08141f", "#12293e", "#1a3855", "#1f4160", "#e3f0fb", "#80a7c5"], "dark"),
  foret: palette("Forêt", ["#101c16", "#0b140f", "#17281f", "#1f3629", "#27422f", "#e4f2e8", "#86a893"], "dark"),
  aubergine: palette("Aubergine", ["#1c1424", "#140e1a", "#271b33", "#332444", "#3a2a4d", "#f0e8f7", "#a28cb9"], "dark"),
  sable: palette("Sable", ["#f3efe6", "#e8e2d4", "#fbf8f1", "#ffffff", "#d9d1bf", "#2b2a26", "#676256"], "light"),
  clair: palette("Clair", ["#f4f6fb", "#e8ecf5", "#ffffff", "#f0f3fa", "#d8deec", "#1c2233", "#5e677f"], "light"),
});

export const DEFAULT_PALETTE = "nuit";

/** The id of the palette in force: `id` when it is one of the table's own (not "constructor"...), else nuit. */
export function paletteIdOf(id: unknown): string {
  return typeof id === "string" && Object.hasOwn(paletteTable, id) ? id : DEFAULT_PALETTE;
}

/** The palette of an id; an id not in the table reads as nuit. */
export function paletteOf(id: unknown): PaletteColors {
  return paletteTable[paletteIdOf(id)];
}

export interface FontChoice {
  name: string;
  stack: string;
}

/** The interface fonts by id, in the order the settings window offers them. */
export const fontChoices: Readonly<Record<string, FontChoice>> = Object.freeze({
  segoe: Object.freeze({ name: "Segoe UI", stack: '"Segoe UI", system-ui, sans-serif' }),
  moderne: Object.freeze({
    name: "Moderne",
    stack: '"Segoe UI Variable Display", "Bahnschrift", system-ui, sans-serif',
  }),
  arrondie: Object.freeze({ name: "Arrondie", stack: '"Trebuchet MS", "Segoe UI", sans-serif' }),
  serif: Object.freeze({ name: "Élégante", stack: 'Georgia, "Palatino Linotype", serif' }),
  // The embedded font: its two faces are declared with the stylesheet.
  dmsans: Object.freeze({ name: "DM Sans (intégrée)", stack: '"DM Sans Variable", "Segoe UI", system-ui, sans-serif' }),
  mono: Object.freeze({ name: "Technique", stack: '"Cascadia Code", Consolas, monospace' }),
});

export const DEFAULT_FONT = "segoe";

export function fontOf(id: unknown): FontChoice {
  return typeof id === "string" && Object.hasOwn(fontChoices, id) ? fontChoices[id] : fontChoices[DEFAULT_FONT];
}

/** The accent colours; they also colour new calendars, new zones and the colour rows of menus and editors. */
export const accentSwatches: readonly string[] = Object.freeze([
  "#3b5bdb",
  "#7048e8",
  "#d6336c",
  "#f03e3e",
  "#f76707",
  "#f59f00",
  "#37b24d",
  "#0ca678",
  "#1971c2",
  "#868e96",
]);

/** The swatch for the n-th new item (calendars, zones): one colour after the other, round and round. */
export function swatchFor(count: number): string {
  const n = Number.isFinite(count) ? Math.trunc(count) : 0;
  return accentSwatches[((n % accentSwatches.length) + accentSwatches.length) % accentSwatches.length];
}
