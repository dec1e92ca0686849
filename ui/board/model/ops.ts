// The operations on a layout's compartments, as pure functions of its panels
// array. Each returns the same array when it changes nothing, so a click that
// moves nothing leaves the document (and the undo history) alone.

import { newId } from "../../core/ids";
import type { Panel } from "../../core/types";
import { COLUMNS, type Cell } from "./geometry";
import { groupInArrayOrder, normalizeTabs } from "./tabs";

/** The fields every member of a tab group shares. */
export const SHARED_FIELDS = ["x", "y", "w", "h", "collapsed", "autoRoll"] as const;

function sameValue(a: unknown, b: unknown): boolean {
  return a === b || (a !== null && b !== null && typeof a === "object" && typeof b === "object" && JSON.stringify(a) === JSON.stringify(b));
}

/**
 * `p` with `patch` merged in, or `p` itself when the patch changes nothing.
 * A key the patch sets to undefined leaves the record, so an editor that
 * clears a field (back to its default) removes it instead of storing a hole.
 */
export function merged<T extends Record<string, unknown>>(p: T, patch: Partial<T>): T {
  let out: Record<string, unknown> | null = null;
  for (const [k, v] of Object.entries(patch)) {
    if (v === undefined) {
      if (!Object.hasOwn(p, k)) continue;
      out ??= { ...p };
      delete out[k];
    } else if (!Object.hasOwn(p, k) || !sameValue(p[k], v)) {
      out ??= { ...p };
      // Defined, not assigned: a "__proto__" key from outside data stays a plain key.
      Object.defineProperty(out, k, { value: v, enumerable: true, writable: true, configurable: true });
    }
  }
  return (out ?? p) as T;
}

function tabOf(p: Panel): string | undefined {
  return typeof p.tab === "string" && p.tab !== "" ? p.tab : undefined;
}

/** Merges a patch into one panel; the group's members follow its shared fields. */
export function patchPanel(panels: Panel[], id: string, patch: Partial<Panel>): Panel[] {
  const target = panels.find((p) => p.id === id);
  if (!target) return panels;
  const tab = tabOf(target);
  const shared: Partial<Panel> = {};
  for (const k of SHARED_FIELDS) if (Object.hasOwn(patch, k)) shared[k] = patch[k] as never;
  const follow = tab !== undefined && Object.keys(shared).length > 0;
  let changed = false;
  const out = panels.map((p) => {
    let next = p;
    if (p.id === id) next = merged(p, patch);
    else if (follow && tabOf(p) === tab) next = merged(p, shared);
    if (next !== p) changed = true;
    return next;
  });
  return changed ? out : panels;
}

/** Shows that member of its group. */
export function showTab(panels: Panel[], id: string): Panel[] {
  const target = panels.find((p) => p.id === id);
  const tab = target && tabOf(target);
  if (tab === undefined) return panels;
  let changed = false;
  const out = panels.map((p) => {
    if (tabOf(p) !== tab) return p;
    const on = p.id === id;
    if (p.tabOn === on) return p;
    changed = true;
    return { ...p, tabOn: on };
  });
  return changed ? out : panels;
}

function idxOf(p: Panel): number {
  return typeof p.tabIdx === "number" && Number.isFinite(p.tabIdx) ? p.tabIdx : 0;
}

/** Puts the dragged panel's group into the target's group, shown at the target's place. */
export function mergePanels(panels: Panel[], draggedId: string, targetId: string, makeId: () => string = newId): Panel[] {
  const dragged = panels.find((p) => p.id === draggedId);
  const target = panels.find((p) => p.id === targetId);
  if (!dragged || !target || dragged === target) return panels;
  const targetTab = tabOf(target);
  if (targetTab !== undefined && tabOf(dragged) === targetTab) return panels;
  const group = targetTab ?? makeId();
  const moving = groupInArrayOrder(panels, dragged);
  const movingIds = new Set(moving.map((p) => p.id));
  const firstIdx =
    targetTab !== undefined ? 1 + Math.max(...panels.filter((p) => tabOf(p) === targetTab).map(idxOf)) : 1;
  const shared: Partial<Panel> = {};
  for (const k of SHARED_FIELDS) if (target[k] !== undefined) shared[k] = target[k] as never;
  return panels.map((p) => {
    if (p.id === target.id) return { ...p, tab: group, tabIdx: idxOf(p), tabOn: false };
    if (targetTab !== undefined && tabOf(p) === targetTab) return { ...p, tabOn: false };
    if (movingIds.has(p.id)) {
      const k = moving.findIndex((m) => m.id === p.id);
      const next: Panel = { ...p, ...shared, tab: group, tabIdx: firstIdx + k, tabOn: p.id === draggedId };
      for (const f of ["collapsed", "autoRoll"] as const) if (target[f] === undefined) delete next[f];
      return next;
    }
    return p;
  });
}

/** Takes a panel out of its group, two cells right and down. */
export function detachTab(panels: Panel[], id: string): Panel[] {
  const target = panels.find((p) => p.id === id);
  if (!target || tabOf(target) === undefined) return panels;
  return panels.map((p) => {
    if (p.id !== id) return p;
    const { tab: _t, tabOn: _o, tabIdx: _i, ...rest } = p;
    const w = typeof p.w === "number" ? p.w : 0;
    return { ...rest, x: Math.max(0, Math.min(p.x + 2, COLUMNS - w)), y: p.y + 2 } as Panel;
  });
}

function moveGroup(panels: Panel[], id: string, toEnd: boolean): Panel[] {
  const target = panels.find((p) => p.id === id);
  if (!target) return panels;
  const group = new Set(groupInArrayOrder(panels, target).map((p) => p.id));
  const inGroup = panels.filter((p) => group.has(p.id));
  const rest = panels.filter((p) => !group.has(p.id));
  const out = toEnd ? [...rest, ...inGroup] : [...inGroup, ...rest];
  return out.every((p, i) => p === panels[i]) ? panels : out;
}

/** Moves the panel's group to the end of the array: drawn in front. */
export function bringToFront(panels: Panel[], id: string): Panel[] {
  return moveGroup(panels, id, true);
}

/** Moves the panel's group to the start of the array: drawn behind. */
export function sendToBack(panels: Panel[], id: string): Panel[] {
  return moveGroup(panels, id, false);
}

/**
 * The panels of a group leaving `from` for `to`: they go to the front of
 * `to`, at `cell` when one is given. A tab id already used in `to` is
 * replaced by a fresh one so the arriving group never merges with a group
 * that happens to carry the same id there.
 */
export function movePanels(
  from: Panel[],
  to: Panel[],
  id: string,
  cell?: Cell,
  makeId: () => string = newId,
): { from: Panel[]; to: Panel[] } | null {
  const target = from.find((p) => p.id === id);
  if (!target) return null;
  const moving = groupInArrayOrder(from, target);
  const ids = new Set(moving.map((p) => p.id));
  const tab = tabOf(target);
  const collides = tab !== undefined && to.some((p) => tabOf(p) === tab);
  const freshTab = collides ? makeId() : tab;
  const arriving = moving.map((p) => {
    const next: Panel = { ...p };
    if (cell) {
      next.x = cell.x;
      next.y = cell.y;
    }
    if (collides) next.tab = freshTab;
    return next;
  });
  return {
    from: normalizeTabs(from.filter((p) => !ids.has(p.id))),
    to: normalizeTabs([...to, ...arriving]),
  };
}

/** The board a new layout starts with: a clock, the favourites, one compartment per group. */
export function defaultBoard(groups: readonly string[], makeId: () => string = newId): Panel[] {
  const panels: Panel[] = [
    { id: makeId(), title: "", kind: "clock", source: "", x: 0, y: 0, w: 6, h: 4 },
    { id: makeId(), title: "★ Favoris", kind: "tiles", source: "★ Favoris", x: 6, y: 0, w: 18, h: 4 },
  ];
  groups.forEach((g, i) => {
    panels.push({ id: makeId(), title: g, kind: "tiles", source: g, x: (i % 2) * 12, y: 4 + Math.floor(i / 2) * 8, w: 12, h: 8 });
  });
  return panels;
}
