// What the composition gives the zone settings section: the zones of the
// transparent layouts, the document's zone switches, and the requests that
// make a board window create a zone.

import { useMemo } from "react";
import type { ScreenInfo } from "../core/commands";
import { sendEvent, type EventBus } from "../core/events";
import { isVeiled, transparentScreens } from "../core/frame/logic";
import { isPlainObject } from "../core/json";
import type { DataDocument, DataUpdate, Layout, Panel } from "../core/types";
import type { ZoneSettingsProps } from "../zones/ZoneSettingsSection";

/**
 * The zones of the transparent layouts in desktop mode: for the main screen
 * and each extra screen that is transparent, its own layout (per-screen
 * mode) or the active one; layouts in document order, panels in theirs.
 */
export function transparentZonePanels(doc: DataDocument, screens: readonly ScreenInfo[]): Panel[] {
  if (doc.desktopMode !== true) return [];
  const main = typeof doc.screen === "string" && doc.screen !== "" ? doc.screen : (screens.find((s) => s.primary)?.key ?? "");
  const extra = Array.isArray(doc.extra) ? doc.extra.filter((k): k is string => typeof k === "string") : [];
  const veiled = transparentScreens(doc);
  const map = isPlainObject(doc.screenLayout) ? doc.screenLayout : {};
  const ids = new Set<unknown>();
  for (const key of [main, ...extra]) {
    if (!isVeiled(veiled, key)) continue;
    ids.add(extra.length > 0 && typeof map[key] === "string" ? map[key] : doc.activeLayout);
  }
  const layouts = Array.isArray(doc.layouts) ? (doc.layouts.filter(isPlainObject) as Layout[]) : [];
  return layouts
    .filter((l) => ids.has(l.id))
    .flatMap((l) => (Array.isArray(l.panels) ? (l.panels.filter((p) => isPlainObject(p) && p.kind === "zone") as Panel[]) : []));
}

/** The document with `patch` merged into the panel `id` of whichever layout holds it. */
export function withPanelPatchedAnywhere(doc: DataDocument, id: string, patch: Partial<Panel>): DataDocument {
  if (!Array.isArray(doc.layouts)) return doc;
  return {
    ...doc,
    layouts: doc.layouts.map((l) =>
      isPlainObject(l) && Array.isArray(l.panels) && l.panels.some((p) => isPlainObject(p) && p.id === id)
        ? { ...l, panels: l.panels.map((p) => (isPlainObject(p) && p.id === id ? { ...p, ...patch } : p)) }
        : l,
    ),
  };
}

export function useZoneSettingsProps(
  data: DataDocument,
  setData: (update: DataUpdate) => void,
  screens: readonly ScreenInfo[],
  bus: EventBus,
): ZoneSettingsProps {
  const zonePanels = useMemo(() => transparentZonePanels(data, screens), [data, screens]);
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
      onZonePatch: (id, patch) => setData((doc) => withPanelPatchedAnywhere(doc, id, patch)),
      onNewZone: (name, types, screen) =>
        sendEvent(bus, "new-zone", screen === undefined ? { name, types } : { name, types, screen }),
    }),
    [zonePanels, veilScreens, data.zonesAuto, data.zoneHide, data.colorMatch, setData, bus],
  );
}
