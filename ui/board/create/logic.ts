// New compartments and their deletion as pure operations on the document:
// the group name a new tiles compartment gets, where a new compartment goes
// on the grid, what the compartment editor's result does to the document,
// and what deleting a compartment takes with it.

import { ALL_GROUP, FAVORITES_GROUP, shownLayout, transparentScreens } from "../../core/frame/logic";
import { newId } from "../../core/ids";
import { isPlainObject } from "../../core/json";
import type { DataDocument, GroupMeta, Panel, Tile } from "../../core/types";
import type { PanelEditorValues } from "../editors/values";
import { kindFacts } from "../kinds";
import { panelsOf, withPanelsUpdated } from "../model/document";
import { COLUMNS, gridRect, ROW_PX, type Rect } from "../model/geometry";
import * as ops from "../model/ops";
import {
  groupsOf,
  isGroupNameTaken,
  NEW_GROUP_ENTRY,
  panelSource,
  tilesOf,
  withGroupRenamed,
} from "../tiles/logic";
import { groupRemoval, type RemovedGroup, withGroupRemoved } from "../tiles/removal";

/** The `source` a new tiles compartment starts with: it asks for a group of its own. */
export const NEW_GROUP_SOURCE = NEW_GROUP_ENTRY;
/** The base of a new group's name when the compartment has no title. */
export const UNTITLED_GROUP = "Compartiment";
/** Shown in the deletion question for a compartment without a title. */
export const UNTITLED_PANEL = "ce compartiment";

export const ZONE_QUESTION =
  "Une zone du bureau agit sur ton vrai Bureau : elle n'est visible qu'en mode bureau transparent. Activer le mode transparent sur cet écran maintenant ?";

/** The keys of a compartment that the compartment editor receives, in this order. */
export const panelEditorKeys = [
  "title",
  "kind",
  "source",
  "own",
  "color",
  "collapsed",
  "autoRoll",
  "path",
  "sort",
  "sortDir",
  "fGroup",
  "fPins",
  "fHide",
  "zrule",
  "zstyle",
  "weather",
  "timer",
  "slide",
  "qa",
  "ztint",
  "clock",
  "fText",
  "fType",
  "fExclude",
  "fRecent",
  "fDeep",
  "vw",
  "vsz",
] as const;

/**
 * Keys that never come from the editor: the identity, the place on the grid,
 * the tab group, the lock and the content the widgets write. A result that
 * carried one would move, merge or overwrite the compartment.
 */
const NOT_EDITED: ReadonlySet<string> = new Set([
  "id",
  "x",
  "y",
  "w",
  "h",
  "tab",
  "tabIdx",
  "tabOn",
  "locked",
  "notes",
  "todos",
  "countdown",
  "tzs",
  "zmem",
  "zpx",
]);

/** The editor's values for a new compartment. */
export function newPanelValues(): PanelEditorValues {
  return { title: "", kind: "tiles", source: NEW_GROUP_SOURCE, own: true };
}

/** The editor's values for an existing compartment: every editor key it has, in the editor's order. */
export function pickPanelEditorFields(panel: Panel): PanelEditorValues {
  const out: PanelEditorValues = {};
  for (const key of panelEditorKeys) if (Object.hasOwn(panel, key)) out[key] = panel[key];
  return out;
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/**
 * A group name no group has: the name (trimmed; "Compartiment" when empty),
 * else the first of name + " 2", name + " 3", ... that is free. The two
 * pseudo-groups and the new-group entry count as taken: a group named like
 * them would show every tile or the favourites instead of its own.
 */
export function uniqueGroupName(doc: DataDocument, name: string): string {
  const trimmed = name.trim();
  const base = trimmed === "" ? UNTITLED_GROUP : trimmed;
  if (!isGroupNameTaken(doc, base)) return base;
  for (let n = 2; ; n++) {
    const candidate = `${base} ${n}`;
    if (!isGroupNameTaken(doc, candidate)) return candidate;
  }
}

/** The sizes tried for a new compartment, largest first. */
export const NEW_PANEL_SIZES: readonly { w: number; h: number }[] = [
  { w: 8, h: 6 },
  { w: 6, h: 5 },
  { w: 5, h: 4 },
  { w: 4, h: 3 },
];
const MIN_VISIBLE_ROWS = 6;

/** The sizes tried for a new compartment of `kind`, largest first: none smaller than the kind's default. */
function sizesFor(kind: string | undefined) {
  const least = kindFacts(kind)?.size;
  if (least === undefined) return NEW_PANEL_SIZES;
  const kept = NEW_PANEL_SIZES.filter((s) => s.w >= least.w && s.h >= least.h);
  return kept.some((s) => s.w === least.w && s.h === least.h) ? kept : [...kept, least];
}

/** The height the board can show: its container's, else the window's. */
export function visibleBoardHeight(): number {
  if (typeof document === "undefined") return 0;
  const parent = document.querySelector(".board")?.parentElement;
  if (parent) return parent.clientHeight;
  return typeof window === "undefined" ? 0 : window.innerHeight;
}

function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y;
}

/**
 * Where a new compartment of `kind` goes among `panels` (rolled ones at
 * their full height): the largest size that fits in the visible rows,
 * topmost then leftmost, never below the kind's default size; when none
 * fits, 8 × 6 (or the kind's default, when larger) below the lowest
 * compartment, where the board scrolls to it.
 */
export function placeNewPanel(panels: readonly Panel[], height: number = visibleBoardHeight(), kind?: string): Rect {
  const rows = Math.max(MIN_VISIBLE_ROWS, Number.isFinite(height) ? Math.floor(height / ROW_PX) : 0);
  const taken = panels.map((p) => gridRect(p));
  const sizes = sizesFor(kind);
  for (const { w, h } of sizes) {
    for (let y = 0; y + h <= rows; y++) {
      for (let x = 0; x + w <= COLUMNS; x++) {
        const rect = { x, y, w, h };
        if (!taken.some((t) => overlaps(rect, t))) return rect;
      }
    }
  }
  const bottom = taken.reduce((lowest, t) => Math.max(lowest, t.y + t.h), 0);
  return { x: 0, y: Math.max(0, bottom), w: Math.max(8, sizes.at(-1)?.w ?? 8), h: Math.max(6, sizes.at(-1)?.h ?? 6) };
}

function metaOf(doc: DataDocument): Record<string, GroupMeta> {
  return isPlainObject(doc.groupMeta) ? (doc.groupMeta as Record<string, GroupMeta>) : {};
}

function isRealGroup(doc: DataDocument, source: unknown): source is string {
  return typeof source === "string" && groupsOf(doc).includes(source);
}

/** What the editor's result may write into a compartment. */
function editableValues(result: PanelEditorValues): PanelEditorValues {
  const out: PanelEditorValues = {};
  for (const [k, v] of Object.entries(result)) {
    if (NOT_EDITED.has(k)) continue;
    Object.defineProperty(out, k, { value: v, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

export interface SavePanelOptions {
  /** The screen this window shows: its layout is the current one. */
  screenKey: string;
  /** The id of a new compartment. */
  makeId?: () => string;
  /** The height the board can show, for the placement of a new compartment. */
  height?: number;
}

/** The compartment editor's target: a new compartment, or the one being edited. */
export type EditorTarget = "new" | Panel;

/**
 * Stores the compartment editor's result in one change: a new compartment
 * goes in front of the current layout's others, an edited one is patched.
 * A tiles compartment of its own gets its group created, or renamed after
 * its new title; any other kind owns nothing and never keeps the new-group
 * request as its source. An edited compartment no longer in the current
 * layout changes nothing.
 */
export function withPanelSaved(
  doc: DataDocument,
  target: EditorTarget,
  result: PanelEditorValues,
  { screenKey, makeId = newId, height }: SavePanelOptions,
): { doc: DataDocument; id: string | null } {
  const layout = shownLayout(doc, screenKey);
  if (!layout) return { doc, id: null };
  const current = panelsOf(layout);
  const previous = target === "new" ? undefined : current.find((p) => p.id === target.id);
  if (target !== "new" && previous === undefined) return { doc, id: null };

  const values = editableValues(result);
  let next = doc;
  if (values.kind !== "tiles") {
    values.own = false;
    if (values.source === NEW_GROUP_SOURCE) values.source = "";
  } else if (values.own === true) {
    const title = textOf(values.title).trim();
    const ownedBefore =
      previous !== undefined && previous.kind === "tiles" && previous.own === true && isRealGroup(doc, previous.source);
    if (panelSource(values) === "") {
      const name = uniqueGroupName(next, title);
      if (!groupsOf(next).includes(name)) next = { ...next, groups: [...groupsOf(next), name] };
      values.source = name;
    } else if (ownedBefore && values.source === previous.source) {
      const old = previous.source as string;
      if (title !== "" && title !== old && !isGroupNameTaken(next, title)) {
        const meta = metaOf(next)[old];
        const renamed = withGroupRenamed(next, old, { name: title, emoji: meta?.emoji, color: meta?.color });
        if (renamed !== "taken") {
          next = renamed;
          values.source = title;
        }
      }
    }
  } else if (values.source === NEW_GROUP_SOURCE) {
    values.source = "";
  }

  if (previous !== undefined) {
    return { doc: withPanelsUpdated(next, screenKey, (ps) => ops.patchPanel(ps, previous.id, values as Partial<Panel>)), id: previous.id };
  }

  const id = makeId();
  const panel: Panel = { id, ...(definedOnly(values) as Partial<Panel>) } as Panel;
  if (values.kind === "notes") panel.notes = "";
  if (values.kind === "todo") panel.todos = [];
  Object.assign(panel, placeNewPanel(current, height, typeof values.kind === "string" ? values.kind : undefined));
  // A compartment made while the simple page shows (from the welcome picker
  // or the tray) would land on the hidden board: the board is shown with it.
  if (next.boardOn !== true) next = { ...next, boardOn: true };
  return { doc: withPanelsUpdated(next, screenKey, (ps) => [...ps, panel]), id };
}

function definedOnly(values: PanelEditorValues): PanelEditorValues {
  const out: PanelEditorValues = {};
  for (const [k, v] of Object.entries(values)) {
    if (v !== undefined) Object.defineProperty(out, k, { value: v, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

/**
 * The answer to the zone's transparency offer: desktop mode on, the legacy
 * switch gone, and this window's screen among the transparent ones (every
 * screen already counts when the list holds "*"). A window that knows no
 * screen key adds nothing to the list: an empty key names no screen.
 */
export function withZoneVeil(doc: DataDocument, screenKey: string): DataDocument {
  const screens = transparentScreens(doc);
  const add = screenKey !== "" && !screens.includes("*") && !screens.includes(screenKey);
  const { veil: _legacy, ...rest } = doc;
  return { ...rest, desktopMode: true, veilScreens: add ? [...screens, screenKey] : screens };
}

/** What deleting a compartment takes with it. */
export interface DeletePlan {
  panel: Panel;
  /** Its group, when the group goes with it. */
  group: string | null;
  /** The tiles that go with the group. */
  tiles: Tile[];
}

function isPseudoGroup(source: string): boolean {
  return source === ALL_GROUP || source === FAVORITES_GROUP;
}

/**
 * The deletion of a compartment of the current layout, or null when it
 * cannot go (not there, locked, or every compartment locked). Its group goes
 * with it when it owns it and no other tiles compartment, in any layout,
 * shows it; the pseudo-groups are never a group to delete.
 */
export function deletePlan(doc: DataDocument, screenKey: string, id: string): DeletePlan | null {
  const layout = shownLayout(doc, screenKey);
  if (!layout || doc.lockAll === true) return null;
  const panel = panelsOf(layout).find((p) => p.id === id);
  if (!panel || panel.locked === true) return null;
  const source = panelSource(panel);
  if (panel.kind !== "tiles" || panel.own !== true || source === "" || isPseudoGroup(source)) {
    return { panel, group: null, tiles: [] };
  }
  const shared = (Array.isArray(doc.layouts) ? doc.layouts : []).some((l) =>
    panelsOf(isPlainObject(l) ? l : undefined).some((p) => p !== panel && p.kind === "tiles" && panelSource(p) === source),
  );
  if (shared) return { panel, group: null, tiles: [] };
  return { panel, group: source, tiles: tilesOf(doc).filter((t) => t.group === source) };
}

/** The question asked before a deletion that takes tiles with it; null when none go. */
export function deleteQuestion(plan: DeletePlan): string | null {
  if (plan.tiles.length === 0) return null;
  const title = typeof plan.panel.title === "string" && plan.panel.title !== "" ? plan.panel.title : UNTITLED_PANEL;
  return "Supprimer « " + title + " » ? Ses " + plan.tiles.length + " tuile(s) seront supprimées aussi.";
}

/**
 * Deletes a compartment of the current layout in one change; when its group
 * goes with it, the group, its icon and colour, its tiles and their places
 * in the routines go too, and `removed` says what went, so that an undo can
 * put it back. The group list is never left empty.
 */
export function panelDeletion(
  doc: DataDocument,
  screenKey: string,
  id: string,
): { doc: DataDocument; removed: RemovedGroup | null } {
  const plan = deletePlan(doc, screenKey, id);
  if (plan === null) return { doc, removed: null };
  const next = withPanelsUpdated(doc, screenKey, (ps) => ps.filter((p) => p !== plan.panel));
  if (plan.group === null) return { doc: next, removed: null };
  const removed = groupRemoval(next, plan.group, new Set(plan.tiles.map((t) => t.id)));
  return { doc: withGroupRemoved(next, removed), removed };
}

export function withPanelDeleted(doc: DataDocument, screenKey: string, id: string): DataDocument {
  return panelDeletion(doc, screenKey, id).doc;
}

/** What the tile editor edits. */
export interface TileEditorValues {
  name: string;
  target: string;
  args: string;
  group: string;
  emoji?: string;
  color?: string;
}

/** What the tile editor hands back; cleared fields may come as undefined. */
export type TileEditorResult = Partial<Record<keyof TileEditorValues, unknown>>;

/** The tile editor's values for a tile. */
export function tileEditorInitial(tile: Tile): TileEditorValues {
  const values: TileEditorValues = {
    name: textOf(tile.name),
    target: textOf(tile.target),
    args: textOf(tile.args),
    group: textOf(tile.group),
  };
  if (typeof tile.emoji === "string" && tile.emoji !== "") values.emoji = tile.emoji;
  if (typeof tile.color === "string" && tile.color !== "") values.color = tile.color;
  return values;
}

/**
 * The patch the tile editor's result makes: the trimmed name, target and
 * arguments (the key removed when they are empty), the group, the icon and
 * the colour (removed when automatic); a new target also drops the kind and
 * the icon found for the old one. Null when the name or the target is blank.
 */
export function tileEditPatch(tile: Tile, values: TileEditorResult): Partial<Tile> | null {
  const name = textOf(values.name).trim();
  const target = textOf(values.target).trim();
  if (name === "" || target === "") return null;
  const args = textOf(values.args).trim();
  const emoji = textOf(values.emoji);
  const color = textOf(values.color);
  const patch: Partial<Tile> = {
    name,
    target,
    args: args === "" ? undefined : args,
    group: typeof values.group === "string" && values.group !== "" ? values.group : tile.group,
    emoji: emoji === "" ? undefined : emoji,
    color: color === "" ? undefined : color,
  };
  if (target !== tile.target) {
    patch.kind = undefined;
    patch.icon = undefined;
  }
  return patch;
}

/** The group editor's values: the group's icon and colour with its name. */
export function groupEditorInitial(doc: DataDocument, name: string): { name: string; emoji?: string; color?: string } {
  const meta = metaOf(doc)[name];
  const values: { name: string; emoji?: string; color?: string } = { name };
  if (isPlainObject(meta)) {
    if (typeof meta.emoji === "string" && meta.emoji !== "") values.emoji = meta.emoji;
    if (typeof meta.color === "string" && meta.color !== "") values.color = meta.color;
  }
  return values;
}

/** The add dialog is for a tiles compartment that owns its group or shows a real group. */
export function canAddToPanel(panel: Panel): boolean {
  if (panel.kind !== "tiles") return false;
  if (panel.own === true) return true;
  const source = panelSource(panel);
  return source !== "" && !isPseudoGroup(source);
}

/** The first start: no tile, every layout empty, and the welcome not yet closed. */
export function needsWelcome(doc: DataDocument): boolean {
  if (doc.welcomed === true || tilesOf(doc).length > 0) return false;
  const layouts = Array.isArray(doc.layouts) ? doc.layouts : [];
  return layouts.every((l) => panelsOf(isPlainObject(l) ? l : undefined).length === 0);
}
