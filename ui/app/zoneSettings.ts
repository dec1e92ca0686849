// What the composition gives the zone settings section: the zones of the
// transparent layouts, the document's zone switches, and the requests that
// make a board window create a zone.

import { useMemo } from "react";
import type { ScreenInfo } from "../core/commands";
import { sendEvent, type EventBus } from "../core/events";
import { transparentScreens } from "../core/frame/logic";
import type { DataDocument, DataUpdate } from "../core/types";
import { withPanelPatched } from "../zones";
import type { ZoneSettingsProps } from "../zones/ZoneSettingsSection";
import { zoneList } from "./zoneList";

export function useZoneSettingsProps(
  data: DataDocument,
  setData: (update: DataUpdate) => void,
  screens: readonly ScreenInfo[],
  bus: EventBus,
): ZoneSettingsProps {
  const zonePanels = useMemo(() => zoneList(data, screens), [data, screens]);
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
