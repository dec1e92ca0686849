// A group taken away with everything that belongs to it — its place in the
// group list, its icon and colour, its tiles and their places in the
// routines — kept so that it can be put back exactly and taken away again.
// The undo of a compartment's deletion uses it: the compartment comes back
// with its group and its tiles, never empty.

import { DEFAULT_GROUP } from "../../core/data";
import { isPlainObject } from "../../core/json";
import type { DataDocument, Tile } from "../../core/types";
import { groupsOf, tilesOf } from "./logic";

export interface RemovedGroup {
  group: string;
  /** The group's index in the group list. */
  groupAt: number;
  /** Whether the list was left empty, and so got the default group in its place. */
  addedDefault: boolean;
  /** The group's icon and colour, when it had any. */
  meta?: unknown;
  /** The tiles, each with its index in the tile list. */
  tiles: { tile: Tile; at: number }[];
  /** Each routine that held some of the tiles, with its tile list before. */
  routines: { id: unknown; tiles: string[] }[];
}

function routineTiles(r: unknown): string[] | null {
  return isPlainObject(r) && Array.isArray(r.tiles) ? r.tiles.filter((t): t is string => typeof t === "string") : null;
}

/** What taking `group` and the tiles `ids` away removes from `doc`. */
export function groupRemoval(doc: DataDocument, group: string, ids: ReadonlySet<string>): RemovedGroup {
  const groups = groupsOf(doc);
  const all = Array.isArray(doc.tiles) ? doc.tiles : [];
  const removed: RemovedGroup = {
    group,
    groupAt: groups.indexOf(group),
    addedDefault: groups.every((g) => g === group),
    tiles: all.flatMap((t, at) => (isPlainObject(t) && ids.has(t.id as string) ? [{ tile: t as Tile, at }] : [])),
    routines: (Array.isArray(doc.workspaces) ? doc.workspaces : []).flatMap((r) => {
      const tiles = routineTiles(r);
      return tiles !== null && tiles.some((t) => ids.has(t)) ? [{ id: (r as { id: unknown }).id, tiles }] : [];
    }),
  };
  if (isPlainObject(doc.groupMeta) && Object.hasOwn(doc.groupMeta, group)) removed.meta = doc.groupMeta[group];
  return removed;
}

/** Takes the group, its icon and colour, its tiles and their routine places away. The group list is never left empty. */
export function withGroupRemoved(doc: DataDocument, removed: RemovedGroup): DataDocument {
  const gone = new Set(removed.tiles.map((t) => t.tile.id));
  const groups = groupsOf(doc).filter((g) => g !== removed.group);
  const next: DataDocument = {
    ...doc,
    groups: groups.length > 0 ? groups : [DEFAULT_GROUP],
    tiles: (Array.isArray(doc.tiles) ? doc.tiles : []).filter((t) => !(isPlainObject(t) && gone.has(t.id as string))),
    workspaces: (Array.isArray(doc.workspaces) ? doc.workspaces : []).map((r) => {
      const tiles = routineTiles(r);
      return tiles !== null && tiles.some((t) => gone.has(t)) ? { ...r, tiles: tiles.filter((t) => !gone.has(t)) } : r;
    }),
  };
  if (isPlainObject(doc.groupMeta) && Object.hasOwn(doc.groupMeta, removed.group)) {
    const meta = { ...doc.groupMeta };
    delete meta[removed.group];
    next.groupMeta = meta;
  }
  return next;
}

/**
 * Puts back what `withGroupRemoved` took, around what changed since: a group
 * or tile that exists again is kept as it is now, tiles added since keep
 * their places, and a routine deleted since stays deleted.
 */
export function withGroupRestored(doc: DataDocument, removed: RemovedGroup): DataDocument {
  let groups = groupsOf(doc);
  if (!groups.includes(removed.group)) {
    groups = [...groups];
    groups.splice(Math.max(0, Math.min(removed.groupAt, groups.length)), 0, removed.group);
  }
  // The default group that only stood in for an empty list goes again, unless tiles use it now.
  if (removed.addedDefault && removed.group !== DEFAULT_GROUP && !tilesOf(doc).some((t) => t.group === DEFAULT_GROUP)) {
    groups = groups.filter((g) => g !== DEFAULT_GROUP);
  }
  const present = new Set(tilesOf(doc).map((t) => t.id));
  const tiles = [...(Array.isArray(doc.tiles) ? doc.tiles : [])];
  for (const { tile, at } of removed.tiles) {
    if (!present.has(tile.id)) tiles.splice(Math.min(at, tiles.length), 0, tile);
  }
  const back = new Set(removed.tiles.map((t) => t.tile.id));
  const workspaces = (Array.isArray(doc.workspaces) ? doc.workspaces : []).map((r) => {
    const before = removed.routines.find((b) => isPlainObject(r) && b.id === r.id);
    const now = routineTiles(r);
    if (before === undefined || now === null) return r;
    // The old order for the tiles it held then and holds or gets back now, then what it gained since.
    const kept = new Set(now);
    const order = before.tiles.filter((t) => kept.has(t) || back.has(t));
    const listed = new Set(order);
    return { ...r, tiles: [...order, ...now.filter((t) => !listed.has(t))] };
  });
  const next: DataDocument = { ...doc, groups, tiles, workspaces };
  if (removed.meta !== undefined && !(isPlainObject(doc.groupMeta) && Object.hasOwn(doc.groupMeta, removed.group))) {
    next.groupMeta = { ...(isPlainObject(doc.groupMeta) ? doc.groupMeta : {}), [removed.group]: removed.meta } as DataDocument["groupMeta"];
  }
  return next;
}
