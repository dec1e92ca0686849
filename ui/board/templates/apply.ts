// Applying a template to a screen's layout, as plain functions of the
// document, and the settings patch of a template's look.

import type { ScreenInfo } from "../../core/commands";
import { isPerScreenMode, withShownLayout } from "../../core/frame/logic";
import { isPlainObject } from "../../core/json";
import { defaultSettings } from "../../core/settings";
import type { DataDocument, Layout, Look, Panel } from "../../core/types";
import { isSafeImageAddress, ownPhotoAddresses } from "../../styles/images";
import { uniqueGroupName } from "../create/logic";
import { gridRect } from "../model/geometry";
import { layoutList } from "../layouts/logic";
import { groupsOf } from "../tiles/logic";
import { templatePanels, type Template, type TemplateMode } from "./catalogue";

export const NO_OWN_LOOK =
  "Ce modèle n'a pas d'apparence propre (il n'a que des compartiments). Choisis « Tout » ou « Disposition seule » pour l'appliquer.";

export const DESKTOP_FOLDER = "@desktop";

// A template's look may come from someone else's file: it never changes how
// the program behaves (updates, Escape), and keys the settings do not know
// are not stored.
const BEHAVIOUR_KEYS = new Set(["autoUpdate", "escHides"]);

/** The settings a look may set: the appearance keys `Settings` has. */
export function isLookSettingKey(key: string): boolean {
  return Object.hasOwn(defaultSettings, key) && !BEHAVIOUR_KEYS.has(key);
}

/**
 * The settings patch of a look, before its image is read: every allowed
 * value of `look.s` but `bgImage`, and the image to set (null to leave the
 * stored one): a named wallpaper's rendering when it can be drawn, else the look's own image when
 * the page would show it (an empty one clears it).
 */
export function lookValues(look: Look, render: (name: string) => string): { patch: Record<string, unknown>; image: string | null } {
  const s = isPlainObject(look.s) ? look.s : {};
  const patch: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(s)) {
    if (key === "bgImage" || value === undefined || !isLookSettingKey(key)) continue;
    patch[key] = value;
  }
  let image: string | null = null;
  const drawn = typeof look.wp === "string" && look.wp !== "" ? render(look.wp) : "";
  if (drawn !== "") image = drawn;
  else if (s.bgImage === "" || isSafeImageAddress(s.bgImage)) image = s.bgImage as string;
  return { patch, image };
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("lecture")));
    reader.onerror = () => reject(reader.error ?? new Error("lecture"));
    reader.readAsDataURL(blob);
  });
}

/**
 * The image itself for a page photograph, so that the stored settings hold
 * it; an empty value or a data URL stays as it is. Only the page's own
 * photographs are fetched; when that fails the address is kept (the
 * background can still show it).
 */
export async function inlineImage(address: string, fetchImpl: typeof fetch = fetch): Promise<string> {
  if (address === "" || address.startsWith("data:")) return address;
  if (!ownPhotoAddresses.includes(address)) return address;
  try {
    const response = await fetchImpl(address);
    if (!response.ok) return address;
    // The page's photographs are JPEG files; the scheme's answer may carry no
    // type, so the bytes are checked and typed here.
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length < 3 || bytes[0] !== 0xff || bytes[1] !== 0xd8 || bytes[2] !== 0xff) return address;
    const url = await readAsDataUrl(new Blob([bytes], { type: "image/jpeg" }));
    return isSafeImageAddress(url) ? url : address;
  } catch {
    return address;
  }
}

/** The screen a template goes to: the chosen one when offered, else the main screen in the settings window, else this window's. */
export function templateTarget(opts: {
  templateScreen: string;
  templateScreens: readonly { key: string }[];
  settingsWindow: boolean;
  doc: DataDocument;
  screens: readonly ScreenInfo[];
  screenKey: string;
}): string {
  const { templateScreen, templateScreens, settingsWindow, doc, screens, screenKey } = opts;
  if (templateScreen !== "" && templateScreens.some((s) => s.key === templateScreen)) return templateScreen;
  if (settingsWindow) {
    if (typeof doc.screen === "string" && doc.screen !== "") return doc.screen;
    return screens.find((s) => s.primary)?.key ?? "";
  }
  return screenKey;
}

/** In per-screen mode, the main screen and the extra screens the screen list knows, in its order. */
export function templateScreensOf(doc: DataDocument, screens: readonly ScreenInfo[]): { key: string; name: string }[] {
  if (!isPerScreenMode(doc)) return [];
  const main = typeof doc.screen === "string" && doc.screen !== "" ? doc.screen : (screens.find((s) => s.primary)?.key ?? "");
  const extra = Array.isArray(doc.extra) ? doc.extra : [];
  return screens.filter((s) => s.key === main || extra.includes(s.key)).map((s) => ({ key: s.key, name: s.name }));
}

function targetLayout(doc: DataDocument, screenKey: string): Layout | undefined {
  const layouts = layoutList(doc);
  const map = isPlainObject(doc.screenLayout) ? doc.screenLayout : {};
  const id = isPerScreenMode(doc) ? map[screenKey] : doc.activeLayout;
  return layouts.find((l) => l.id === id) ?? layouts[0];
}

function hasPanels(layout: Layout): boolean {
  return Array.isArray(layout.panels) && layout.panels.some(isPlainObject);
}

/** Whether a screen other than `screenKey` shows layout `id` through its own entry. */
function shownElsewhere(doc: DataDocument, id: string, screenKey: string): boolean {
  if (!isPlainObject(doc.screenLayout)) return false;
  return Object.entries(doc.screenLayout).some(([key, value]) => key !== screenKey && value === id);
}

export interface TemplateUpdateOptions {
  /** The target screen. */
  screenKey: string;
  /** The look applied with the compartments, or null. */
  look: Look | null;
  /** The desktop folder for "@desktop" compartments ("" when unknown). */
  desktopDir: string;
  makeId: () => string;
}

/**
 * The document after a template's compartments are applied to the target
 * screen's layout: a layout already named like the template is shown again
 * (the target too when it has compartments); an empty target no other
 * screen shows is filled and takes the template's name; otherwise a new
 * layout is added and shown. The board is turned on and the welcome seen.
 */
export function withTemplateApplied(doc: DataDocument, template: Template, opts: TemplateUpdateOptions): DataDocument {
  const { screenKey, look, desktopDir, makeId } = opts;
  const done = (next: DataDocument): DataDocument => ({ ...next, boardOn: true, welcomed: true });
  const target = targetLayout(doc, screenKey);
  const layouts = layoutList(doc);
  const named = layouts.find(
    (l) => l.name === template.name && (l !== target || hasPanels(l)),
  );
  if (named !== undefined) return done(withShownLayout(doc, named.id, screenKey));

  // The compartments, with the groups the tiles ones make for themselves.
  let groups = groupsOf(doc);
  const panels: Panel[] = templatePanels(template).map((tp) => {
    const panel = {
      ...(tp as Record<string, unknown>),
      ...gridRect(tp),
      id: makeId(),
      source: typeof tp.source === "string" ? tp.source : "",
    } as Panel;
    if (panel.kind === "tiles" && panel.own === true) {
      const name = uniqueGroupName({ ...doc, groups }, typeof panel.title === "string" ? panel.title : "");
      groups = [...groups, name];
      panel.source = name;
    }
    if (panel.path === DESKTOP_FOLDER) panel.path = desktopDir;
    if (panel.kind === "notes") panel.notes = "";
    if (panel.kind === "todo") panel.todos = [];
    return panel;
  });
  const withLook = (layout: Layout): Layout => (look === null ? layout : { ...layout, look });

  if (target !== undefined && !hasPanels(target) && !shownElsewhere(doc, target.id, screenKey)) {
    const filled = withLook({ ...target, name: template.name, panels });
    return done({ ...doc, groups, layouts: layouts.map((l) => (l === target ? filled : l)) });
  }
  const added = withLook({ id: makeId(), name: template.name, panels });
  return done(withShownLayout({ ...doc, groups, layouts: [...layouts, added] }, added.id, screenKey));
}

/** Whether applying `template` in `mode` applies its look only. */
export function appliesLookOnly(template: Template, mode: TemplateMode): boolean {
  return template.lookOnly === true || mode === "look";
}

/** Whether any compartment of the template shows the desktop folder. */
export function needsDesktopDir(template: Template): boolean {
  return templatePanels(template).some((p) => p.path === DESKTOP_FOLDER);
}
