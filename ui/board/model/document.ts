// The board's operations on the whole document: each acts on the layout
// this window shows and leaves every other layout as it is.

import type { ScreenInfo } from "../../core/commands";
import { shownLayout } from "../../core/frame/logic";
import { isPlainObject } from "../../core/json";
import type { DataDocument, Layout, Panel, ScreenKey, Tile } from "../../core/types";
import type { Cell } from "./geometry";
import { defaultBoard, movePanels } from "./ops";
import { normalizeTabs } from "./tabs";

/** The compartments of a layout: the well-formed entries of its `panels`. */
export function panelsOf(layout: Layout | undefined): Panel[] {
  const list: unknown = layout?.panels;
  if (!Array.isArray(list)) return [];
  return list.every(isPanel) ? (list as Panel[]) : list.filter(isPanel);
}

function isPanel(p: unknown): p is Panel {
  return isPlainObject(p) && typeof p.id === "string";
}

function groupsOf(doc: DataDocument): string[] {
  return Array.isArray(doc.groups) ? doc.groups.filter((g): g is string => typeof g === "string") : [];
}

function withLayoutPanels(doc: DataDocument, id: string, panels: Panel[]): DataDocument {
  return { ...doc, layouts: doc.layouts.map((l) => (isPlainObject(l) && l.id === id ? { ...l, panels } : l)) };
}

/** The shown layout's panels become `normalizeTabs` of `fn`'s result; the same document when nothing changed. */
export function withPanelsUpdated(doc: DataDocument, screenKey: ScreenKey, fn: (panels: Panel[]) => Panel[]): DataDocument {
  const layout = shownLayout(doc, screenKey);
  if (!layout) return doc;
  const before = panelsOf(layout);
  const next = normalizeTabs(fn(before));
  if (next === before && before === layout.panels) return doc;
  return withLayoutPanels(doc, layout.id, next);
}

/** Gives one layout exactly these panels (undo and redo); the same document when it is gone. */
export function withLayoutPanelsSet(doc: DataDocument, layoutId: string, panels: Panel[]): DataDocument {
  if (!doc.layouts.some((l) => isPlainObject(l) && l.id === layoutId)) return doc;
  return withLayoutPanels(doc, layoutId, panels);
}

/** A layout's panels, or null when there is no such layout. */
export function layoutPanels(doc: DataDocument, layoutId: string): Panel[] | null {
  const l = doc.layouts.find((x) => isPlainObject(x) && x.id === layoutId);
  return l ? panelsOf(l) : null;
}

/** Moves a panel's group into the layout another screen shows, at `cell` when given. */
export function withPanelMovedToScreen(
  doc: DataDocument,
  screenKey: ScreenKey,
  id: string,
  toScreen: ScreenKey,
  cell?: Cell,
): DataDocument {
  const current = shownLayout(doc, screenKey);
  const destId = isPlainObject(doc.screenLayout) ? doc.screenLayout[toScreen] : undefined;
  if (!current || typeof destId !== "string" || destId === current.id) return doc;
  const dest = doc.layouts.find((l) => isPlainObject(l) && l.id === destId);
  if (!dest) return doc;
  const moved = movePanels(panelsOf(current), panelsOf(dest), id, cell);
  if (!moved) return doc;
  return withLayoutPanels(withLayoutPanels(doc, current.id, moved.from), dest.id, moved.to);
}

/** Switches between the simple page and the board; an empty shown layout gets the default board. */
export function withBoardToggled(doc: DataDocument, screenKey: ScreenKey): DataDocument {
  const next: DataDocument = { ...doc, boardOn: doc.boardOn !== true };
  const layout = shownLayout(doc, screenKey);
  if (!layout || panelsOf(layout).length > 0) return next;
  return withLayoutPanels(next, layout.id, defaultBoard(groupsOf(doc)));
}

/** The default board for this document's groups. */
export function defaultBoardOf(doc: DataDocument): Panel[] {
  return defaultBoard(groupsOf(doc));
}

/**
 * The screens a compartment may be sent to: in per-screen mode, every
 * listed screen other than this one that is the main window's screen or one
 * of the extra screens; none otherwise.
 */
export function moveTargetsFor(
  doc: DataDocument,
  screens: readonly ScreenInfo[],
  ownKey: ScreenKey,
): { key: ScreenKey; name: string }[] {
  const extra = Array.isArray(doc.extra) ? doc.extra.filter((k): k is string => typeof k === "string") : [];
  const perScreen = doc.desktopMode === true && extra.length > 0;
  if (!perScreen) return [];
  const main = typeof doc.screen === "string" && doc.screen !== "" ? doc.screen : screens.find((s) => s.primary)?.key;
  return screens
    .filter((s) => s.key !== ownKey && (s.key === main || extra.includes(s.key)))
    .map((s) => ({ key: s.key, name: s.name }));
}

/**
 * What a compartment's header shows after its title: for a tiles compartment,
 * how many tiles its body shows (`tilesFor` reads a source's tiles, see
 * `tilesBySource`).
 */
export function badgeFor(panel: Panel, tilesFor: (source: string) => readonly Tile[]): string | number | undefined {
  if (panel.kind === "tiles") return tilesFor(typeof panel.source === "string" ? panel.source : "").length;
  if (panel.kind === "zone") {
    const names = Array.isArray(panel.zmem) ? panel.zmem.length : 0;
    return names > 0 ? names : "vide";
  }
  return undefined;
}
