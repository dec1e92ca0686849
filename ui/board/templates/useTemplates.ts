// The templates of a window: the mode and the screen shared by the picker
// and the settings page, and every operation on templates.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { command, type ScreenInfo } from "../../core/commands";
import { askText, notice, openDialog, saveDialog } from "../../core/dialogs";
import { shownLayout } from "../../core/frame/logic";
import { newId } from "../../core/ids";
import { isPlainObject } from "../../core/json";
import type { PageIdentity } from "../../core/page";
import { defaultSettings, storedSettings, type Settings } from "../../core/settings";
import { useStableRecord } from "../../core/stableRecord";
import type { DataDocument, DataUpdate, Look, Panel } from "../../core/types";
import { renderLook } from "../../styles/looks";
import {
  appliesLookOnly,
  inlineImage,
  lookValues,
  needsDesktopDir,
  NO_OWN_LOOK,
  templateScreensOf,
  templateTarget,
  withTemplateApplied,
} from "./apply";
import { effectiveLook, mergedCatalogue, userTemplates, type Template, type TemplateMode } from "./catalogue";
import {
  EXPORT_FILE_NAME,
  EXPORT_TITLE,
  exportedNotice,
  exportFailed,
  IMPORT_TITLE,
  importedNotice,
  importedTemplates,
  importFailed,
  NOTHING_TO_EXPORT,
  TEMPLATE_FILTERS,
  templateExportText,
} from "./transfer";

export const TEMPLATE_NAME_QUESTION = "Nom du modèle";
export const MY_TEMPLATE_DESC = "Ton modèle.";
export const LOOK_TEMPLATE_DESC = "Apparence seule : change le thème, la couleur et le fond, pas les compartiments.";
export const savedNotice = (name: string) =>
  `Modèle « ${name} » enregistré : tu le retrouveras dans « Appliquer un modèle… ».`;

export interface TemplatesApi {
  /** The listed templates. */
  list: Template[];
  mode: TemplateMode;
  setMode: (mode: TemplateMode) => void;
  /** The screens a template may go to (per-screen mode only), and the chosen one. */
  screens: { key: string; name: string }[];
  /** The screen the picker shows as chosen: the chosen one when offered, else this window's. */
  screen: string;
  /** The screen last chosen ("" before any choice). */
  chosenScreen: string;
  setScreen: (key: string) => void;
  apply: (t: Template) => Promise<void>;
  saveLayout: () => Promise<void>;
  saveLook: (name: string) => void;
  remove: (id: string) => void;
  exportAll: () => Promise<void>;
  importFile: () => Promise<void>;
}

export interface TemplatesOptions {
  page: Pick<PageIdentity, "secondary" | "view">;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  patchSettings: (patch: Partial<Settings> & Record<string, unknown>) => void;
  /** This window's screen. */
  screenKey: string;
  screens: readonly ScreenInfo[];
  /** Closes the picker (after an application). */
  closePicker: () => void;
  /** Closes the layout menu (after saving a layout). */
  closeLayoutMenu?: () => void;
  makeId?: () => string;
  render?: (name: string) => string;
  fetchImpl?: typeof fetch;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

function withTemplatesAppended(doc: DataDocument, added: readonly Record<string, unknown>[]): DataDocument {
  return { ...doc, myTpls: [...(Array.isArray(doc.myTpls) ? doc.myTpls : []), ...added] };
}

/** Old documents' appearance profiles become look-only templates, in one update. */
export function withLegacyProfilesMigrated(doc: DataDocument): DataDocument {
  if (!Array.isArray(doc.profiles) || doc.profiles.length === 0) return doc;
  const { profiles, ...rest } = doc;
  const added = profiles.filter(isPlainObject).map((p) => ({
    id: p.id,
    name: p.name,
    desc: LOOK_TEMPLATE_DESC,
    icon: "sparkles",
    mine: true,
    lookOnly: true,
    lk: { s: isPlainObject(p.settings) ? p.settings : {} },
  }));
  return withTemplatesAppended(rest as DataDocument, added);
}

export function useTemplates(options: TemplatesOptions): TemplatesApi {
  const { page, data, setData, screenKey, screens } = options;
  const now = useRef(options);
  now.current = options;
  const [mode, setMode] = useState<TemplateMode>("all");
  const [screen, setScreen] = useState("");
  const list = useMemo(() => mergedCatalogue(data.myTpls), [data.myTpls]);
  const templateScreens = useMemo(() => templateScreensOf(data, screens), [data, screens]);
  const modeNow = useRef(mode);
  modeNow.current = mode;
  const screenNow = useRef(screen);
  screenNow.current = screen;

  const applyLook = useCallback(async (look: Look) => {
    const { render = renderLook, fetchImpl, patchSettings } = now.current;
    const { patch, image } = lookValues(look, render);
    if (image !== null) patch.bgImage = await inlineImage(image, fetchImpl);
    patchSettings(patch);
  }, []);

  const apply = useCallback(
    async (t: Template) => {
      const opts = now.current;
      const look = effectiveLook(t);
      const templateMode = modeNow.current;
      if (appliesLookOnly(t, templateMode)) {
        if (look === null) {
          notice(NO_OWN_LOOK);
          return;
        }
        await applyLook(look);
        // At the first start the board is still empty: the welcome stays until closed.
        if (now.current.data.welcomed === true) opts.closePicker();
        return;
      }
      const withLook = templateMode === "all" ? look : null;
      if (withLook !== null) await applyLook(withLook);
      let desktopDir = "";
      if (needsDesktopDir(t)) desktopDir = await command("desktop_dir").catch(() => "");
      const target = templateTarget({
        templateScreen: screenNow.current,
        templateScreens: templateScreensOf(opts.data, opts.screens),
        settingsWindow: opts.page.view === "settings",
        doc: opts.data,
        screens: opts.screens,
        screenKey: opts.screenKey,
      });
      const makeId = opts.makeId ?? newId;
      opts.setData((doc) => withTemplateApplied(doc, t, { screenKey: target, look: withLook, desktopDir, makeId }));
      opts.closePicker();
    },
    [applyLook],
  );

  const saveLayout = useCallback(async () => {
    const opts = now.current;
    const layout = shownLayout(opts.data, opts.screenKey);
    if (layout === undefined) return;
    const name = await askText(TEMPLATE_NAME_QUESTION, layout.name);
    if (name === null) return;
    const panels = (Array.isArray(layout.panels) ? layout.panels.filter(isPlainObject) : []).map((p) => {
      const { id: _id, ...rest } = p as Panel;
      return rest;
    });
    const tpl: Record<string, unknown> = {
      id: (opts.makeId ?? newId)(),
      name,
      desc: MY_TEMPLATE_DESC,
      icon: "sparkles",
      mine: true,
      panels,
    };
    if (layout.look !== undefined) tpl.lk = layout.look;
    opts.setData((doc) => withTemplatesAppended(doc, [tpl]));
    opts.closeLayoutMenu?.();
    notice(savedNotice(name));
  }, []);

  const saveLook = useCallback((name: string) => {
    const opts = now.current;
    const id = (opts.makeId ?? newId)();
    opts.setData((doc) =>
      withTemplatesAppended(doc, [
        {
          id,
          name,
          desc: LOOK_TEMPLATE_DESC,
          icon: "sparkles",
          mine: true,
          lookOnly: true,
          lk: { s: { ...defaultSettings, ...storedSettings(doc.settings) } },
        },
      ]),
    );
  }, []);

  const remove = useCallback((id: string) => {
    now.current.setData((doc) =>
      Array.isArray(doc.myTpls)
        ? { ...doc, myTpls: doc.myTpls.filter((t) => !(isPlainObject(t) && t.mine === true && t.id === id)) }
        : doc,
    );
  }, []);

  const exportAll = useCallback(async () => {
    const stored = now.current.data.myTpls;
    const count = userTemplates(stored).length;
    if (count === 0) {
      notice(NOTHING_TO_EXPORT);
      return;
    }
    const path = await saveDialog({ title: EXPORT_TITLE, defaultPath: EXPORT_FILE_NAME, filters: TEMPLATE_FILTERS }).catch(() => null);
    if (path === null) return;
    try {
      await command("write_text_file", { path, content: templateExportText(stored) });
      notice(exportedNotice(Array.isArray(stored) ? stored.length : count));
    } catch (error) {
      notice(exportFailed(errorText(error)));
    }
  }, []);

  const importFile = useCallback(async () => {
    const path = await openDialog({ title: IMPORT_TITLE, filters: TEMPLATE_FILTERS }).catch(() => null);
    if (path === null) return;
    try {
      const text = await command("read_text_file", { path });
      const opts = now.current;
      const added = importedTemplates(text, opts.data.myTpls, opts.makeId ?? newId);
      opts.setData((doc) => withTemplatesAppended(doc, added));
      notice(importedNotice(added.length));
    } catch (error) {
      notice(importFailed(errorText(error)));
    }
  }, []);

  // Old documents' profiles, whenever they appear: the main window's alone.
  const profiles = data.profiles;
  useEffect(() => {
    if (page.secondary || !Array.isArray(profiles) || profiles.length === 0) return;
    setData(withLegacyProfilesMigrated);
  }, [page.secondary, profiles, setData]);

  const shownScreen = templateScreens.some((s) => s.key === screen) ? screen : screenKey;
  return useStableRecord({
    list,
    mode,
    setMode,
    screens: templateScreens,
    screen: shownScreen,
    chosenScreen: screen,
    setScreen,
    apply,
    saveLayout,
    saveLook,
    remove,
    exportAll,
    importFile,
  });
}

/** What the settings page of templates is given. */
export interface TemplateSettingsProps {
  tpls: Template[];
  onApplyTpl: (t: Template) => Promise<void>;
  onDeleteTpl: (id: string) => void;
  tplMode: TemplateMode;
  onTplMode: (mode: TemplateMode) => void;
  onExportTpls: () => Promise<void>;
  onImportTpls: () => Promise<void>;
  onSaveProfile: (name: string) => void;
  tplScreens: { key: string; name: string }[];
  tplScreen: string;
  onTplScreen: (key: string) => void;
}

/** The settings page's bundle: its screen is the chosen one when offered, else the main screen. */
export function templateSettingsProps(api: TemplatesApi, data: DataDocument, screens: readonly ScreenInfo[]): TemplateSettingsProps {
  const main = typeof data.screen === "string" && data.screen !== "" ? data.screen : (screens.find((s) => s.primary)?.key ?? "");
  return {
    tpls: api.list,
    onApplyTpl: api.apply,
    onDeleteTpl: api.remove,
    tplMode: api.mode,
    onTplMode: api.setMode,
    onExportTpls: api.exportAll,
    onImportTpls: api.importFile,
    onSaveProfile: api.saveLook,
    tplScreens: api.screens,
    tplScreen: api.screens.some((s) => s.key === api.chosenScreen) ? api.chosenScreen : main,
    onTplScreen: api.setScreen,
  };
}
