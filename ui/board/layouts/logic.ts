// Layouts as plain functions of the document: the list, a copy's compartments,
// the look linked to a layout and what applying it patches, deletion, the
// tray's items and its choice.

import { shownLayout, withShownLayout } from "../../core/frame/logic";
import { newId } from "../../core/ids";
import { isPlainObject } from "../../core/json";
import { effectiveSettings, type Settings } from "../../core/settings";
import type { DataDocument, Layout, Look, Panel } from "../../core/types";
import { isSafeImageAddress } from "../../styles/images";

/** The settings a look carries, in their order. */
export const lookKeys = [
  "palette",
  "accent",
  "surface",
  "background",
  "gradientFrom",
  "gradientTo",
  "gradientAngle",
  "bgImage",
  "bgBlur",
  "bgDim",
] as const satisfies readonly (keyof Settings)[];

export type LookKey = (typeof lookKeys)[number];

/** The document's layouts that are records. */
export function layoutList(doc: DataDocument): Layout[] {
  return Array.isArray(doc.layouts) ? (doc.layouts.filter(isPlainObject) as Layout[]) : [];
}

function panelList(layout: Layout | undefined): Panel[] {
  return Array.isArray(layout?.panels) ? (layout.panels.filter(isPlainObject) as Panel[]) : [];
}

/**
 * A copy's compartments: every field kept but a fresh `id`, and fresh tab
 * group ids mapped one to one, so the copy's groups hold the same members
 * and never share an id with the original's (a compartment sent to another
 * screen would join the original's group otherwise).
 */
export function copiedPanels(panels: readonly Panel[]): Panel[] {
  const tabs = new Map<string, string>();
  return panels.map((p) => {
    const copy: Panel = { ...p, id: newId() };
    if (typeof p.tab === "string" && p.tab !== "") {
      let fresh = tabs.get(p.tab);
      if (fresh === undefined) {
        fresh = newId();
        tabs.set(p.tab, fresh);
      }
      copy.tab = fresh;
    }
    return copy;
  });
}

/** A new layout appended and shown on `screenKey`; a copy takes the shown layout's compartments, never its look. */
export function withLayoutAdded(doc: DataDocument, name: string, copy: boolean, screenKey: string): DataDocument {
  const panels = copy ? copiedPanels(panelList(shownLayout(doc, screenKey))) : [];
  const layout: Layout = { id: newId(), name, panels };
  return withShownLayout({ ...doc, layouts: [...layoutList(doc), layout] }, layout.id, screenKey);
}

/** Layout `id` renamed. */
export function withLayoutRenamed(doc: DataDocument, id: string, name: string): DataDocument {
  return { ...doc, layouts: layoutList(doc).map((l) => (l.id === id ? { ...l, name } : l)) };
}

/** The ten look values of the settings in force. */
export function currentLook(stored: unknown): Look {
  const settings = effectiveSettings(stored);
  const s: Record<string, unknown> = {};
  for (const key of lookKeys) s[key] = settings[key];
  return { s };
}

/** Layout `id` loses its look when it has one, and takes the look of the settings in force otherwise. */
export function withLookToggled(doc: DataDocument, id: string): DataDocument {
  return {
    ...doc,
    layouts: layoutList(doc).map((l) => {
      if (l.id !== id) return l;
      if (l.look !== undefined) {
        const { look: _unlinked, ...rest } = l;
        return rest as Layout;
      }
      return { ...l, look: currentLook(doc.settings) };
    }),
  };
}

/**
 * The settings patch of a layout's look, or null when it has none. Only the
 * look keys are taken (a look may come from someone else's template file), a
 * background image the page would refuse is dropped, and a named wallpaper
 * replaces the image when it can be drawn.
 */
export function lookPatch(layout: Layout | undefined, render: (name: string) => string): Record<string, unknown> | null {
  const look = layout?.look;
  if (!isPlainObject(look) || !isPlainObject(look.s)) return null;
  const patch: Record<string, unknown> = {};
  for (const key of lookKeys) if (key in look.s && look.s[key] !== undefined) patch[key] = look.s[key];
  if ("bgImage" in patch && !isSafeImageAddress(patch.bgImage) && patch.bgImage !== "") delete patch.bgImage;
  if (typeof look.wp === "string") {
    const image = render(look.wp);
    if (image !== "") patch.bgImage = image;
  }
  return patch;
}

/**
 * Layout `id` deleted, when another remains: the screens and the active
 * layout that named it turn to the first remaining layout, its rules go,
 * and when `screenKey` showed it the first remaining one is shown there.
 */
export function withLayoutDeleted(doc: DataDocument, id: string, screenKey: string): DataDocument {
  const layouts = layoutList(doc);
  if (layouts.length < 2 || !layouts.some((l) => l.id === id)) return doc;
  const wasShown = shownLayout(doc, screenKey)?.id === id;
  const remaining = (Array.isArray(doc.layouts) ? doc.layouts : []).filter((l) => !(isPlainObject(l) && l.id === id));
  const first = layoutList({ ...doc, layouts: remaining })[0].id;
  const next: DataDocument = { ...doc, layouts: remaining };
  if (isPlainObject(doc.screenLayout)) {
    next.screenLayout = Object.fromEntries(
      Object.entries(doc.screenLayout).map(([key, value]) => [key, value === id ? first : value]),
    ) as Record<string, string>;
  }
  if (doc.activeLayout === id) next.activeLayout = first;
  if (Array.isArray(doc.rules)) next.rules = doc.rules.filter((r) => !(isPlainObject(r) && r.layoutId === id));
  return wasShown ? withShownLayout(next, first, screenKey) : next;
}

/**
 * The tray's choice (or a rule's): `id` becomes the active layout, every
 * per-screen entry goes and the board is shown; an unknown id changes nothing.
 */
export function withLayoutPicked(doc: DataDocument, id: unknown): DataDocument {
  if (typeof id !== "string" || !layoutList(doc).some((l) => l.id === id)) return doc;
  const { screenLayout: _dropped, ...rest } = doc;
  return { ...rest, activeLayout: id, boardOn: true };
}

/** Whether picking `id` would change nothing. */
export function isAlreadyPicked(doc: DataDocument, id: string): boolean {
  return doc.activeLayout === id && doc.boardOn === true && doc.screenLayout === undefined;
}

/** The tray's layout items, [id, name] in document order. */
export function trayItems(doc: DataDocument): [string, string][] {
  return layoutList(doc).map((l) => [String(l.id), typeof l.name === "string" ? l.name : ""]);
}

