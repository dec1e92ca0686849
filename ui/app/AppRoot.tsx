// The application root of the main window, the screen windows and the
// settings window: it holds the document and is the only place that changes
// it; every feature reaches it through `useRoot`.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useAutostart } from "../core/autostart";
import { chooseImportFile, exportDocument, importDocument, type ImportSource } from "../core/backup";
import { command } from "../core/commands";
import type { LoadSource } from "../core/data";
import { useBus } from "../core/events";
import { useHotkeys } from "../core/hotkeys";
import { usePage } from "../core/page";
import { usePageVisible } from "../core/visibility";
import { FrameContext, useFrame, type FrameState } from "../core/frame/useFrame";
import { FrameSlotsContext, useFrameSlots, type FrameSlots } from "../core/frame/slots";
import { RootProvider, type RootApi } from "../core/root";
import { defaultSettings, effectiveSettings, storedSettings, type Settings } from "../core/settings";
import { useDocumentStore, type StoreOptions } from "../core/store";
import type { DataDocument, Panel } from "../core/types";
// The frame before the features: their stylesheets follow the frame's in the page.
import { Frame } from "./frame/Frame";
import { StoreNotices } from "./notices/StoreNotices";
import { TilesContext, useTiles, type TilesApi } from "../board/tiles/useTiles";
import { tileSlots } from "../board/tiles/slots";
import { BoardContext, useBoard, type BoardApi } from "../board/panels/useBoard";
import { boardSlots } from "../board/panels/BoardView";
import { EditingContext, EditingOverlays, useEditing, type EditingApi } from "../board/create";
import { useContextMenu, type MenuActions } from "../board/menus";
import { filterTiles } from "../board/tiles";
import { templateSettingsProps, useTemplates, type TemplateSettingsProps, type TemplatesApi } from "../board/templates";
import { placeNewPanel } from "../board/create";
import { defaultZoneRule, ZoneRuleEditor } from "../zones/ZoneRuleEditor";
import { useNewZoneListener } from "../zones/newZone";
import type { ZoneSettingsProps } from "../zones/ZoneSettingsSection";
import { useZoneSettingsProps } from "./zoneSettings";
import { LayoutMenu, LayoutOverlays, layoutList, useLayouts, type LayoutsApi } from "../board/layouts";
import { useLayoutRules } from "../board/rules";
import { isPerScreenMode } from "../core/frame/logic";
import { applyTheme, IconTintFilter, useUpdateCheck } from "../settings";
import { RootSettings, RootSettingsPartsContext, type RootSettingsParts } from "./settings";
import { installWidgets, widgetSlots } from "./widgets";
import { useDesktop, useInputRegion, useScreenList } from "../screens";
import { calendarsOf, reminderSettingsOf, useReminderScheduler } from "../widgets/reminders";
import {
  applyZoneMembers,
  arrangeZone,
  patchPanelAnywhere,
  usePendingZone,
  useWallpaperMask,
  useZoneMeasure,
  useZoneRelayout,
  zoneTargets,
  ZoneTints,
  type MeasureFit,
} from "../zones";
import { zoneMaskOf } from "./zoneMask";
import type { ZoneMask } from "../board/panels/PanelItem";
import { zoneList } from "./zoneList";

installWidgets();

// The compartment editor's rule editor for zones.
const zoneRules = { Editor: ZoneRuleEditor, defaultRule: defaultZoneRule };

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
  /** What the zone settings section is given. */
  zp: ZoneSettingsProps;
  /** Forgets the rules engine's last pick, so that it acts again. */
  resetRulePick: () => void;
  /** Why the last save failed; null once one succeeds. */
  saveError: string | null;
  /** Arranges the desktop icons of one zone (the compartment menu's entry). */
  arrangeZone: (panel: Panel) => Promise<void>;
  /** The zones over the real desktop (those of the transparent screens in desktop mode). */
  zones: Panel[];
  /** The wallpaper's photograph laid over rolled zones, or none. */
  zoneMask: ZoneMask | null;
  /** The page is on the screen (not in a window the host keeps hidden). */
  visible: boolean;
}

/** Everything the root sets up, in its order; `AppRoot` provides and draws it. */
export function useAppRoot({ initial, loadSource = "file", onFirstRender, save }: AppRootProps): AppRootState {
  const page = usePage();
  const bus = useBus();

  // 1. Document, settings overlay, openSettings, effective settings, patchSettings, theme.
  const { data, setData, saveError } = useDocumentStore(initial, {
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
  const editing = useEditing({ page, data, setData, frame, tiles: tileOps, board, welcome: loadSource !== "failed" });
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
  // Zones asked for by the settings or the help: the board windows create them.
  useNewZoneListener({
    data,
    setData,
    enabled: page.view === null,
    isMain: !page.secondary,
    screenKey: frame.screenKey,
    place: placeNewPanel,
  });
  const zp = useZoneSettingsProps(data, setData, screens, bus);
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

  // The zones over the real desktop: measured in every window that shows
  // them over the desktop, re-arranged and fed new icons by the main window.
  // A hidden window (a start with --hidden) measures and moves nothing: its
  // board is not laid out where the user sees it.
  const zones = useMemo(() => zoneList(data, screens), [data, screens]);
  const patchPanel = useMemo(() => patchPanelAnywhere(setData), [setData]);
  const desktopMode = data.desktopMode === true;
  const visible = usePageVisible();
  const thisScreen = screens.find((s) => s.key === frame.screenKey);
  // The monitor a transparent board window covers: its own screen, else the
  // primary one, where the host puts a window whose screen is not listed.
  const fitScreen = thisScreen ?? screens.find((s) => s.primary);
  const measureFit = useMemo<MeasureFit | null>(
    () => (fitScreen === undefined ? null : { width: fitScreen.width, height: fitScreen.height, x: fitScreen.x, y: fitScreen.y }),
    [fitScreen?.width, fitScreen?.height, fitScreen?.x, fitScreen?.y, fitScreen !== undefined],
  );
  useZoneMeasure(board.panels, desktopMode && page.view === null && frame.transparent && visible, patchPanel, measureFit);
  useZoneRelayout(zones, desktopMode && !page.secondary && visible, data.zonesAuto === true, patchPanel);
  usePendingZone(editing.pendingZone, editing.clearPendingZone, zones, patchPanel);
  const zonesNow = useRef(zones);
  zonesNow.current = zones;
  // The wallpaper's photograph over rolled zones, while the page is
  // transparent and hiding is not turned off; turning it off uncovers them at once.
  const maskOn = frame.transparent && data.zoneHide !== false;
  const maskPanels = useMemo(
    () => (frame.transparent ? board.panels : board.panels.filter((p) => p.kind !== "zone")),
    [frame.transparent, board.panels],
  );
  const screenPos = useMemo(
    () => (thisScreen ? { x: thisScreen.x, y: thisScreen.y } : null),
    [thisScreen?.x, thisScreen?.y, thisScreen !== undefined],
  );
  const wallpaperMask = useWallpaperMask(maskPanels, maskOn, screenPos).mask;
  const zoneMask = useMemo(
    () => zoneMaskOf(maskOn, wallpaperMask, thisScreen?.scale, typeof window === "undefined" ? undefined : window.devicePixelRatio),
    [maskOn, wallpaperMask, thisScreen?.scale],
  );
  const arrangeZoneOf = useCallback(
    async (panel: Panel) => {
      const result = await arrangeZone(zoneTargets(zonesNow.current), panel.id);
      applyZoneMembers(zonesNow.current, result.members, patchPanel);
    },
    [patchPanel],
  );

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
    onHotkey,
    onDeskHotkey,
    frame,
    tiles,
    board,
    editing,
    layouts,
    templates,
    tplProps,
    zp,
    resetRulePick,
    saveError,
    arrangeZone: arrangeZoneOf,
    zones,
    zoneMask,
    visible,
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
      arrangeZone: root.arrangeZone,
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
      root.arrangeZone,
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
  const { zoneMask } = root;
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
  const settingsParts = useMemo<RootSettingsParts>(() => ({ zp: root.zp, tplProps: root.tplProps }), [root.zp, root.tplProps]);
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
            {!api.page.secondary && <ZoneTints zones={root.zones} enabled={api.data.desktopMode === true && root.visible} />}
            {!api.page.secondary && (
              <StoreNotices
                loadFailure={props.loadSource === "failed" ? (props.loadFailure ?? "") : undefined}
                saveError={root.saveError}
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
