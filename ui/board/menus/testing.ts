// Shared fixtures of the menu tests: a document around some compartments and
// the operations of the root, the frame, the tiles and the board as spies.

import { vi } from "vitest";
import type { ScreenInfo } from "../../core/commands";
import { screenInfo } from "../../core/testing/fixtures";
import type { DataDocument, Panel, Tile } from "../../core/types";
import type { MenuActions, MenuDeps } from "./items";
import { isAction, isSeparator, isSubmenu, isSwatchRow, type MenuAction, type MenuEntry } from "./model";

export const P = (id: string, fields: Partial<Panel> = {}): Panel => ({
  id,
  title: id,
  kind: "notes",
  x: 0,
  y: 0,
  w: 4,
  h: 4,
  ...fields,
});

export const T = (id: string, fields: Partial<Tile> = {}): Tile => ({
  id,
  name: id,
  target: "C:\\Outils\\" + id + ".exe",
  group: "Général",
  ...fields,
});

export const screen = (key: string, name: string, primary = false): ScreenInfo => screenInfo({ key, device: name, name, primary });

export interface Fixture {
  doc?: Partial<DataDocument>;
  panels?: Panel[];
  tiles?: Tile[];
  frame?: Partial<MenuDeps["frame"]>;
  board?: Partial<MenuDeps["board"]>;
  tileOps?: Partial<MenuDeps["tiles"]>;
  actions?: MenuActions;
}

export function makeDeps({ doc = {}, panels = [], tiles = [], frame = {}, board = {}, tileOps = {}, actions = {} }: Fixture = {}) {
  const data = {
    v: 2,
    iconVer: 2,
    groups: ["Général"],
    tiles,
    workspaces: [],
    layouts: [{ id: "L1", name: "Principale", panels }],
    activeLayout: "L1",
    boardOn: true,
    ...doc,
  } as DataDocument;
  const deps = {
    root: { data, setData: vi.fn(), openSettings: vi.fn() },
    frame: {
      screenKey: "0,0",
      transparent: false,
      topOnDemand: false,
      sidebarHidden: false,
      toggleTopBar: vi.fn(),
      toggleSidebar: vi.fn(),
      toggleVeil: vi.fn(),
      toggleDesktopMode: vi.fn(),
      ...frame,
    },
    tiles: {
      launchTile: vi.fn(async () => {}),
      patchTile: vi.fn(),
      removeTile: vi.fn(),
      promptNewLink: vi.fn(),
      ...tileOps,
    },
    board: {
      panels,
      screens: [],
      editing: false,
      setEditing: vi.fn(),
      patchPanel: vi.fn(),
      sendToBack: vi.fn(),
      detachTab: vi.fn(),
      mergePanels: vi.fn(),
      movePanelToScreen: vi.fn(),
      toggleBoard: vi.fn(),
      undoPanels: vi.fn(),
      redoPanels: vi.fn(),
      canUndo: () => false,
      canRedo: () => false,
      ...board,
    },
    actions,
  } satisfies MenuDeps;
  return deps;
}

/** A menu as text: "—" for a separator, "[label]" for a colour row, "label > (...)" for a submenu. */
export function outline(entries: readonly MenuEntry[]): string[] {
  return entries.map((e) => {
    if (isAction(e)) return e.label;
    if (isSeparator(e)) return "—";
    if (isSwatchRow(e)) return "[" + e.label + "]";
    if (isSubmenu(e)) return e.label + " > (" + outline(e.submenu).join(" | ") + ")";
    return "?";
  });
}

/** The action labelled `label`, searched through submenus too. */
export function action(entries: readonly MenuEntry[], label: string): MenuAction {
  for (const e of entries) {
    if (isAction(e) && e.label === label) return e;
    if (isSubmenu(e)) {
      try {
        return action(e.submenu, label);
      } catch {
        // not in this submenu
      }
    }
  }
  throw new Error("no entry " + label);
}

export function has(entries: readonly MenuEntry[], label: string): boolean {
  try {
    action(entries, label);
    return true;
  } catch {
    return false;
  }
}
