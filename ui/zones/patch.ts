// Changing one compartment wherever it lives: the zones are patched from the
// main window whichever layout (main screen, extra screen) holds them.

import type { DataDocument, DataUpdate, Panel } from "../core/types";
import type { PatchPanel } from "./arrange";

/** Merges the partial panel into the panel with that id in whichever layout holds it. */
export function withPanelPatched(doc: DataDocument, id: string, patch: Partial<Panel>): DataDocument {
  let changed = false;
  const layouts = doc.layouts.map((layout) => {
    if (!Array.isArray(layout.panels) || !layout.panels.some((p) => p.id === id)) return layout;
    changed = true;
    return { ...layout, panels: layout.panels.map((p) => (p.id === id ? { ...p, ...patch } : p)) };
  });
  return changed ? { ...doc, layouts } : doc;
}

export function patchPanelAnywhere(setData: (update: DataUpdate) => void): PatchPanel {
  return (id, patch) => setData((doc) => withPanelPatched(doc, id, patch));
}
