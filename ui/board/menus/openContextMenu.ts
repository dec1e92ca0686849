// The right click of a board window: what lies under the pointer decides
// the menu (a tile, a compartment or one of its tabs, else the background);
// the menu is shown natively, or by the page when the shell cannot.

import type { MouseEvent as ReactMouseEvent } from "react";
import type { MenuPoint } from "../../core/frame/slots";
import type { Panel, Tile } from "../../core/types";
import { backgroundMenu, panelMenu, tileMenu, type MenuDeps } from "./items";
import { flattenMenu, type MenuEntry } from "./model";
import { NativeMenuBridge } from "./nativeBridge";

/** Where the web view's own menu stays: fields, editable text and the page's own menu. */
const KEEPS_OWN_MENU = "input, textarea, select, [contenteditable]:not([contenteditable='false']), .ctxmenu";
/** Where no menu opens at all. */
const NO_MENU = ".overlay, .dialog, .modal";

export type MenuTarget =
  | { kind: "own" }
  | { kind: "none" }
  | { kind: "tile"; tile: Tile }
  | { kind: "panel"; panel: Panel }
  | { kind: "background" };

function elementOf(target: EventTarget | null): Element | null {
  if (target instanceof Element) return target;
  if (target instanceof Node) return target.parentElement;
  return null;
}

/** What a right click on `target` is about. */
export function menuTargetOf(target: EventTarget | null, tiles: readonly Tile[], panels: readonly Panel[]): MenuTarget {
  const el = elementOf(target);
  if (el === null) return { kind: "background" };
  if (el.closest(KEEPS_OWN_MENU) !== null || (el instanceof HTMLElement && el.isContentEditable)) return { kind: "own" };
  if (el.closest(NO_MENU) !== null) return { kind: "none" };

  const tileId = el.closest("[data-tile]")?.getAttribute("data-tile");
  const tile = tileId == null ? undefined : tiles.find((t) => t.id === tileId);
  if (tile) return { kind: "tile", tile };

  // A tab stands for its own compartment, shown or not; a zone's wallpaper
  // layer carries its zone's id like the compartment itself.
  const tab = el.closest("[data-tabof]");
  const panelId = tab !== null ? tab.getAttribute("data-tabof") : el.closest("[data-panel]")?.getAttribute("data-panel");
  const panel = panelId == null ? undefined : panels.find((p) => p.id === panelId);
  if (panel) return { kind: "panel", panel };
  return { kind: "background" };
}

/** The entries of the menu for `target`; null when no menu of ours opens. */
export function entriesFor(target: MenuTarget, deps: MenuDeps): MenuEntry[] | null {
  switch (target.kind) {
    case "tile":
      return tileMenu(target.tile, deps);
    case "panel":
      return panelMenu(target.panel, deps);
    case "background":
      return backgroundMenu(deps);
    default:
      return null;
  }
}

export interface BuiltInMenu {
  x: number;
  y: number;
  items: MenuEntry[];
}

/**
 * The context-menu handler of a board window. `showBuiltIn` draws the page's
 * own menu; it is called only when the native menu could not be shown.
 * Resolves once the menu has been dealt with (tests wait for it).
 */
export function openContextMenu(
  event: ReactMouseEvent<HTMLElement> | MouseEvent,
  deps: MenuDeps,
  showBuiltIn: (menu: BuiltInMenu) => void,
): Promise<void> {
  const tiles = Array.isArray(deps.root.data.tiles) ? deps.root.data.tiles : [];
  const target = menuTargetOf(event.target, tiles, deps.board.panels);
  if (target.kind === "own") return Promise.resolve();
  event.preventDefault();
  const entries = entriesFor(target, deps);
  if (entries === null) return Promise.resolve();
  return showMenu(entries, { x: event.clientX, y: event.clientY }, showBuiltIn);
}

/**
 * Shows `entries` natively, or through `showBuiltIn` at `at` when the
 * native menu could not be shown. Resolves once the menu has been dealt with.
 */
export function showMenu(entries: readonly MenuEntry[], at: MenuPoint, showBuiltIn: (menu: BuiltInMenu) => void): Promise<void> {
  return NativeMenuBridge(entries).then((shown) => {
    if (!shown) showBuiltIn({ x: at.x, y: at.y, items: flattenMenu(entries) });
  });
}
