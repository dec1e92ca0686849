// The entries of the three board menus (a tile, a compartment, the page
// background), as pure functions of what was clicked, the document, the
// window's state and the operations on offer. An entry whose operation is not
// on offer is drawn disabled, never as an entry that does nothing.

import {
  ArrowRightLeft,
  ChevronDown,
  Copy,
  ExternalLink,
  EyeOff,
  FolderOpen,
  Layers,
  LayoutDashboard,
  LayoutGrid,
  LayoutTemplate,
  Link,
  Lock,
  LockOpen,
  Menu,
  Monitor,
  Palette,
  PanelLeft,
  PanelTop,
  Pencil,
  Plus,
  Redo2,
  SendToBack,
  Star,
  Trash,
  Undo2,
  Unlink,
  WandSparkles,
} from "lucide-react";
import { writeClipboard } from "../../core/clipboard";
import { command, errorText, quietly } from "../../core/commands";
import { defaultHotkey } from "../../core/data";
import { notice } from "../../core/dialogs";
import { ALL_GROUP, FAVORITES_GROUP, isPerScreenMode, shownLayout } from "../../core/frame/logic";
import type { FrameState } from "../../core/frame/useFrame";
import { isPlainObject } from "../../core/json";
import type { RootApi } from "../../core/root";
import type { DataDocument, Layout, Panel, Tile } from "../../core/types";
import { accentSwatches } from "../../styles/palettes";
import { moveTargetsFor } from "../model/document";
import { panelLabel } from "../kinds";
import type { BoardApi } from "../panels/useBoard";
import { panelSource } from "../tiles/logic";
import type { TilesApi } from "../tiles/useTiles";
import { SEPARATOR, type MenuAction, type MenuEntry } from "./model";

/** The operations of the pieces around the menus; an absent one draws its entry disabled. */
export interface MenuActions {
  editTile?: (tile: Tile) => void;
  editPanel?: (panel: Panel) => void;
  newPanel?: () => void;
  addToPanel?: (panel: Panel) => void;
  deletePanel?: (id: string) => void;
  openTemplates?: () => void;
  chooseLayout?: (id: string) => void;
  addLayout?: (copy: boolean) => void;
  openDeleteLayouts?: () => void;
  arrangeZone?: (panel: Panel) => Promise<void>;
  hideBoard?: () => void;
}

/** What the menus read and call. */
export interface MenuDeps {
  root: Pick<RootApi, "data" | "setData" | "openSettings">;
  frame: Pick<
    FrameState,
    | "screenKey"
    | "transparent"
    | "topOnDemand"
    | "sidebarHidden"
    | "toggleTopBar"
    | "toggleSidebar"
    | "toggleVeil"
    | "toggleDesktopMode"
  >;
  tiles: Pick<TilesApi, "launchTile" | "patchTile" | "removeTile" | "promptNewLink" | "editTile">;
  board: Pick<
    BoardApi,
    | "panels"
    | "screens"
    | "editing"
    | "setEditing"
    | "patchPanel"
    | "sendToBack"
    | "detachTab"
    | "mergePanels"
    | "movePanelToScreen"
    | "toggleBoard"
    | "undoPanels"
    | "redoPanels"
    | "canUndo"
    | "canRedo"
  >;
  actions: MenuActions;
}

export const MAX_MERGE_TARGETS = 8;

/** An action that runs `run` with `arg` when it is on offer, and is disabled otherwise. */
function offered<A>(entry: Omit<MenuAction, "onClick">, run: ((arg: A) => unknown) | undefined, arg: A): MenuAction {
  if (run === undefined) return { ...entry, onClick: () => {}, disabled: true };
  return { ...entry, onClick: () => void run(arg) };
}

/**
 * The folder that holds a tile's target: none for a web address, and none
 * when cutting the last "/" or "\" and what follows leaves nothing, or
 * leaves the target as it was (no separator at all).
 */
export function containingFolder(target: string): string | null {
  if (/^https?:\/\//i.test(target)) return null;
  const cut = Math.max(target.lastIndexOf("/"), target.lastIndexOf("\\"));
  if (cut < 0) return null;
  const folder = target.slice(0, cut);
  return folder !== "" && folder !== target ? folder : null;
}

export function tileMenu(tile: Tile, { tiles, actions }: MenuDeps): MenuEntry[] {
  const target = typeof tile.target === "string" ? tile.target : "";
  const folder = containingFolder(target);
  const entries: MenuEntry[] = [
    { label: "Ouvrir", icon: ExternalLink, onClick: () => void tiles.launchTile(tile) },
    {
      label: tile.fav === true ? "Retirer des favoris" : "Ajouter aux favoris",
      icon: Star,
      onClick: () => tiles.patchTile(tile.id, { fav: tile.fav !== true }),
    },
    offered({ label: "Modifier…", icon: Pencil }, actions.editTile ?? tiles.editTile, tile),
  ];
  if (folder !== null) {
    entries.push({
      label: "Ouvrir le dossier contenant",
      icon: FolderOpen,
      onClick: () => quietly(command("launch", { target: folder })),
    });
  }
  entries.push(
    { label: "Copier le chemin", icon: Copy, onClick: () => writeClipboard(target) },
    SEPARATOR,
    { label: "Supprimer", icon: Trash, danger: true, onClick: () => tiles.removeTile(tile.id) },
  );
  return entries;
}

function isHiddenTab(p: Panel): boolean {
  return typeof p.tab === "string" && p.tab !== "" && p.tabOn !== true;
}

function sameGroup(a: Panel, b: Panel): boolean {
  return a.id === b.id || (typeof a.tab === "string" && a.tab !== "" && a.tab === b.tab);
}

/** The compartments `panel` may be merged into: shown ones outside its group, in array order, eight at most. */
export function mergeTargets(panel: Panel, panels: readonly Panel[]): Panel[] {
  return panels.filter((p) => !isHiddenTab(p) && !sameGroup(panel, p)).slice(0, MAX_MERGE_TARGETS);
}

/** A tiles compartment that owns its group or shows a real group (not "Tout" nor "★ Favoris"). */
function takesNewTiles(panel: Panel): boolean {
  if (panel.kind !== "tiles") return false;
  if (panel.own === true) return true;
  const source = panelSource(panel);
  return source !== "" && source !== ALL_GROUP && source !== FAVORITES_GROUP;
}

/** "Bandeau du haut" / "Barre du haut": a transparent page shows it on demand, another unless `hideTop`. */
function topBarShown(data: DataDocument, frame: MenuDeps["frame"]): boolean {
  return frame.transparent ? frame.topOnDemand : data.hideTop !== true;
}

export function panelMenu(panel: Panel, deps: MenuDeps): MenuEntry[] {
  const { root, frame, board, actions } = deps;
  const { data } = root;
  const zone = panel.kind === "zone";
  const entries: MenuEntry[] = [
    offered({ label: "Modifier le compartiment…", icon: Pencil }, actions.editPanel, panel),
    {
      label: panel.collapsed === true ? "Dérouler" : "Réduire à son titre",
      icon: ChevronDown,
      onClick: () => board.patchPanel(panel.id, { collapsed: panel.collapsed !== true }),
    },
  ];
  if (takesNewTiles(panel)) entries.push(offered({ label: "Ajouter une tuile…", icon: Plus }, actions.addToPanel, panel));
  entries.push(
    {
      label: "Couleur",
      swatches: accentSwatches,
      current: typeof panel.color === "string" ? panel.color : undefined,
      onPick: (color?: string) => board.patchPanel(panel.id, { color }),
    },
    SEPARATOR,
    { label: "Envoyer derrière les autres", icon: SendToBack, onClick: () => board.sendToBack(panel.id) },
    {
      label: panel.locked === true ? "Déverrouiller" : "Verrouiller",
      icon: panel.locked === true ? LockOpen : Lock,
      onClick: () => board.patchPanel(panel.id, { locked: panel.locked !== true }),
    },
  );
  if (typeof panel.tab === "string" && panel.tab !== "") {
    entries.push({ label: "Sortir cet onglet du groupe", icon: Unlink, onClick: () => board.detachTab(panel.id) });
  }
  const merges = mergeTargets(panel, board.panels);
  if (merges.length > 0) {
    entries.push(SEPARATOR);
    for (const other of merges) {
      entries.push({
        label: "Fusionner dans « " + panelLabel(other) + " »",
        icon: Layers,
        onClick: () => board.mergePanels(panel.id, other.id),
      });
    }
  }
  if (zone) {
    const arrange = actions.arrangeZone;
    entries.push(
      offered(
        { label: "Ranger les icônes de cette zone", icon: WandSparkles },
        arrange && ((p: Panel) => arrange(p).catch((error: unknown) => notice(errorText(error)))),
        panel,
      ),
    );
  }
  for (const screen of moveTargetsFor(data, board.screens, frame.screenKey)) {
    entries.push({
      label: "Envoyer vers " + screen.name,
      icon: ArrowRightLeft,
      onClick: () => board.movePanelToScreen(panel.id, screen.key),
    });
  }
  entries.push(
    SEPARATOR,
    offered({ label: "+  Nouveau compartiment…", icon: Plus }, actions.newPanel, undefined),
    {
      label: "Bandeau du haut",
      icon: PanelTop,
      checked: topBarShown(data, frame),
      hint: "Ctrl+J",
      accel: "CmdOrCtrl+J",
      onClick: frame.toggleTopBar,
    },
    {
      label: "Transparent sur cet écran",
      icon: Monitor,
      checked: frame.transparent,
      onClick: frame.toggleVeil,
    },
    { label: "Personnaliser…", icon: Palette, onClick: () => (zone ? root.openSettings("zones") : root.openSettings()) },
    SEPARATOR,
    {
      ...offered({ label: "Supprimer le compartiment", icon: Trash, danger: true }, actions.deletePanel, panel.id),
      ...(panel.locked === true || data.lockAll === true ? { disabled: true } : {}),
    },
  );
  return entries;
}

/** The show / hide hotkey as the menu writes it: "Maj" for the first "Shift", "Espace" for the first "Space". */
export function hotkeyHint(hotkey: string): string {
  return hotkey.replace("Shift", "Maj").replace("Space", "Espace");
}

function layoutsSubmenu({ root, frame, board, actions }: MenuDeps): MenuEntry {
  const { data } = root;
  const layouts = (Array.isArray(data.layouts) ? data.layouts : []).filter(isPlainObject) as Layout[];
  const current = shownLayout(data, frame.screenKey);
  const screenName = board.screens.find((s) => s.key === frame.screenKey)?.name || "cet écran";
  const layoutName = typeof current?.name === "string" ? current.name : "";
  const label = isPerScreenMode(data)
    ? "Dispositions de " + screenName + " : " + layoutName
    : "Dispositions : " + layoutName;
  const submenu: MenuEntry[] = [
    { label: "Disposition de " + screenName, onClick: () => {}, disabled: true },
    ...layouts.map((l) =>
      offered(
        {
          label: typeof l.name === "string" ? l.name : "",
          icon: LayoutDashboard,
          checked: current !== undefined && l.id === current.id,
        },
        actions.chooseLayout,
        l.id,
      ),
    ),
    SEPARATOR,
    offered({ label: "Nouvelle disposition vide…", icon: Plus }, actions.addLayout, false),
    offered({ label: "Copier cette disposition (écran indépendant)…", icon: Copy }, actions.addLayout, true),
  ];
  if (layouts.length >= 2) {
    submenu.push(offered({ label: "Supprimer des dispositions…", icon: Trash }, actions.openDeleteLayouts, undefined));
  }
  return { label, icon: LayoutDashboard, submenu };
}

export function backgroundMenu(deps: MenuDeps): MenuEntry[] {
  const { root, frame, tiles, board, actions } = deps;
  const { data, setData } = root;
  const boardOn = data.boardOn === true;
  const entries: MenuEntry[] = [];
  if (boardOn) {
    entries.push(
      offered({ label: "+  Nouveau compartiment…", icon: Plus }, actions.newPanel, undefined),
      offered({ label: "Appliquer un modèle…", icon: LayoutTemplate }, actions.openTemplates, undefined),
      layoutsSubmenu(deps),
      SEPARATOR,
      {
        label: board.editing ? "Terminer l'organisation" : "Organiser les compartiments",
        icon: Pencil,
        onClick: () => board.setEditing(!board.editing),
      },
      {
        label: "Verrouiller la disposition",
        icon: Lock,
        checked: data.lockAll === true,
        onClick: () => setData((doc) => ({ ...doc, lockAll: doc.lockAll !== true })),
      },
      {
        label: "Annuler",
        icon: Undo2,
        hint: "Ctrl+Z",
        accel: "CmdOrCtrl+Z",
        disabled: !board.canUndo(),
        onClick: board.undoPanels,
      },
      {
        label: "Rétablir",
        icon: Redo2,
        hint: "Ctrl+Y",
        accel: "CmdOrCtrl+Y",
        disabled: !board.canRedo(),
        onClick: board.redoPanels,
      },
    );
  } else {
    entries.push(
      { label: "Nouveau lien…", icon: Link, onClick: tiles.promptNewLink },
      { label: "Passer en compartiments", icon: LayoutDashboard, onClick: board.toggleBoard },
    );
  }

  const display: MenuEntry[] = [];
  if (boardOn) display.push({ label: "Page simple (sans compartiments)", icon: LayoutGrid, onClick: board.toggleBoard });
  display.push(
    {
      label: "Barre latérale",
      icon: PanelLeft,
      checked: !frame.sidebarHidden,
      hint: "Ctrl+B",
      accel: "CmdOrCtrl+B",
      onClick: frame.toggleSidebar,
    },
    {
      label: "Barre du haut",
      icon: PanelTop,
      checked: topBarShown(data, frame),
      hint: "Ctrl+J",
      accel: "CmdOrCtrl+J",
      onClick: frame.toggleTopBar,
    },
    {
      label: "Petit bouton d'angle",
      icon: Menu,
      checked: data.hideCorner !== true,
      onClick: () => setData((doc) => ({ ...doc, hideCorner: doc.hideCorner !== true })),
    },
  );

  const hotkey = typeof data.hotkey === "string" && data.hotkey !== "" ? data.hotkey : defaultHotkey;
  const hideBoard = actions.hideBoard ?? (() => quietly(command("hide_nusk")));
  entries.push(
    SEPARATOR,
    { label: "Affichage", icon: PanelLeft, submenu: display },
    { label: "Mode bureau", icon: Monitor, checked: data.desktopMode === true, onClick: frame.toggleDesktopMode },
    { label: "Transparent sur cet écran", icon: Monitor, checked: frame.transparent, onClick: frame.toggleVeil },
    {
      label: "Voir le vrai bureau (masque Ombrelune)",
      icon: EyeOff,
      hint: hotkeyHint(hotkey),
      accel: hotkey,
      onClick: hideBoard,
    },
    SEPARATOR,
    { label: "Personnaliser…", icon: Palette, onClick: () => root.openSettings() },
  );
  return entries;
}
