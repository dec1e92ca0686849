// Shapes of the user document and of the records inside it.
//
// The document is kept whole and copied by spreading, so every record type is
// open: keys the program does not know (written by a newer version, or by a
// feature that reads them later) are carried along untouched. Fields listed
// here are the ones the interface reads; their owners fill in the rest.

import type { Settings } from "./settings";

/** Any value JSON can produce. */
export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A screen key: the physical position of a monitor's top-left corner. */
export type ScreenKey = string;

/** A shortcut on the board: a program, file, folder or web address. */
export interface Tile {
  id: string;
  name: string;
  target: string;
  args?: string;
  group: string;
  fav?: boolean;
  emoji?: string;
  color?: string;
  /** "url", "dir", "file" or "missing", set by inspection. */
  kind?: string;
  /** 128-pixel PNG in Base64, set by inspection for files. */
  icon?: string;
  [key: string]: unknown;
}

/** Icon and colour of a tile group in the sidebar. */
export interface GroupMeta {
  emoji?: string;
  color?: string;
  [key: string]: unknown;
}

/** Tiles launched together. */
export interface Routine {
  id: string;
  name: string;
  tiles: string[];
  [key: string]: unknown;
}

export type PanelKind =
  | "tiles"
  | "folder"
  | "clock"
  | "agenda"
  | "notes"
  | "todo"
  | "music"
  | "zone"
  | "weather"
  | "timer"
  | "slideshow"
  | "system"
  | "month"
  | "countdown"
  | "worldclock"
  | "actions"
  | "clipboard";

/** A compartment of a layout, placed on the 24-column grid. */
export interface Panel {
  id: string;
  title: string;
  kind: PanelKind | string;
  x: number;
  y: number;
  w: number;
  h: number;
  color?: string;
  collapsed?: boolean;
  autoRoll?: boolean;
  locked?: boolean;
  tab?: string;
  tabIdx?: number;
  tabOn?: boolean;
  own?: boolean;
  source?: string;
  vw?: string;
  vsz?: number;
  [key: string]: unknown;
}

/** The wallpaper's photograph of a screen, laid behind rolled zones: its size in the page's pixels and its offset. */
export interface ZoneMask {
  url: string;
  w: number;
  h: number;
  ox: number;
  oy: number;
}

/** The appearance linked to a layout (or carried by a template). */
export interface Look {
  s: Partial<Settings> & Record<string, unknown>;
  wp?: string;
  [key: string]: unknown;
}

/** One layout ("disposition"): a named set of compartments. */
export interface Layout {
  id: string;
  name: string;
  panels: Panel[];
  look?: Look;
  /** The screen key of the extra screen this layout was made for in desktop mode. */
  forScreen?: string;
  [key: string]: unknown;
}

/** Last geometry of the main window as an ordinary window, physical pixels. */
export interface WinGeo {
  x: number;
  y: number;
  w: number;
  h: number;
  max: boolean;
}

/**
 * The whole user state: one JSON object, stored verbatim by the host.
 * After loading, the keys without "?" are always present.
 */
export interface DataDocument {
  v: number;
  iconVer: number;
  groups: string[];
  groupMeta?: Record<string, GroupMeta>;
  tiles: Tile[];
  workspaces: Routine[];
  layouts: Layout[];
  activeLayout: string;
  screenLayout?: Record<ScreenKey, string>;
  boardOn?: boolean;
  welcomed?: boolean;
  settings?: Partial<Settings> & Record<string, unknown>;
  screen?: ScreenKey;
  extra?: ScreenKey[];
  veilScreens?: ScreenKey[];
  desktopMode?: boolean;
  win?: WinGeo;
  hotkey?: string;
  deskHotkey?: string;
  hideSide?: boolean;
  hideTop?: boolean;
  hideCorner?: boolean;
  lockAll?: boolean;
  rules?: unknown[];
  autoOff?: boolean;
  remind?: Record<string, unknown>;
  calendars?: unknown[];
  notes?: string;
  todos?: unknown[];
  myTpls?: unknown[];
  zonesAuto?: boolean;
  zoneHide?: boolean;
  colorMatch?: boolean;
  /** Legacy: the single board of old documents; removed by every load. */
  board?: Panel[];
  /** Legacy: all screens transparent. */
  veil?: boolean;
  /** Legacy: the single agenda address of old documents. */
  icsUrl?: string;
  /** Legacy: appearance profiles of old documents. */
  profiles?: unknown[];
  [key: string]: unknown;
}

/** A new document value, or a function of the current one. */
export type DataUpdate = DataDocument | ((current: DataDocument) => DataDocument);

/** A global hotkey as the host holds it: the combination in force (null for none) and the one the session refused, with its French reason. */
export interface HotkeyInForce {
  combo: string | null;
  refused: { combo: string; reason: string } | null;
}

/** The two global hotkeys in force, as `hotkeys_in_force` answers. */
export interface HotkeysInForce {
  hotkey: HotkeyInForce;
  deskHotkey: HotkeyInForce;
}
