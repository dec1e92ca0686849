// The tiles, groups and routines of the document as pure operations: each
// takes the whole document and answers a new one (or the same one when
// nothing changes), so every user action is one change of the document.

import { DEFAULT_GROUP } from "../../core/data";
import { newId } from "../../core/ids";
import { ALL_GROUP, FAVORITES_GROUP } from "../../core/frame/logic";
import { isPlainObject } from "../../core/json";
import type { DataDocument, GroupMeta, Layout, Panel, Routine, Tile } from "../../core/types";
import { merged } from "../model/ops";

export { ALL_GROUP, DEFAULT_GROUP, FAVORITES_GROUP };

/** The entry of the sidebar's group list that adds a group; never a group name. */
export const NEW_GROUP_ENTRY = "__nouveau_groupe__";
/** Delay between two launches of a routine. */
export const routineStaggerMs = 350;
/** A tile drag starts once the pointer has moved farther than this from the press. */
export const DRAG_THRESHOLD_PX = 6;

/** Names that are never available to a group: the two pseudo-groups and the add entry. */
const RESERVED_GROUP_NAMES: readonly string[] = [ALL_GROUP, FAVORITES_GROUP, NEW_GROUP_ENTRY];

export function groupsOf(doc: DataDocument): string[] {
  return Array.isArray(doc.groups) ? doc.groups.filter((g): g is string => typeof g === "string") : [];
}

export function tilesOf(doc: DataDocument): Tile[] {
  return Array.isArray(doc.tiles) ? doc.tiles.filter((t): t is Tile => isPlainObject(t) && typeof t.id === "string") : [];
}

function routinesOf(doc: DataDocument): Routine[] {
  return Array.isArray(doc.workspaces) ? doc.workspaces.filter((r): r is Routine => isPlainObject(r)) : [];
}

function layoutsOf(doc: DataDocument): Layout[] {
  return Array.isArray(doc.layouts) ? doc.layouts : [];
}

/** A group name is taken when it is a group already or one of the reserved names. */
export function isGroupNameTaken(doc: DataDocument, name: string): boolean {
  return RESERVED_GROUP_NAMES.includes(name) || groupsOf(doc).includes(name);
}

const WEB_PREFIX = /^https?:\/\//i;

/** A tile name from its target: a web address's host, else the last path part without .exe/.lnk/.url. */
export function nameFromTarget(target: string): string {
  if (WEB_PREFIX.test(target)) {
    try {
      return new URL(target).hostname.replace(/^www\./, "");
    } catch {
      return target;
    }
  }
  const trimmed = target.replace(/[/\\]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  const last = trimmed.slice(cut + 1);
  const base = last === "" ? target : last;
  return base.replace(/\.(exe|lnk|url)$/i, "");
}

/** A colour from a name: the same name always gets the same hue. */
export function hashColor(name: string): string {
  let h = 0;
  for (const ch of name) h = (h * 31 + ch.charCodeAt(0)) % 360;
  return `hsl(${h} 55% 45%)`;
}

/** The host name of a web address, or null when it does not parse as one. */
export function hostOf(target: string): string | null {
  try {
    const host = new URL(target).hostname;
    return host === "" ? null : host;
  } catch {
    return null;
  }
}

/** Where favicons are asked for when the settings name no other service. */
export const DEFAULT_FAVICON_SERVICE = "https://www.google.com/s2/favicons";

/**
 * The address of a host's 64-pixel favicon at `service`. The host goes in
 * as an encoded query value, so nothing in it can change the address's path
 * or add other keys; a service that is not an http(s) address gives null.
 */
export function faviconUrl(service: string, host: string): string | null {
  let url: URL;
  try {
    url = new URL(service);
  } catch {
    return null;
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") return null;
  url.search = new URLSearchParams({ domain: host, sz: "64" }).toString();
  url.hash = "";
  return url.toString();
}

/**
 * The source a compartment shows. The new-group entry is a request made by
 * the compartment editor, never a group: a record that still carries it
 * reads as the empty source.
 */
export function panelSource(panel: { source?: unknown }): string {
  const source = panel.source;
  return typeof source === "string" && source !== NEW_GROUP_ENTRY ? source : "";
}

/** The tiles a source shows: every tile, the favourites or one group's, in document order. */
export function tilesOfSource(tiles: readonly Tile[], raw: string): Tile[] {
  return [...tilesBySource(tiles)(raw)];
}

/**
 * Every source's tiles from one pass over the tiles, as `tilesOfSource`
 * answers them: a board of many tile compartments then reads its lists
 * without filtering all the tiles once per compartment, and each source keeps
 * the same list (so a grid drawn again with it sees no change) until the
 * tiles change. The lists are shared: never change them.
 */
export function tilesBySource(tiles: readonly Tile[]): (raw: string) => readonly Tile[] {
  const all = [...tiles];
  const favourites: Tile[] = [];
  const groups = new Map<unknown, Tile[]>();
  for (const t of tiles) {
    if (t.fav === true) favourites.push(t);
    const list = groups.get(t.group);
    if (list) list.push(t);
    else groups.set(t.group, [t]);
  }
  const none: readonly Tile[] = [];
  return (raw) => {
    const source = raw === NEW_GROUP_ENTRY ? "" : raw;
    if (source === ALL_GROUP) return all;
    if (source === FAVORITES_GROUP) return favourites;
    return groups.get(source) ?? none;
  };
}

/** The simple grid's list: the search over every tile, else the current group's tiles. */
export function filterTiles(tiles: readonly Tile[], group: string, search: string): Tile[] {
  const query = search.trim().toLowerCase();
  if (query === "") return tilesOfSource(tiles, group);
  return tiles.filter((t) => `${t.name} ${t.target}`.toLowerCase().includes(query));
}

/** The group new tiles go to: the target group when it is real, else by the current group. */
export function groupForAdd(doc: DataDocument, current: string, target?: string | null): string {
  const groups = groupsOf(doc);
  if (typeof target === "string" && groups.includes(target)) return target;
  if (current === ALL_GROUP || current === FAVORITES_GROUP) return groups[0] ?? DEFAULT_GROUP;
  return current;
}

/** One new tile per path that the group does not have yet, appended in the order given. */
export function withPathsAdded(
  doc: DataDocument,
  paths: readonly string[],
  current: string,
  target?: string | null,
  makeId: () => string = newId,
): DataDocument {
  const group = groupForAdd(doc, current, target);
  const tiles = tilesOf(doc);
  const existing = new Set(tiles.filter((t) => t.group === group).map((t) => t.target));
  const added: Tile[] = paths
    .filter((p) => typeof p === "string" && p !== "" && !existing.has(p))
    .map((p) => ({ id: makeId(), name: nameFromTarget(p), target: p, group, fav: false }));
  const groups = groupsOf(doc);
  if (added.length === 0 && groups.includes(group)) return doc;
  return {
    ...doc,
    tiles: [...(Array.isArray(doc.tiles) ? doc.tiles : []), ...added],
    groups: groups.includes(group) ? doc.groups : [...groups, group],
  };
}

/** Merges a patch into one tile; a key set to undefined leaves the tile. */
export function withTilePatched(doc: DataDocument, id: string, patch: Partial<Tile>): DataDocument {
  const tile = tilesOf(doc).find((t) => t.id === id);
  if (tile === undefined) return doc;
  const next = merged(tile, patch);
  if (next === tile) return doc;
  return { ...doc, tiles: doc.tiles.map((t) => (t === tile ? next : t)) };
}

/** One inspection answer for the tile `id`, asked for `target`. */
export interface InspectionAnswer {
  id: string;
  target: string;
  kind: string;
  icon: string | null;
}

/**
 * Stores inspection answers on their tiles, each only when its tile still has
 * the target that was inspected: an answer for a target since changed (or a
 * tile since removed) changes nothing. The tiles are read once for all the
 * answers; the same document comes back when none applies.
 */
export function withInspections(doc: DataDocument, answers: readonly InspectionAnswer[]): DataDocument {
  if (answers.length === 0 || !Array.isArray(doc.tiles)) return doc;
  const byId = new Map(answers.map((a) => [a.id, a]));
  let changed = false;
  const tiles = doc.tiles.map((t) => {
    if (!isPlainObject(t) || typeof t.id !== "string") return t;
    const answer = byId.get(t.id);
    if (answer === undefined || t.target !== answer.target) return t;
    const { icon: _old, ...rest } = t as Tile;
    const next: Tile = { ...rest, kind: answer.kind };
    if (answer.icon !== null && answer.icon !== "") next.icon = answer.icon;
    changed = true;
    return next;
  });
  return changed ? { ...doc, tiles } : doc;
}

/** The tile leaves the tiles, and its id leaves every routine. */
export function withTileRemoved(doc: DataDocument, id: string): DataDocument {
  return {
    ...doc,
    tiles: (Array.isArray(doc.tiles) ? doc.tiles : []).filter((t) => !(isPlainObject(t) && t.id === id)),
    workspaces: routinesOf(doc).map((r) =>
      Array.isArray(r.tiles) && r.tiles.includes(id) ? { ...r, tiles: r.tiles.filter((t) => t !== id) } : r,
    ),
  };
}

/** A new group at the end of the list; null when the name is blank or taken. */
export function withGroupAdded(doc: DataDocument, raw: string): { doc: DataDocument; name: string } | null {
  const name = raw.trim();
  if (name === "" || isGroupNameTaken(doc, name)) return null;
  return { doc: { ...doc, groups: [...groupsOf(doc), name] }, name };
}

function mapPanels(doc: DataDocument, change: (panel: Panel) => Panel): Layout[] {
  return layoutsOf(doc).map((layout) => {
    if (!isPlainObject(layout) || !Array.isArray(layout.panels)) return layout;
    let changed = false;
    const panels = layout.panels.map((p) => {
      if (!isPlainObject(p)) return p;
      const next = change(p);
      if (next !== p) changed = true;
      return next;
    });
    return changed ? { ...layout, panels } : layout;
  });
}

function metaOf(doc: DataDocument): Record<string, GroupMeta> {
  return isPlainObject(doc.groupMeta) ? (doc.groupMeta as Record<string, GroupMeta>) : {};
}

export interface GroupEdit {
  name: string;
  emoji?: string;
  color?: string;
}

/**
 * Renames a group and sets its icon and colour, carrying its tiles and the
 * compartments showing it. Answers "taken" when the new name is another
 * group's or a reserved name, and changes nothing then.
 */
export function withGroupRenamed(doc: DataDocument, old: string, edit: GroupEdit): DataDocument | "taken" {
  const name = edit.name.trim();
  if (name === "") return doc;
  if (name !== old && isGroupNameTaken(doc, name)) return "taken";
  const meta = { ...metaOf(doc) };
  delete meta[old];
  const entry: GroupMeta = {};
  if (edit.emoji !== undefined && edit.emoji !== "") entry.emoji = edit.emoji;
  if (edit.color !== undefined && edit.color !== "") entry.color = edit.color;
  meta[name] = entry;
  return {
    ...doc,
    groupMeta: meta,
    groups: groupsOf(doc).map((g) => (g === old ? name : g)),
    tiles: doc.tiles.map((t) => (isPlainObject(t) && t.group === old ? { ...t, group: name } : t)),
    layouts: mapPanels(doc, (p) =>
      p.source === old ? { ...p, source: name, title: p.title === old ? name : p.title } : p,
    ),
  };
}

/** Deletes a group: its tiles and compartments go to the first remaining group (or "Général"). */
export function withGroupDeleted(doc: DataDocument, name: string): DataDocument {
  const remaining = groupsOf(doc).filter((g) => g !== name);
  const receiver = remaining[0] ?? DEFAULT_GROUP;
  const meta = { ...metaOf(doc) };
  delete meta[name];
  return {
    ...doc,
    groups: remaining.length > 0 ? remaining : [DEFAULT_GROUP],
    groupMeta: meta,
    tiles: doc.tiles.map((t) => (isPlainObject(t) && t.group === name ? { ...t, group: receiver } : t)),
    // A compartment that owned the deleted group only shows the receiving
    // group now: it does not own it, so deleting it later never offers to
    // delete the receiving group's tiles.
    layouts: mapPanels(doc, (p) => {
      if (p.source !== name) return p;
      return p.own === true ? { ...p, source: receiver, own: false } : { ...p, source: receiver };
    }),
  };
}

export interface TileDrop {
  /** The dragged tile. */
  id: string;
  /** The group under the pointer (a sidebar entry or a tiles compartment), if any. */
  group: string | null;
  /** The tile under the pointer, if any. */
  over: string | null;
  /** Ctrl was held at the release. */
  copy: boolean;
}

/** The end of a tile drag: move or copy to another group, else reorder before or after the tile under it. */
export function withTileDropped(doc: DataDocument, drop: TileDrop, makeId: () => string = newId): DataDocument {
  const tiles = Array.isArray(doc.tiles) ? doc.tiles : [];
  const from = tiles.findIndex((t) => isPlainObject(t) && t.id === drop.id);
  if (from < 0) return doc;
  const tile = tiles[from];
  if (drop.group !== null && groupsOf(doc).includes(drop.group) && drop.group !== tile.group) {
    const group = drop.group;
    if (!drop.copy) return withTilePatched(doc, tile.id, { group });
    if (tiles.some((t) => isPlainObject(t) && t.group === group && t.target === tile.target)) return doc;
    return { ...doc, tiles: [...tiles, { ...tile, id: makeId(), group }] };
  }
  if (drop.over === null || drop.over === drop.id) return doc;
  const to = tiles.findIndex((t) => isPlainObject(t) && t.id === drop.over);
  if (to < 0) return doc;
  const rest = tiles.filter((_, i) => i !== from);
  const at = rest.indexOf(tiles[to]);
  rest.splice(from < to ? at + 1 : at, 0, tile);
  return { ...doc, tiles: rest };
}

/** A routine of the selected tiles; the document unchanged when the name is blank or nothing is selected. */
export function withRoutineSaved(
  doc: DataDocument,
  name: string,
  selection: readonly string[],
  makeId: () => string = newId,
): DataDocument {
  const trimmed = name.trim();
  if (trimmed === "" || selection.length === 0) return doc;
  return { ...doc, workspaces: [...routinesOf(doc), { id: makeId(), name: trimmed, tiles: [...selection] }] };
}

export function withRoutineRemoved(doc: DataDocument, id: string): DataDocument {
  return { ...doc, workspaces: routinesOf(doc).filter((r) => r.id !== id) };
}

/**
 * The launch plan of a routine: each existing tile at its slot's time.
 * Ids without a tile launch nothing but keep their slot.
 */
export function routinePlan(doc: DataDocument, routine: Routine): { tile: Tile; delayMs: number }[] {
  const byId = new Map(tilesOf(doc).map((t) => [t.id, t]));
  const ids = Array.isArray(routine.tiles) ? routine.tiles : [];
  const plan: { tile: Tile; delayMs: number }[] = [];
  ids.forEach((id, n) => {
    const tile = byId.get(id);
    if (tile !== undefined) plan.push({ tile, delayMs: n * routineStaggerMs });
  });
  return plan;
}

/** The tiles still to inspect: those without a kind, not sent yet. */
export function tilesToInspect(tiles: readonly Tile[], sent: ReadonlySet<string>): Tile[] {
  return tiles.filter((t) => (t.kind === undefined || t.kind === null) && !sent.has(t.id) && typeof t.target === "string");
}
