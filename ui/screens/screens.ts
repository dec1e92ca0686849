// The screens as the document names them: the main window's screen, which
// screens get a window of their own in desktop mode, the rewriting of old
// device names into screen keys, and the layouts made for extra screens.

import type { ScreenInfo } from "../core/commands";
import { isVeiled, transparentScreens } from "../core/frame/logic";
import { newId } from "../core/ids";
import { isPlainObject } from "../core/json";
import { mainScreenKey } from "../core/screenList";

export { mainScreenKey };
import type { DataDocument, Layout } from "../core/types";


function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((k): k is string => typeof k === "string") : [];
}

/** The extra screens of the document other than the main one. */
function extraScreens(doc: DataDocument, main: string): string[] {
  return stringList(doc.extra).filter((k) => k !== main);
}

export interface ScreenSync {
  screens: string[];
  veilScreens: string[];
}

/**
 * What `sync_screens` is given: in desktop mode the extra screens other than
 * the main one, else none (which closes every screen window); and the listed
 * screens that are transparent, "*" expanded to every listed screen.
 */
export function screenSync(doc: DataDocument, screens: readonly ScreenInfo[]): ScreenSync {
  const main = mainScreenKey(doc, screens);
  const veiled = transparentScreens(doc);
  return {
    screens: doc.desktopMode === true ? extraScreens(doc, main) : [],
    veilScreens: screens.map((s) => s.key).filter((k) => isVeiled(veiled, k)),
  };
}

const OLD_DEVICE_NAME = /^\\\\\.\\DISPLAY[0-9]+$/;

/**
 * Rewrites old device names (\\.\DISPLAY2) into the listed screens' keys in
 * `screen`, `extra`, `veilScreens` and the keys of `screenLayout`, all in one
 * document; the same document when nothing would change.
 */
export function migrateScreenKeys(doc: DataDocument, screens: readonly ScreenInfo[]): DataDocument {
  const byDevice = new Map<string, string>();
  for (const s of screens) if (s.device !== "" && s.device !== s.key) byDevice.set(s.device, s.key);
  let changed = false;
  const rewrite = <T,>(value: T): T => {
    if (typeof value !== "string" || !OLD_DEVICE_NAME.test(value)) return value;
    const key = byDevice.get(value);
    if (key === undefined) return value;
    changed = true;
    return key as T;
  };
  const next: DataDocument = { ...doc };
  if ("screen" in doc) next.screen = rewrite(doc.screen);
  if (Array.isArray(doc.extra)) next.extra = doc.extra.map(rewrite);
  if (Array.isArray(doc.veilScreens)) next.veilScreens = doc.veilScreens.map(rewrite);
  if (isPlainObject(doc.screenLayout)) {
    const entries = Object.entries(doc.screenLayout).map(([k, v]) => [rewrite(k), v] as const);
    next.screenLayout = Object.fromEntries(entries) as Record<string, string>;
  }
  return changed ? next : doc;
}

function layoutList(doc: DataDocument): Layout[] {
  return Array.isArray(doc.layouts) ? (doc.layouts.filter(isPlainObject) as Layout[]) : [];
}

/**
 * In desktop mode, every extra screen without an existing layout gets one of
 * its own, and the main screen is mapped to the layout it shows; the same
 * document when there is nothing to do. A screen's own layout is made once,
 * marked with the screen's key (`forScreen`), and given back to the screen
 * whenever its entry is lost (a layout chosen from the tray or by a rule
 * removes every entry): choosing layouts never piles up empty copies. A
 * document from before the mark gets back the empty layout named after the
 * screen that was made for it then.
 */
export function ensureScreenLayouts(doc: DataDocument, screens: readonly ScreenInfo[]): DataDocument {
  const main = mainScreenKey(doc, screens);
  if (doc.desktopMode !== true || main === "" || screens.length === 0) return doc;
  const layouts = layoutList(doc);
  const exists = (id: unknown) => layouts.some((l) => l.id === id);
  const assigned: Record<string, string> = isPlainObject(doc.screenLayout) ? { ...(doc.screenLayout as Record<string, string>) } : {};
  const missing = [...new Set(extraScreens(doc, main))].filter((k) => !exists(assigned[k]));
  if (missing.length === 0) return doc;
  const base = layouts.find((l) => l.id === assigned[main]) ?? layouts.find((l) => l.id === doc.activeLayout) ?? layouts[0];
  if (base === undefined) return doc;
  assigned[main] = base.id;
  const taken = new Set(Object.values(assigned));
  const marked = new Map<string, string>();
  const added: Layout[] = [];
  for (const key of missing) {
    const name = screens.find((s) => s.key === key)?.name ?? "Écran";
    const own =
      layouts.find((l) => l.forScreen === key) ??
      layouts.find(
        (l) => l.forScreen === undefined && l.name === name && Array.isArray(l.panels) && l.panels.length === 0 && !taken.has(l.id),
      );
    if (own !== undefined) {
      if (own.forScreen !== key) marked.set(own.id, key);
      assigned[key] = own.id;
      taken.add(own.id);
      continue;
    }
    const layout: Layout = { id: newId(), name, panels: [], forScreen: key };
    added.push(layout);
    assigned[key] = layout.id;
  }
  const kept = (Array.isArray(doc.layouts) ? doc.layouts : []).map((l) =>
    isPlainObject(l) && marked.has(l.id as string) ? { ...l, forScreen: marked.get(l.id as string) } : l,
  );
  return { ...doc, layouts: [...kept, ...added], screenLayout: assigned };
}
