// The application root of the main window, the screen windows and the
// settings window: it holds the document and is the only place that changes
// it; every feature reaches it through `useRoot`.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useAutostart } from "../core/autostart";
import { chooseImportFile, exportDocument, importDocument, type ImportSource } from "../core/backup";
import { command } from "../core/commands";
import type { LoadSource } from "../core/data";
import { useBus } from "../core/events";
import { usePage } from "../core/page";
import { FrameContext, useFrame, type FrameState } from "../core/frame/useFrame";
import { FrameSlotsContext, useFrameSlots, type FrameSlots } from "../core/frame/slots";
import { RootContext, type RootApi } from "../core/root";
import { defaultSettings, effectiveSettings, storedSettings, type Settings } from "../core/settings";
import { useDocumentStore, type StoreOptions } from "../core/store";
import type { DataDocument } from "../core/types";
// The frame before the features: their stylesheets follow the frame's in the page.
import { Frame } from "./frame/Frame";
import { TilesContext, useTiles, type TilesApi } from "../board/tiles/useTiles";
import { tileSlots } from "../board/tiles/slots";
import { BoardContext, useBoard, type BoardApi } from "../board/panels/useBoard";
import { boardSlots } from "../board/panels/BoardView";
import { EditingContext, EditingOverlays, useEditing, type EditingApi } from "../board/create";
import { useContextMenu, type MenuActions } from "../board/menus";
import { applyTheme, IconTintFilter, SettingsPagePlaceholder } from "../settings";
import { installWidgets, widgetSlots } from "./widgets";

installWidgets();

export interface AppRootProps {
  /** The loaded document: the first state, not read again. */
  initial: DataDocument;
  /**
   * Where it came from. After a failed read of the data file the main
   * window does not write the stand-in document over that file until the
   * user changes something.
   */
  loadSource?: LoadSource;
  /** Called once, after the first render has been committed. */
  onFirstRender?: () => void;
  /** How to save (tests). */
  save?: StoreOptions["save"];
}

export interface AppRootState extends RootApi {
  /** The frame's state: bars, corner, toggles, and the simple page's group and search. */
  frame: FrameState;
  /** The tiles, groups and routines, with their window state. */
  tiles: TilesApi;
  /** The compartment board: organising mode, operations, undo. */
  board: BoardApi;
  /** The editors and dialogs drawn over the board, and what they store. */
  editing: EditingApi;
}

/** Everything the root sets up, in its order; `AppRoot` provides and draws it. */
export function useAppRoot({ initial, loadSource = "file", onFirstRender, save }: AppRootProps): AppRootState {
  const page = usePage();
  const bus = useBus();

  // 1. Document, settings overlay, openSettings, effective settings, patchSettings, theme.
  const { data, setData } = useDocumentStore(initial, {
    page,
    bus,
    keepFileUntilChange: loadSource === "failed",
    save,
  });
  const [settingsOverlay, setSettingsOverlay] = useState(false);

  const openSettings = useCallback((tab?: unknown) => {
    command("open_settings", { tab: typeof tab === "string" ? tab : null }).catch(() =>
      setSettingsOverlay(true),
    );
  }, []);
  const closeSettingsOverlay = useCallback(() => setSettingsOverlay(false), []);

  const settings = useMemo(() => effectiveSettings(data.settings), [data.settings]);

  const patchSettings = useCallback(
    (patch: Partial<Settings> & Record<string, unknown>) =>
      setData((doc) => ({
        ...doc,
        settings: { ...defaultSettings, ...storedSettings(doc.settings), ...patch },
      })),
    [setData],
  );

  useEffect(() => {
    applyTheme(settings);
  }, [settings]);

  // 6. Start with the session.
  const autostartNow = useAutostart();
  const { enabled: autostartOn, toggle: autostartToggle } = autostartNow;
  const autostart = useMemo(() => ({ enabled: autostartOn, toggle: autostartToggle }), [autostartOn, autostartToggle]);

  // 14. The frame: corner menu, peeking bars, the bar toggles, "toggle-bar",
  // Ctrl+B and Ctrl+J, the transparent-screen toggle.
  const frame = useFrame({ page, data, setData, settings });

  // Tiles, groups and routines: drops, launches, inspection of new tiles.
  const tileOps = useTiles({ page, data, setData, frame });

  // The compartment board of the layout shown here, and its undo history.
  const board = useBoard({ data, setData, frame });

  // The editors, the add dialog, the template picker, new compartments and
  // their deletion; the tile editor opens from the tiles themselves.
  const editing = useEditing({ page, data, setData, frame, tiles: tileOps, board });
  const { editTile } = editing;
  const tiles = useMemo<TilesApi>(() => ({ ...tileOps, editTile }), [tileOps, editTile]);

  // 18. Export and import of the whole document.
  const dataNow = useRef(data);
  dataNow.current = data;
  const exportData = useCallback(() => exportDocument(dataNow.current), []);
  const importData = useCallback(
    async (source: ImportSource) => {
      const doc = await importDocument(source);
      if (doc !== null) setData(doc);
    },
    [setData],
  );
  const importFromDialog = useCallback(async () => {
    const path = await chooseImportFile();
    if (path !== null) await importData(path);
  }, [importData]);

  // Only the first commit counts, also when StrictMode runs effects twice.
  const firstRenderReported = useRef(false);
  const reportFirstRender = useRef(onFirstRender);
  useEffect(() => {
    if (firstRenderReported.current) return;
    firstRenderReported.current = true;
    reportFirstRender.current?.();
  }, []);

  return {
    page,
    data,
    setData,
    settings,
    patchSettings,
    openSettings,
    settingsOverlay,
    closeSettingsOverlay,
    autostart,
    exportData,
    importData,
    importFromDialog,
    frame,
    tiles,
    board,
    editing,
  };
}

export function AppRoot(props: AppRootProps) {
  const root = useAppRoot(props);
  const { frame, tiles, board, editing } = root;
  // One value per change of what the root offers, not per render: a context
  // value made anew on every render would draw every reader again.
  const api = useMemo<RootApi>(
    () => ({
      page: root.page,
      data: root.data,
      setData: root.setData,
      settings: root.settings,
      patchSettings: root.patchSettings,
      openSettings: root.openSettings,
      settingsOverlay: root.settingsOverlay,
      closeSettingsOverlay: root.closeSettingsOverlay,
      autostart: root.autostart,
      exportData: root.exportData,
      importData: root.importData,
      importFromDialog: root.importFromDialog,
    }),
    [
      root.page,
      root.data,
      root.setData,
      root.settings,
      root.patchSettings,
      root.openSettings,
      root.settingsOverlay,
      root.closeSettingsOverlay,
      root.autostart,
      root.exportData,
      root.importData,
      root.importFromDialog,
    ],
  );
  // What the context menus offer; the layout, zone and desktop entries stay
  // disabled until their features arrive.
  const { editPanel, openNewPanel, addToPanel, deletePanel, openTemplates, editGroup } = editing;
  const actions = useMemo<MenuActions>(
    () => ({
      editTile: tiles.editTile,
      editPanel,
      newPanel: openNewPanel,
      addToPanel,
      deletePanel,
      openTemplates,
    }),
    [tiles.editTile, editPanel, openNewPanel, addToPanel, deletePanel, openTemplates],
  );
  const menus = useContextMenu({ root: api, frame, tiles, board, actions });
  // The dialogs read only the groups and the welcome flag of the document.
  const groupList = api.data.groups;
  const groups = useMemo(() => (Array.isArray(groupList) ? groupList.filter((g) => typeof g === "string") : []), [groupList]);
  const welcomed = api.data.welcomed === true;
  const overlays = useMemo(
    () => <EditingOverlays editing={editing} groups={groups} welcomed={welcomed} />,
    [editing, groups, welcomed],
  );
  const boardEditing = useMemo(
    () => ({ openTemplates, onEdit: editPanel, onRemove: deletePanel, addToPanel, newPanel: openNewPanel }),
    [openTemplates, editPanel, deletePanel, addToPanel, openNewPanel],
  );
  // Slots given from outside (tests, embedding pages) win over the root's own.
  const given = useFrameSlots();
  const slots = useMemo<FrameSlots>(
    () => ({
      ...tileSlots(tiles, editGroup),
      ...boardSlots(board, boardEditing),
      ...widgetSlots,
      contextMenu: menus.contextMenu,
      openMenu: menus.openMenu,
      menu: menus.overlay,
      overlays,
      ...given,
    }),
    [tiles, editGroup, board, boardEditing, menus.contextMenu, menus.openMenu, menus.overlay, overlays, given],
  );
  // 21. The rendered page.
  return (
    <RootContext.Provider value={api}>
      <FrameContext.Provider value={frame}>
        <TilesContext.Provider value={tiles}>
          <BoardContext.Provider value={board}>
          <EditingContext.Provider value={editing}>
          <FrameSlotsContext.Provider value={slots}>
            {api.page.view === "settings" ? (
              <>
                <SettingsPagePlaceholder />
                <IconTintFilter s={api.settings} />
              </>
            ) : (
              <Frame />
            )}
          </FrameSlotsContext.Provider>
          </EditingContext.Provider>
          </BoardContext.Provider>
        </TilesContext.Provider>
      </FrameContext.Provider>
    </RootContext.Provider>
  );
}
