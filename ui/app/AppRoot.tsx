// The application root of the main window, the screen windows and the
// settings window: it holds the document and is the only place that changes
// it; every feature reaches it through `useRoot`.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useAutostart } from "../core/autostart";
import {
  chooseImportFile,
  exportDocument,
  importDocument,
  importedNotice,
  keepBeforeImport,
  type ImportSource,
} from "../core/backup";
import { command } from "../core/commands";
import type { LoadSource } from "../core/data";
import { useBus } from "../core/events";
import { useHotkeys } from "../core/hotkeys";
import { usePage } from "../core/page";
import { FrameContext, useFrame, type FrameState } from "../core/frame/useFrame";
import { FrameSlotsContext, useFrameSlots, type FrameSlots } from "../core/frame/slots";
import { RootProvider, type RootApi } from "../core/root";
import { defaultSettings, effectiveSettings, storedSettings, type Settings } from "../core/settings";
import { useDocumentStore, type StoreOptions } from "../core/store";
import type { DataDocument } from "../core/types";
// The frame before the features: their stylesheets follow the frame's in the page.
import { Frame } from "./frame/Frame";
import { notice } from "../core/dialogs";
import { StoreNotices, type MissingFile } from "./notices/StoreNotices";
import {
  BoardContext,
  boardSlots,
  EditingContext,
  EditingOverlays,
  filterTiles,
  LayoutMenu,
  LayoutOverlays,
  layoutList,
  placeNewPanel,
  templateSettingsProps,
  tileSlots,
  TilesContext,
  useBoard,
  useContextMenu,
  useEditing,
  useLayoutRules,
  useLayouts,
  useTemplates,
  useTiles,
  type BoardApi,
  type EditingApi,
  type LayoutsApi,
  type MenuActions,
  type TemplateSettingsProps,
  type TemplatesApi,
  type TilesApi,
} from "../board";
import { isPerScreenMode } from "../core/frame/logic";
import { applyTheme, IconTintFilter, useUpdateCheck } from "../settings";
import { RootSettings } from "./lazySettings";
import { RootSettingsPartsContext, type RootSettingsParts } from "./settingsParts";
import { installWidgets, widgetSlots } from "./widgets";
import { useDesktop, useInputRegion, useScreenList } from "../screens";
import { calendarsOf, reminderSettingsOf, useReminderScheduler } from "../widgets";
import { useZones, zoneRules, type ZonesApi } from "../zones";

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
  /** Why the data file could not be used (with `loadSource` "failed"): the main window says so. */
  loadFailure?: string;
  /**
   * The data file was missing or empty while backups exist: the main window
   * offers the newest and writes nothing over the file before a change.
   */
  missingFile?: MissingFile;
  /** The browser copy's text, when another program's write to the data file passed over its changes: offered. */
  unsavedCopy?: string;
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
  /** The layouts: the one shown here, the menu and the operations. */
  layouts: LayoutsApi;
  /** The templates: the picker's and the settings page's mode and screen, and their operations. */
  templates: TemplatesApi;
  /** What the settings page of templates is given. */
  tplProps: TemplateSettingsProps;
  /** Forgets the rules engine's last pick, so that it acts again. */
  resetRulePick: () => void;
  /** Why the last save failed; null once one succeeds. */
  saveError: string | null;
  /** Where a save kept another program's version of the data file, if one did. */
  outsideCopy: string | null;
  /** The zones over the real desktop: their measure, arrangement, mask, settings and tints. */
  zones: ZonesApi;
}

/** Everything the root sets up, in its order; `AppRoot` provides and draws it. */
export function useAppRoot({ initial, loadSource = "file", missingFile, onFirstRender, save }: AppRootProps): AppRootState {
  const page = usePage();
  const bus = useBus();

  // 1. Document, settings overlay, openSettings, effective settings, patchSettings, theme.
  const { data, setData, saveError, outsideCopy } = useDocumentStore(initial, {
    page,
    bus,
    keepFileUntilChange: loadSource === "failed" || (missingFile !== undefined && loadSource !== "browser"),
    save,
  });
  const [settingsOverlay, setSettingsOverlay] = useState(false);

  const openSettings = useCallback(
    (tab?: unknown) => {
      command("open_settings", { tab: typeof tab === "string" ? tab : null, ...(page.screen ? { screen: page.screen } : {}) }).catch(() =>
        setSettingsOverlay(true),
      );
    },
    [page.screen],
  );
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

  // The global hotkeys: the stored ones registered at start, and their setters.
  const { onHotkey, onDeskHotkey } = useHotkeys({ page, data, setData });

  // 6. Start with the session.
  const autostartNow = useAutostart();
  const { enabled: autostartOn, toggle: autostartToggle } = autostartNow;
  const autostart = useMemo(() => ({ enabled: autostartOn, toggle: autostartToggle }), [autostartOn, autostartToggle]);

  // The screens, listed once; every window's screen and transparency follow them.
  const screens = useScreenList();

  // 14. The frame: corner menu, peeking bars, the bar toggles, "toggle-bar",
  // Ctrl+B and Ctrl+J, the transparent-screen toggle.
  const frame = useFrame({ page, data, setData, settings, screens });

  // Tiles, groups and routines: drops, launches, inspection of new tiles.
  const tileOps = useTiles({ page, data, setData, frame });

  // The compartment board of the layout shown here, and its undo history.
  const board = useBoard({ data, setData, frame, screens });

  // The editors, the add dialog, the template picker, new compartments and
  // their deletion; the tile editor opens from the tiles themselves.
  // After an unreadable data file the notice comes first: no welcome over it.
  const editing = useEditing({ page, data, setData, frame, tiles: tileOps, board, welcome: loadSource !== "failed" && missingFile === undefined });
  const { editTile } = editing;

  // The layouts of this window, the tray's items and its choice; the rules
  // engine runs in the main window only.
  const { setEditing } = board;
  const startOrganising = useCallback(() => setEditing(true), [setEditing]);
  const layouts = useLayouts({
    data,
    setData,
    patchSettings,
    screenKey: frame.screenKey,
    isMain: !page.secondary,
    startOrganising,
  });
  const templates = useTemplates({
    page,
    data,
    setData,
    patchSettings,
    screenKey: frame.screenKey,
    screens,
    closePicker: editing.closeTemplates,
  });
  const tplProps = useMemo(() => templateSettingsProps(templates, data, screens), [templates, data, screens]);
  const resetRulePick = useLayoutRules({ data, setData, enabled: !page.secondary });
  const tiles = useMemo<TilesApi>(() => ({ ...tileOps, editTile }), [tileOps, editTile]);

  // Desktop mode, the screen windows, the recorded geometry, Escape, Enter
  // and the focus; a transparent page lets clicks through beside what it draws.
  const { launchTile } = tileOps;
  const launchFirst = useCallback(() => {
    const first = filterTiles(Array.isArray(data.tiles) ? data.tiles : [], frame.group, frame.search)[0];
    if (first === undefined) return false;
    void launchTile(first);
    return true;
  }, [data.tiles, frame.group, frame.search, launchTile]);
  useDesktop({ page, data, setData, settings, frame, screens, launchFirst });
  useInputRegion(frame.transparent);

  // The zones over the real desktop.
  const zones = useZones({
    page,
    data,
    setData,
    screens,
    bus,
    screenKey: frame.screenKey,
    transparent: frame.transparent,
    panels: board.panels,
    pendingZone: editing.pendingZone,
    clearPendingZone: editing.clearPendingZone,
    place: placeNewPanel,
  });

  // Agenda reminders and snoozed notices: the main window's alone.
  useReminderScheduler(calendarsOf(data), reminderSettingsOf(data.remind), !page.secondary);

  // The automatic update check: the main window's alone, while `autoUpdate` is on.
  useUpdateCheck(!page.secondary && settings.autoUpdate);

  // 18. Export and import of the whole document.
  const dataNow = useRef(data);
  dataNow.current = data;
  const exportData = useCallback(() => exportDocument(dataNow.current), []);
  const importData = useCallback(
    async (source: ImportSource) => {
      const doc = await importDocument(source);
      if (doc === null) return;
      // The board it replaces stays as a backup, and the notice says where.
      const kept = await keepBeforeImport(dataNow.current);
      if (kept === null) return;
      setData(doc);
      notice(importedNotice(kept));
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
    onHotkey,
    onDeskHotkey,
    frame,
    tiles,
    board,
    editing,
    layouts,
    templates,
    tplProps,
    resetRulePick,
    saveError,
    outsideCopy,
    zones,
  };
}

export function AppRoot(props: AppRootProps) {
  const root = useAppRoot(props);
  const { frame, tiles, board, editing, layouts, templates } = root;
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
      onHotkey: root.onHotkey,
      onDeskHotkey: root.onDeskHotkey,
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
      root.onHotkey,
      root.onDeskHotkey,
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
      chooseLayout: layouts.chooseLayout,
      addLayout: layouts.addLayout,
      openDeleteLayouts: layouts.openDeleteLayouts,
      arrangeZone: root.zones.arrangeZone,
    }),
    [
      tiles.editTile,
      editPanel,
      openNewPanel,
      addToPanel,
      deletePanel,
      openTemplates,
      layouts.chooseLayout,
      layouts.addLayout,
      layouts.openDeleteLayouts,
      root.zones.arrangeZone,
    ],
  );
  const menus = useContextMenu({ root: api, frame, tiles, board, actions });
  // The dialogs read only the groups and the welcome flag of the document.
  const groupList = api.data.groups;
  const groups = useMemo(() => (Array.isArray(groupList) ? groupList.filter((g) => typeof g === "string") : []), [groupList]);
  const welcomed = api.data.welcomed === true;
  const { setData: setDoc, data: doc } = api;
  const { resetRulePick } = root;
  const overlays = useMemo(
    () => (
      <>
        <EditingOverlays editing={editing} groups={groups} welcomed={welcomed} templates={templates} zoneRules={zoneRules} />
        <LayoutOverlays api={layouts} data={doc} setData={setDoc} resetRulePick={resetRulePick} />
      </>
    ),
    [editing, groups, welcomed, templates, layouts, doc, setDoc, resetRulePick],
  );
  // The top bar's layout menu; in per-screen mode its button names this screen.
  const layoutRecords = useMemo(() => layoutList(doc), [doc]);
  const screenName = isPerScreenMode(doc) ? (board.screens.find((s) => s.key === frame.screenKey)?.name ?? null) : null;
  const layoutMenu = useMemo(
    () => (
      <LayoutMenu
        layouts={layoutRecords}
        api={layouts}
        screenName={screenName}
        openTemplates={openTemplates}
        openRules={layouts.openRules}
        saveAsTemplate={templates.saveLayout}
      />
    ),
    [layoutRecords, layouts, screenName, openTemplates, templates.saveLayout],
  );
  const { zoneMask } = root.zones;
  const boardEditing = useMemo(
    () => ({ openTemplates, onEdit: editPanel, onRemove: deletePanel, addToPanel, newPanel: openNewPanel, zoneMask }),
    [openTemplates, editPanel, deletePanel, addToPanel, openNewPanel, zoneMask],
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
      layoutMenu,
      ...given,
    }),
    [tiles, editGroup, board, boardEditing, menus.contextMenu, menus.openMenu, menus.overlay, overlays, layoutMenu, given],
  );
  const settingsParts = useMemo<RootSettingsParts>(() => ({ zp: root.zones.settings, tplProps: root.tplProps }), [root.zones.settings, root.tplProps]);
  // 21. The rendered page.
  return (
    <RootProvider value={api}>
      <FrameContext.Provider value={frame}>
        <TilesContext.Provider value={tiles}>
          <BoardContext.Provider value={board}>
          <EditingContext.Provider value={editing}>
          <FrameSlotsContext.Provider value={slots}>
          <RootSettingsPartsContext.Provider value={settingsParts}>
            {api.page.view === "settings" ? (
              <>
                <RootSettings standalone />
                <IconTintFilter s={api.settings} />
              </>
            ) : (
              <Frame />
            )}
            {root.zones.tints}
            {!api.page.secondary && (
              <StoreNotices
                loadFailure={props.loadSource === "failed" ? (props.loadFailure ?? "") : undefined}
                restored={props.loadSource === "browser"}
                missingFile={props.missingFile}
                unsavedCopy={props.unsavedCopy}
                saveError={root.saveError}
                outsideCopy={root.outsideCopy}
                onLoadCopy={root.importData}
              />
            )}
          </RootSettingsPartsContext.Provider>
          </FrameSlotsContext.Provider>
          </EditingContext.Provider>
          </BoardContext.Provider>
        </TilesContext.Provider>
      </FrameContext.Provider>
    </RootProvider>
  );
}
