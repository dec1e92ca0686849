// Typed calls of the host's commands. Every command takes one object of
// arguments (keys exactly as the host reads them) and answers one JSON value,
// or rejects with one failure text (a plain string).

import { invoke } from "./shell";
import type { HotkeysInForce, WinGeo } from "./types";

/** One folder entry, as `list_dir` and `search_dir` answer it. */
export interface DirEntry {
  name: string;
  path: string;
  is_dir: boolean;
  modified: number;
  size: number;
}

/** What `list_dir` answers: at most 1000 entries, folders first, and how many visible folders and files the folder holds (counted up to 100 000 entries; counted_all false beyond). */
export interface DirListing {
  entries: DirEntry[];
  folders: number;
  files: number;
  counted_all: boolean;
}

export interface InspectResult {
  kind: "url" | "dir" | "file" | "missing";
  icon: string | null;
}

/** [layout id, layout name] */
export type TrayLayoutItem = [string, string];

export interface ScreenInfo {
  key: string;
  device: string;
  name: string;
  width: number;
  height: number;
  x: number;
  y: number;
  scale: number;
  primary: boolean;
}

/** [x, y, w, h, r]: physical pixels from the client area's top-left corner, r the corner radius. */
export type RegionRect = [number, number, number, number, number];

export interface DesktopIcon {
  name: string;
  x: number;
  y: number;
}

export interface DesktopIcons {
  icons: DesktopIcon[];
  cell_w: number;
  cell_h: number;
  auto_arrange: boolean;
  snap_grid: boolean;
}

/** [icon name, x, y] */
export type IconMove = [string, number, number];

export interface MaskTileImage {
  x: number;
  y: number;
  w: number;
  h: number;
  b64: string;
}

export interface WallpaperTiles {
  tiles: MaskTileImage[];
  fresh: boolean;
}

/** One zone tint window (not the icon tint): its area, colour, opacity and corner radius. */
export interface ZoneTintSpec {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  alpha: number;
  radius: number;
}

export interface MediaInfo {
  title: string;
  artist: string;
  album: string;
  app: string;
  playing: boolean;
  pos: number;
  dur: number;
  can_prev: boolean;
  can_next: boolean;
  thumb: string | null;
}

export interface DiskInfo {
  name: string;
  mount: string;
  total: number;
  free: number;
  removable: boolean;
}

export interface SysStats {
  cpu: number;
  mem_used: number;
  mem_total: number;
  disks: DiskInfo[];
  net_down: number;
  net_up: number;
}

type NoArgs = Record<string, never>;

/** The host's commands: arguments and success value of each. */
export interface CommandTable {
  load_data: { args: NoArgs; result: string | null };
  save_data: { args: { json: string }; result: string | null };
  data_path: { args: NoArgs; result: string };
  backup_data: { args: { json: string }; result: string };
  hold_data: { args: { json: string }; result: null };
  launch: { args: { target: string; args?: string | null }; result: null };
  list_dir: { args: { path: string }; result: DirListing };
  allow_dir: { args: { path: string }; result: null };
  desktop_dir: { args: NoArgs; result: string };
  read_text_file: { args: { path: string }; result: string };
  write_text_file: { args: { path: string; content: string }; result: null };
  read_image_b64: { args: { path: string }; result: string };
  /** The desktop's wallpaper; with a screen's key, that screen's own picture where the desktop keeps one per screen. */
  windows_wallpaper: { args: { screen?: string }; result: string };
  desktop_wallpaper_stamp: { args: NoArgs; result: string };
  inspect: { args: { target: string }; result: InspectResult };
  active_app: { args: NoArgs; result: string | null };
  set_hotkey: { args: { combo: string }; result: null };
  set_desktop_hotkey: { args: { combo: string }; result: null };
  hotkeys_in_force: { args: NoArgs; result: HotkeysInForce };
  compositor_state: { args: { transparent: boolean }; result: { composited: boolean } };
  board_dialog: { args: { label: string; open: boolean }; result: null };
  set_tray_layouts: { args: { items: TrayLayoutItem[]; active: string }; result: null };
  set_desktop_mode: {
    args: { on: boolean; screen?: string | null; win?: WinGeo | null; veil?: boolean | null };
    result: null;
  };
  desktop_front: { args: { front: boolean }; result: null };
  hide_nusk: { args: NoArgs; result: null };
  window_geometry: { args: NoArgs; result: WinGeo | null };
  list_screens: { args: NoArgs; result: ScreenInfo[] };
  sync_screens: { args: { screens: string[]; veilScreens: string[] }; result: null };
  identify_screens: { args: NoArgs; result: null };
  set_input_region: { args: { label: string; rects: RegionRect[] }; result: null };
  desktop_icons: { args: NoArgs; result: DesktopIcons };
  desktop_icons_place: { args: { moves: IconMove[] }; result: number };
  desktop_icons_selftest: { args: NoArgs; result: string };
  desktop_wallpaper: { args: { force: boolean }; result: WallpaperTiles };
  sync_zone_tints: { args: { specs: ZoneTintSpec[] }; result: null };
  show_alert: { args: { title: string; body: string; kind?: string }; result: null };
  /** Closes the newest open alert window; whether one was open. */
  close_alert: { args: Record<string, never>; result: boolean };
  clipboard_history: { args: NoArgs; result: { text: string; cut: boolean }[] };
  clipboard_set: { args: { text: string }; result: null };
  clipboard_clear: { args: NoArgs; result: null };
  media_info: { args: NoArgs; result: MediaInfo | null };
  media_control: { args: { action: string }; result: null };
  sys_stats: { args: NoArgs; result: SysStats };
  quick_action: { args: { action: string }; result: null };
  search_dir: {
    args: { path: string; query: string; exts: string[]; dirsOnly: boolean };
    result: DirEntry[];
  };
  fetch_text: { args: { url: string }; result: string };
  /** `screen`: the key of the screen whose board asks (a screen window's). */
  open_settings: { args: { tab?: string | null; screen?: string }; result: null };
  set_titlebar: { args: { caption: string; text: string; border: string; dark: boolean }; result: null };
}

export type CommandName = keyof CommandTable;
export type CommandArgs<K extends CommandName> = CommandTable[K]["args"];
export type CommandResultOf<K extends CommandName> = CommandTable[K]["result"];

/** Arguments may be left out for commands that take none. */
type ArgsParam<K extends CommandName> = CommandArgs<K> extends NoArgs
  ? [args?: CommandArgs<K>]
  : [args: CommandArgs<K>];

/** Calls a host command; rejects with its failure text. */
export function command<K extends CommandName>(name: K, ...rest: ArgsParam<K>): Promise<CommandResultOf<K>> {
  const args = (rest[0] ?? {}) as Record<string, unknown>;
  return invoke<CommandResultOf<K>>(name, args);
}

/** For fire-and-forget calls: the failure is ignored. */
export function quietly(promise: Promise<unknown>): void {
  promise.catch(() => {});
}

/** The failure text of a rejection (commands reject with plain strings). */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
