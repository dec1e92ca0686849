// The arrangement of the real desktop icons into zones: which icon belongs to
// which zone (the zone's rule against the icon's file in the desktop folder),
// the cell each one takes on the desktop's icon grid, the moves sent to the
// host, and the undo stack of the places they had before.

import { categoryOf } from "../core/categories";
import { command, type DesktopIcons, type DirEntry, type IconMove, type ScreenInfo } from "../core/commands";
import { isPlainObject } from "../core/json";
import type { Panel } from "../core/types";

export interface ZoneRule {
  types: string[];
  text?: string;
  recent?: number;
  sort: "name" | "date" | "size" | "type";
  dir?: "asc" | "desc";
  align?: "left" | "center";
  flow: "cols" | "rows";
  pins?: string[];
}

export interface ZoneRect {
  x: number;
  y: number;
  w: number;
  h: number;
  hh: number;
}

export interface ZoneTarget {
  id: string;
  name: string;
  px: ZoneRect;
  rule: ZoneRule;
  mem: string[];
}

export type ArrangeMode = "all" | "zone" | "new" | "relayout";

export interface ArrangeOptions {
  only?: string;
  known?: ReadonlySet<string>;
}

export interface ArrangeResult {
  moved: number;
  skipped: number;
  members: Record<string, string[]>;
  need: Record<string, { w: number; h: number }>;
}

export interface DeskUndoSnapshot {
  at: number;
  icons: { name: string; x: number; y: number }[];
}

export const defaultZoneRule: ZoneRule = Object.freeze({ types: [], sort: "name", flow: "cols" }) as ZoneRule;

export const DESK_UNDO_KEY = "nusk-desk-undo";
const UNDO_DEPTH = 5;

export const AUTO_ARRANGE_ON =
  "« Réorganisation automatique des icônes » est activée sur ton bureau. Fais un clic droit sur le bureau Windows, puis Affichage, et décoche-la.";

// ---------------------------------------------------------------- the desktop folder

/** Lower-case key → entry: full names, and names without their last extension where no full name took the key. */
export async function desktopFileIndex(): Promise<Map<string, DirEntry>> {
  const index = new Map<string, DirEntry>();
  let dir: string;
  try {
    dir = await command("desktop_dir");
  } catch {
    return index;
  }
  let entries: DirEntry[] = [];
  try {
    entries = (await command("list_dir", { path: dir })).entries;
  } catch {
    entries = [];
  }
  for (const e of entries) {
    index.set(e.name.toLowerCase(), e);
    const dot = e.name.lastIndexOf(".");
    if (dot >= 0) {
      const short = e.name.slice(0, dot).toLowerCase();
      if (!index.has(short)) index.set(short, e);
    }
  }
  return index;
}

// ---------------------------------------------------------------- rules

export function isCatchAll(rule: ZoneRule): boolean {
  return rule.types.length === 0 && (rule.text ?? "").trim() === "";
}

/** The rule as a test of a lower-cased label and its entry, its words split once. */
function ruleMatcher(rule: ZoneRule, nowSeconds: number): (lowerLabel: string, entry: DirEntry) => boolean {
  const words = (rule.text ?? "").toLowerCase().split(/\s+/).filter((w) => w !== "");
  const recent = rule.recent ?? 0;
  return (lower, entry) => {
    if (rule.types.length > 0 && !rule.types.includes(categoryOf(entry))) return false;
    if (!words.every((w) => lower.includes(w))) return false;
    return !(recent > 0 && entry.modified < nowSeconds - recent * 86400);
  };
}

export function zoneRuleMatches(rule: ZoneRule, label: string, entry: DirEntry, nowSeconds = Date.now() / 1000): boolean {
  return ruleMatcher(rule, nowSeconds)(label.toLowerCase(), entry);
}

// ---------------------------------------------------------------- the grid

function modeOf(values: number[], cell: number): number {
  if (cell <= 0) return 0;
  const counts = new Map<number, number>();
  let best = 0;
  let bestCount = 0;
  for (const v of values) {
    const r = ((v % cell) + cell) % cell;
    const n = (counts.get(r) ?? 0) + 1;
    counts.set(r, n);
    if (n > bestCount) {
      best = r;
      bestCount = n;
    }
  }
  return best;
}

/** The icon grid's phase: the most frequent residue of the icons' x and y (the first met on a tie). */
export function gridPhase(icons: DesktopIcons): { ox: number; oy: number } {
  return {
    ox: modeOf(
      icons.icons.map((i) => i.x),
      icons.cell_w,
    ),
    oy: modeOf(
      icons.icons.map((i) => i.y),
      icons.cell_h,
    ),
  };
}

// ---------------------------------------------------------------- zones

function ruleOf(value: unknown): ZoneRule {
  if (!isPlainObject(value)) return defaultZoneRule;
  const r = value as Partial<ZoneRule>;
  return {
    ...r,
    types: Array.isArray(r.types) ? r.types.filter((t): t is string => typeof t === "string") : [],
    sort: r.sort === "date" || r.sort === "size" || r.sort === "type" ? r.sort : "name",
    flow: r.flow === "rows" ? "rows" : "cols",
  };
}

function rectOf(value: unknown): ZoneRect | null {
  if (!isPlainObject(value)) return null;
  const r = value as Record<string, unknown>;
  for (const k of ["x", "y", "w", "h", "hh"]) if (typeof r[k] !== "number") return null;
  return r as unknown as ZoneRect;
}

/** One target per zone panel that has been measured, in the given order. */
export function zoneTargets(panels: readonly Panel[]): ZoneTarget[] {
  const out: ZoneTarget[] = [];
  for (const p of panels) {
    if (p.kind !== "zone") continue;
    const px = rectOf(p.zpx);
    if (px === null) continue;
    out.push({
      id: p.id,
      name: typeof p.title === "string" && p.title !== "" ? p.title : "Zone",
      px,
      rule: ruleOf(p.zrule),
      mem: Array.isArray(p.zmem) ? p.zmem.filter((m): m is string => typeof m === "string") : [],
    });
  }
  return out;
}

// ---------------------------------------------------------------- undo

export function readDeskUndo(): DeskUndoSnapshot[] {
  try {
    const text = localStorage.getItem(DESK_UNDO_KEY);
    if (text === null) return [];
    const v: unknown = JSON.parse(text);
    return Array.isArray(v) ? (v as DeskUndoSnapshot[]) : [];
  } catch {
    return [];
  }
}

export function hasDeskUndo(): boolean {
  return readDeskUndo().length > 0;
}

function writeDeskUndo(stack: DeskUndoSnapshot[]): void {
  try {
    localStorage.setItem(DESK_UNDO_KEY, JSON.stringify(stack.slice(-UNDO_DEPTH)));
  } catch {
    // A full or refused storage only loses the undo.
  }
}

/** Puts the icons back where the last arrangement found them; the number of moves applied. */
export async function undoArrangement(): Promise<number> {
  const stack = readDeskUndo();
  const last = stack[stack.length - 1];
  if (last === undefined) return 0;
  const moves: IconMove[] = (Array.isArray(last.icons) ? last.icons : []).map((i) => [i.name, i.x, i.y]);
  const moved = await command("desktop_icons_place", { moves });
  writeDeskUndo(stack.slice(0, -1));
  return moved;
}

// ---------------------------------------------------------------- arranging

interface Item {
  label: string;
  entry: DirEntry;
}

function extension(entry: DirEntry): string {
  const dot = entry.name.lastIndexOf(".");
  return dot >= 0 ? entry.name.slice(dot + 1) : entry.name;
}

type Compare = (a: Item, b: Item) => number;

function itemOrder(rule: ZoneRule, typeCollator: Intl.Collator, labelCollator: Intl.Collator): Compare {
  const pins = new Set((rule.pins ?? []).map((p) => p.toLowerCase()));
  const natural: "asc" | "desc" = rule.sort === "date" || rule.sort === "size" ? "desc" : "asc";
  const reversed = rule.dir !== undefined && rule.dir !== natural;
  const key: Compare | null =
    rule.sort === "date"
      ? (a, b) => b.entry.modified - a.entry.modified
      : rule.sort === "size"
        ? (a, b) => b.entry.size - a.entry.size
        : rule.sort === "type"
          ? (a, b) => typeCollator.compare(extension(a.entry), extension(b.entry))
          : null;
  const labelsDescending = rule.sort === "name" && rule.dir === "desc";
  return (a, b) => {
    const pa = pins.has(a.label.toLowerCase()) ? 0 : 1;
    const pb = pins.has(b.label.toLowerCase()) ? 0 : 1;
    if (pa !== pb) return pa - pb;
    const da = a.entry.is_dir ? 0 : 1;
    const db = b.entry.is_dir ? 0 : 1;
    if (da !== db) return da - db;
    if (key !== null) {
      const k = key(a, b);
      if (k !== 0) return reversed ? -k : k;
    }
    const l = labelCollator.compare(a.label, b.label);
    return labelsDescending ? -l : l;
  };
}

/**
 * Reads the icons, gives each one with a file to the first zone whose rule
 * takes it (catch-all zones last), computes each zone's cells and sends the
 * moves. "relayout" places again the members of options.only; "zone" moves
 * only the icons options.only takes; "new" only icons whose labels are not in
 * options.known, into free cells, without centring.
 */
export async function arrangeZones(
  zones: readonly ZoneTarget[],
  screens: readonly ScreenInfo[],
  mode: ArrangeMode,
  options: ArrangeOptions = {},
): Promise<ArrangeResult> {
  const icons = await command("desktop_icons");
  if (icons.auto_arrange) throw AUTO_ARRANGE_ON;
  const index = await desktopFileIndex();
  const minX = screens.length > 0 ? Math.min(...screens.map((s) => s.x)) : 0;
  const minY = screens.length > 0 ? Math.min(...screens.map((s) => s.y)) : 0;
  const { ox, oy } = gridPhase(icons);
  const cw = icons.cell_w;
  const ch = icons.cell_h;
  const snapX = (v: number) => ox + Math.ceil((v - ox) / cw) * cw;
  const snapY = (v: number) => oy + Math.ceil((v - oy) / ch) * ch;

  const assigned = new Map<string, Item[]>();
  let skipped = 0;
  if (mode === "relayout") {
    const zone = zones.find((z) => z.id === options.only);
    if (zone !== undefined) {
      const present = new Set(icons.icons.map((i) => i.name));
      const items: Item[] = [];
      for (const label of zone.mem) {
        const entry = index.get(label.toLowerCase());
        if (present.has(label) && entry !== undefined) items.push({ label, entry });
      }
      assigned.set(zone.id, items);
    }
  } else {
    const ordered = [...zones.filter((z) => !isCatchAll(z.rule)), ...zones.filter((z) => isCatchAll(z.rule))];
    const matchers = ordered.map((z) => ({ zone: z, matches: ruleMatcher(z.rule, Date.now() / 1000) }));
    for (const icon of icons.icons) {
      const lower = icon.name.toLowerCase();
      const entry = index.get(lower);
      if (entry === undefined) {
        skipped += 1;
        continue;
      }
      if (mode === "new" && options.known?.has(icon.name)) continue;
      const zone = matchers.find((m) => m.matches(lower, entry))?.zone;
      if (zone === undefined) continue;
      if (mode === "zone" && zone.id !== options.only) continue;
      const list = assigned.get(zone.id) ?? [];
      list.push({ label: icon.name, entry });
      assigned.set(zone.id, list);
    }
  }

  // One collator of each kind for the whole arrangement.
  const typeCollator = new Intl.Collator();
  const labelCollator = new Intl.Collator("fr", { numeric: true, sensitivity: "base" });
  const moves: IconMove[] = [];
  const members: Record<string, string[]> = {};
  const need: Record<string, { w: number; h: number }> = {};
  // In "all", every zone is named: [] when it got nothing.
  if (mode === "all") for (const z of zones) members[z.id] = [];
  for (const zone of zones) {
    const items = assigned.get(zone.id);
    if (items === undefined || items.length === 0) continue;
    const { px, rule } = zone;
    const relX = px.x - minX;
    const relY = px.y - minY;
    const x0 = snapX(relX + 8);
    const y0 = snapY(relY + px.hh);
    const cols = Math.max(1, Math.floor((relX + px.w - 6 - x0) / cw));
    const rows = Math.max(1, Math.floor((relY + px.h - 6 - y0) / ch));
    const sorted = [...items].sort(itemOrder(rule, typeCollator, labelCollator));
    const taken = new Set<string>();
    if (mode === "new") {
      const mine = new Set(items.map((i) => i.label));
      for (const icon of icons.icons) {
        if (mine.has(icon.name)) continue;
        taken.add(Math.round((icon.x - x0) / cw) + "," + Math.round((icon.y - y0) / ch));
      }
    }
    const used = rule.flow === "rows" ? Math.min(sorted.length, cols) : Math.min(cols, Math.ceil(sorted.length / rows));
    const shift = rule.align === "center" && mode !== "new" ? Math.max(0, Math.floor((cols - used) / 2)) : 0;
    let slot = 0;
    let maxCol = -1;
    let maxRow = -1;
    const placed: string[] = [];
    for (const item of sorted) {
      let col: number;
      let row: number;
      for (;;) {
        col = rule.flow === "rows" ? slot % cols : Math.floor(slot / rows);
        row = rule.flow === "rows" ? Math.floor(slot / cols) : slot % rows;
        slot += 1;
        if (!taken.has(col + "," + row)) break;
      }
      taken.add(col + "," + row);
      moves.push([item.label, x0 + (col + shift) * cw, y0 + row * ch]);
      maxCol = Math.max(maxCol, col);
      maxRow = Math.max(maxRow, row);
      placed.push(item.label);
    }
    members[zone.id] = mode === "new" ? [...new Set([...zone.mem, ...placed])] : placed;
    if (maxCol >= cols || maxRow >= rows) {
      need[zone.id] = {
        w: Math.max(px.w, (maxCol + 1) * cw + 20),
        h: Math.max(px.h, px.hh + (maxRow + 1) * ch + 14),
      };
    }
  }

  if (moves.length === 0) return { moved: 0, skipped, members, need };
  const snapshot: DeskUndoSnapshot | null =
    mode === "all" || mode === "zone"
      ? { at: Date.now(), icons: icons.icons.map((i) => ({ name: i.name, x: i.x, y: i.y })) }
      : null;
  const moved = await command("desktop_icons_place", { moves });
  // Stored only once the moves went through: a failed call would leave an
  // entry that puts back nothing and pushes out a real one.
  if (snapshot !== null) writeDeskUndo([...readDeskUndo(), snapshot]);
  return { moved, skipped, members, need };
}

/** Arranges one zone from the compartment menu. */
export async function arrangeZone(zones: readonly ZoneTarget[], id: string): Promise<ArrangeResult> {
  const screens = await command("list_screens");
  return arrangeZones(zones, screens, "zone", { only: id });
}

// ---------------------------------------------------------------- members

export type PatchPanel = (id: string, patch: Partial<Panel>) => void;

/**
 * Writes the members of an arrangement into the zones' `zmem`, and takes
 * those labels out of every other zone of the list: an icon belongs to one
 * zone only, and a stale list would show a wrong count and let the next
 * relayout pull the icon back.
 */
export function applyZoneMembers(
  zones: readonly { id: string; zmem?: unknown }[],
  members: Record<string, string[]>,
  patch: PatchPanel,
): void {
  const claimed = new Set<string>();
  for (const list of Object.values(members)) for (const l of list) claimed.add(l);
  for (const zone of zones) {
    const given = members[zone.id];
    if (given !== undefined) {
      patch(zone.id, { zmem: given });
      continue;
    }
    const mem = Array.isArray(zone.zmem) ? zone.zmem.filter((m): m is string => typeof m === "string") : [];
    const kept = mem.filter((m) => !claimed.has(m));
    if (kept.length !== mem.length) patch(zone.id, { zmem: kept });
  }
}
