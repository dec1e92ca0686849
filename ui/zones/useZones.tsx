// The zones in a window, wired once for the application root: the zones over
// the real desktop, measured in every window that shows them over the
// desktop, re-arranged and fed new icons by the main window; the wallpaper's
// photograph over rolled zones; the "new-zone" requests a board window
// answers; what the zone settings section is given; the tints.

import { useCallback, useMemo, useRef, type ReactNode } from "react";
import type { ScreenInfo } from "../core/commands";
import { sendEvent, type EventBus } from "../core/events";
import { transparentScreens } from "../core/frame/logic";
import type { PageIdentity } from "../core/page";
import type { DataDocument, DataUpdate, Panel, ZoneMask } from "../core/types";
import { usePageVisible } from "../core/visibility";
import { applyZoneMembers, arrangeZone, zoneTargets } from "./arrange";
import { usePendingZone, useScreenOffset, useZoneMeasure, useZoneRelayout, type MeasureFit } from "./hooks";
import { useNewZoneListener, type Cells } from "./newZone";
import { patchPanelAnywhere, withPanelPatched } from "./patch";
import { ZoneTints } from "./tints";
import { useWallpaperMask } from "./wallpaperMask";
import { zoneList } from "./zoneList";
import { zoneMaskOf } from "./zoneMask";
import type { ZoneSettingsProps } from "./ZoneSettingsSection";

export interface ZonesOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  screens: readonly ScreenInfo[];
  bus: EventBus;
  /** The screen this window shows, and whether its page is transparent over the desktop. */
  screenKey: string;
  transparent: boolean;
  /** The compartments of the layout shown here. */
  panels: readonly Panel[];
  /** The zone the compartment editor just created, to arrange once it is measured. */
  pendingZone: string | null;
  clearPendingZone: () => void;
  /** Where a new compartment goes among a layout's. */
  place: (panels: readonly Panel[]) => Cells;
}

export interface ZonesApi {
  /** The zones over the real desktop (those of the transparent screens in desktop mode). */
  zones: Panel[];
  /** The wallpaper's photograph laid over rolled zones, or none. */
  zoneMask: ZoneMask | null;
  /** Arranges the desktop icons of one zone (the compartment menu's entry). */
  arrangeZone: (panel: Panel) => Promise<void>;
  /** What the zone settings section is given. */
  settings: ZoneSettingsProps;
  /** The main window's tints of its zones, for the root to mount. */
  tints: ReactNode;
}

function useZoneSettingsProps(
  zonePanels: Panel[],
  data: DataDocument,
  setData: (update: DataUpdate) => void,
  bus: EventBus,
): ZoneSettingsProps {
  const veilScreens = useMemo(() => transparentScreens(data), [data]);
  return useMemo<ZoneSettingsProps>(
    () => ({
      zonePanels,
      veilScreens,
      auto: data.zonesAuto === true,
      onVeilScreens: (list) =>
        setData((doc) => {
          const { veil: _legacy, ...rest } = doc;
          return { ...rest, veilScreens: list } as DataDocument;
        }),
      onAuto: (on) => setData((doc) => ({ ...doc, zonesAuto: on })),
      hideIcons: data.zoneHide !== false,
      onHideIcons: (on) => setData((doc) => ({ ...doc, zoneHide: on })),
      colorMatch: data.colorMatch !== false,
      onColorMatch: (on) => setData((doc) => ({ ...doc, colorMatch: on })),
      onZonePatch: (id, patch) => setData((doc) => withPanelPatched(doc, id, patch)),
      onNewZone: (name, types, screen) =>
        sendEvent(bus, "new-zone", screen === undefined ? { name, types } : { name, types, screen }),
    }),
    [zonePanels, veilScreens, data.zonesAuto, data.zoneHide, data.colorMatch, setData, bus],
  );
}

export function useZones(options: ZonesOptions): ZonesApi {
  const { page, data, setData, screens, bus, screenKey, transparent, panels } = options;
  // Zones asked for by the settings or the help: the board windows create them.
  useNewZoneListener({
    data,
    setData,
    enabled: page.view === null,
    isMain: !page.secondary,
    screenKey,
    place: options.place,
  });

  // A hidden window (a start with --hidden) measures and moves nothing: its
  // board is not laid out where the user sees it.
  const zones = useMemo(() => zoneList(data, screens), [data, screens]);
  const settings = useZoneSettingsProps(zones, data, setData, bus);
  const patchPanel = useMemo(() => patchPanelAnywhere(setData), [setData]);
  const desktopMode = data.desktopMode === true;
  const visible = usePageVisible();
  const thisScreen = screens.find((s) => s.key === screenKey);
  // The monitor a transparent board window covers: its own screen, else the
  // primary one, where the host puts a window whose screen is not listed.
  const fitScreen = thisScreen ?? screens.find((s) => s.primary);
  const measureFit = useMemo<MeasureFit | null>(
    () => (fitScreen === undefined ? null : { width: fitScreen.width, height: fitScreen.height, x: fitScreen.x, y: fitScreen.y }),
    [fitScreen?.width, fitScreen?.height, fitScreen?.x, fitScreen?.y, fitScreen !== undefined],
  );
  useZoneMeasure(panels, desktopMode && page.view === null && transparent && visible, patchPanel, measureFit);
  useZoneRelayout(zones, desktopMode && !page.secondary && visible, data.zonesAuto === true, patchPanel);
  usePendingZone(options.pendingZone, options.clearPendingZone, zones, patchPanel);
  const zonesNow = useRef(zones);
  zonesNow.current = zones;
  // The wallpaper's photograph over rolled zones, while the page is
  // transparent and hiding is not turned off; turning it off uncovers them at once.
  const maskOn = transparent && data.zoneHide !== false;
  const maskPanels = useMemo(() => (transparent ? panels : panels.filter((p) => p.kind !== "zone")), [transparent, panels]);
  const screenPos = useMemo(
    () => (thisScreen ? { x: thisScreen.x, y: thisScreen.y } : null),
    [thisScreen?.x, thisScreen?.y, thisScreen !== undefined],
  );
  const wallpaperMask = useWallpaperMask(maskPanels, maskOn, screenPos).mask;
  // The photograph is of the whole screen; the window may start below a top panel.
  const screenOffset = useScreenOffset(maskOn && wallpaperMask !== null, measureFit);
  const zoneMask = useMemo(
    () =>
      zoneMaskOf(
        maskOn,
        wallpaperMask,
        thisScreen?.scale,
        typeof window === "undefined" ? undefined : window.devicePixelRatio,
        screenOffset,
      ),
    [maskOn, wallpaperMask, thisScreen?.scale, screenOffset],
  );
  const arrangeOne = useCallback(
    async (panel: Panel) => {
      const result = await arrangeZone(zoneTargets(zonesNow.current), panel.id);
      applyZoneMembers(zonesNow.current, result.members, patchPanel);
    },
    [patchPanel],
  );
  const tints = useMemo(
    () => (page.secondary ? null : <ZoneTints zones={zones} enabled={desktopMode && visible} />),
    [page.secondary, zones, desktopMode, visible],
  );
  return useMemo(
    () => ({ zones, zoneMask, arrangeZone: arrangeOne, settings, tints }),
    [zones, zoneMask, arrangeOne, settings, tints],
  );
}
