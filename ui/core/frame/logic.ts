// The frame's rules as plain functions of the document: which bars are
// hidden, what the two keyboard toggles change, which screens are
// transparent, and the short labels of the compact sidebar.

import type { ScreenInfo } from "../commands";
import { defaultSettings, effectiveSettings, storedSettings } from "../settings";
import type { DataDocument, Layout, Panel } from "../types";
import { isPlainObject } from "../json";

/** The sidebar's two pseudo-groups, never stored in `groups`. */
export const ALL_GROUP = "Tout";
export const FAVORITES_GROUP = "★ Favoris";

/** The `sidebar` setting's three forms. */
export const SIDEBAR_FULL = "complete";
export const SIDEBAR_COMPACT = "compacte";
export const SIDEBAR_HIDDEN = "masquee";

/** The sidebar is hidden by its setting or by the document's own switch. */
export function isSidebarHidden(doc: DataDocument): boolean {
  return effectiveSettings(doc.settings).sidebar === SIDEBAR_HIDDEN || doc.hideSide === true;
}

/**
 * Ctrl+B: a sidebar hidden by its setting comes back by setting it to
 * "complete" (the document's own switch stays as it is); otherwise the
 * document's switch flips.
 */
export function withSidebarToggled(doc: DataDocument): DataDocument {
  if (effectiveSettings(doc.settings).sidebar === SIDEBAR_HIDDEN) {
    return {
      ...doc,
      settings: { ...defaultSettings, ...storedSettings(doc.settings), sidebar: SIDEBAR_FULL },
    };
  }
  return { ...doc, hideSide: !doc.hideSide };
}

/** Ctrl+J on an opaque page: the document's top-bar switch flips. */
export function withTopBarToggled(doc: DataDocument): DataDocument {
  return { ...doc, hideTop: !doc.hideTop };
}

/** The corner menu's "Mode bureau". */
export function withDesktopModeToggled(doc: DataDocument): DataDocument {
  return { ...doc, desktopMode: !doc.desktopMode };
}

/**
 * The transparent screens: the document's list, or, when it has none, every
 * screen ("*") for the legacy `veil` switch and none otherwise.
 */
export function transparentScreens(doc: DataDocument): string[] {
  if (Array.isArray(doc.veilScreens)) return doc.veilScreens.filter((k): k is string => typeof k === "string");
  return doc.veil === true ? ["*"] : [];
}

/** Whether the screen `key` is transparent; an empty key never is. */
export function isVeiled(screens: readonly string[], key: string): boolean {
  return key !== "" && (screens.includes("*") || screens.includes(key));
}

/**
 * This window's screen: a secondary window's `screen` parameter (none, the
 * empty text, for the settings window); for the main window the document's
 * screen, else the primary screen's key, else the empty text.
 */
export function screenKeyOfWindow(
  pageScreen: string | null,
  secondary: boolean,
  doc: DataDocument,
  screens: readonly ScreenInfo[],
): string {
  if (secondary) return pageScreen ?? "";
  if (typeof doc.screen === "string" && doc.screen !== "") return doc.screen;
  return screens.find((s) => s.primary)?.key ?? "";
}

/**
 * The page is transparent in desktop mode when its screen is one of the
 * transparent screens; a page with a "view" parameter never is. The main
 * window knows its screen only once the screen list has come: when every
 * screen is transparent it already is one, so its first frames draw no
 * board background over the desktop.
 */
export function isTransparentPage(doc: DataDocument, screenKey: string, view: string | null): boolean {
  if (doc.desktopMode !== true || view !== null) return false;
  const screens = transparentScreens(doc);
  return isVeiled(screens, screenKey) || (screenKey === "" && screens.includes("*"));
}

/**
 * "Transparent sur cet écran": every screen ("*") first becomes the list of
 * the known screens; then this window's screen leaves the list when it is in
 * it and joins it otherwise. The legacy switch goes, and a screen that turns
 * transparent turns desktop mode on.
 */
export function withVeilToggled(doc: DataDocument, screenKey: string, knownKeys: readonly string[]): DataDocument {
  let screens = transparentScreens(doc);
  if (screens.includes("*")) screens = [...knownKeys];
  const next = screens.includes(screenKey) ? screens.filter((k) => k !== screenKey) : [...screens, screenKey];
  const { veil: _legacy, ...rest } = doc;
  const result: DataDocument = { ...rest, veilScreens: next };
  if (next.includes(screenKey)) result.desktopMode = true;
  return result;
}

export type FrameShortcut = "sidebar" | "topbar";

/** Ctrl+B and Ctrl+J, without Shift or Alt, whatever the letter case. */
export function frameShortcut(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "shiftKey" | "altKey">): FrameShortcut | null {
  if (!event.ctrlKey || event.shiftKey || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === "b") return "sidebar";
  if (key === "j") return "topbar";
  return null;
}

/**
 * A group's label in the compact sidebar: its emoji when it has one, else
 * the first letter or digit of its name in capitals (leading signs and
 * blanks skipped), else the whole name.
 */
export function compactGroupLabel(name: string, emoji?: string): string {
  if (typeof emoji === "string" && emoji !== "") return emoji;
  const chars = Array.from(name);
  const first = chars.findIndex((c) => /[\p{L}\p{N}]/u.test(c));
  return first < 0 ? name : chars[first].toUpperCase();
}

/** Per-screen mode: desktop mode with extra screens, each showing a layout of its own. */
export function isPerScreenMode(doc: DataDocument): boolean {
  return doc.desktopMode === true && Array.isArray(doc.extra) && doc.extra.length > 0;
}

/**
 * The layout this screen shows: in per-screen mode (desktop mode with extra
 * screens) this screen's own entry when it names a layout; else the active
 * layout when it exists; else the first one.
 */
export function shownLayout(doc: DataDocument, screenKey: string): Layout | undefined {
  const layouts = Array.isArray(doc.layouts) ? doc.layouts.filter(isPlainObject) as Layout[] : [];
  const byId = (id: unknown) => layouts.find((l) => l.id === id);
  if (isPerScreenMode(doc) && isPlainObject(doc.screenLayout)) {
    const own = byId(doc.screenLayout[screenKey]);
    if (own) return own;
  }
  return byId(doc.activeLayout) ?? layouts[0];
}

/**
 * Shows layout `id` on screen `screenKey`: in per-screen mode that screen's
 * entry (the others kept), otherwise the active layout.
 */
export function withShownLayout(doc: DataDocument, id: string, screenKey: string): DataDocument {
  if (isPerScreenMode(doc)) {
    const own = isPlainObject(doc.screenLayout) ? (doc.screenLayout as Record<string, string>) : {};
    return { ...doc, screenLayout: { ...own, [screenKey]: id } };
  }
  return { ...doc, activeLayout: id };
}

/** The compartments the sidebar lists, in stacking order; zones only on a transparent page. */
export function sidebarPanels(doc: DataDocument, screenKey: string, transparent: boolean): Panel[] {
  const panels = shownLayout(doc, screenKey)?.panels;
  if (!Array.isArray(panels)) return [];
  return panels.filter((p): p is Panel => isPlainObject(p) && (transparent || p.kind !== "zone"));
}
