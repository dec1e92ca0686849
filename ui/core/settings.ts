// The settings record: every appearance and behaviour choice, always read as
// the defaults overlaid by what the document stores.

import { isPlainObject } from "./json";

export interface Settings {
  palette: string;
  surface: string;
  accent: string;
  tileSize: number;
  iconSize: number;
  radius: number;
  tileStyle: string;
  showLabels: boolean;
  font: string;
  fontScale: number;
  background: string;
  gradientFrom: string;
  gradientTo: string;
  gradientAngle: number;
  bgImage: string;
  bgBlur: number;
  bgDim: number;
  sidebar: string;
  animations: boolean;
  gap: number;
  widgetClock: boolean;
  widgetNotes: boolean;
  widgetTodo: boolean;
  widgetAgenda: boolean;
  escHides: boolean;
  iconTint: string;
  iconTintColor: string;
  iconTintAmount: number;
  autoUpdate: boolean;
}

/** Motion is on unless the system asks for reduced motion when the page starts. */
function motionDefault(): boolean {
  try {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return true;
    return !window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  } catch {
    return true;
  }
}

export const defaultSettings: Readonly<Settings> = Object.freeze({
  palette: "nuit",
  surface: "sobre",
  accent: "#3b5bdb",
  tileSize: 104,
  iconSize: 48,
  radius: 12,
  tileStyle: "carte",
  showLabels: true,
  font: "segoe",
  fontScale: 100,
  background: "uni",
  gradientFrom: "#1b2140",
  gradientTo: "#0b1c2c",
  gradientAngle: 135,
  bgImage: "",
  bgBlur: 0,
  bgDim: 35,
  sidebar: "complete",
  animations: motionDefault(),
  gap: 10,
  widgetClock: true,
  widgetNotes: false,
  widgetTodo: false,
  widgetAgenda: false,
  escHides: true,
  iconTint: "off",
  iconTintColor: "#4dabf7",
  iconTintAmount: 70,
  autoUpdate: true,
});

/** The stored settings object, or an empty one when the stored value is not an object. */
export function storedSettings(stored: unknown): Record<string, unknown> {
  return isPlainObject(stored) ? stored : {};
}

/** The settings in force: the defaults overlaid by the stored object (stored keys win). */
export function effectiveSettings(stored: unknown): Settings & Record<string, unknown> {
  return { ...defaultSettings, ...storedSettings(stored) } as Settings & Record<string, unknown>;
}
