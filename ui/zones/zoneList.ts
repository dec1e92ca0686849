// The zones shown over the real desktop: those of the transparent screens'
// layouts in desktop mode.

import { isVeiled, transparentScreens } from "../core/frame/logic";
import type { ScreenInfo } from "../core/commands";
import type { DataDocument, Panel } from "../core/types";
import { mainScreenKey } from "../core/screenList";

/**
 * Every zone panel of the layouts of the transparent screens among the main
 * screen and the extra ones (layouts in document order, panels in layout
 * order); none outside desktop mode.
 */
export function zoneList(doc: DataDocument, screens: readonly ScreenInfo[]): Panel[] {
  if (doc.desktopMode !== true) return [];
  const extra = Array.isArray(doc.extra) ? doc.extra.filter((k): k is string => typeof k === "string") : [];
  const veiled = transparentScreens(doc);
  const ids = new Set<string>();
  for (const key of [mainScreenKey(doc, screens), ...extra]) {
    if (!isVeiled(veiled, key)) continue;
    const own = doc.screenLayout?.[key];
    ids.add(extra.length > 0 && typeof own === "string" ? own : doc.activeLayout);
  }
  const out: Panel[] = [];
  for (const layout of doc.layouts)
    if (ids.has(layout.id) && Array.isArray(layout.panels)) for (const p of layout.panels) if (p.kind === "zone") out.push(p);
  return out;
}
