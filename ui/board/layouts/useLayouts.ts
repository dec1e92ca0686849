// The layout operations of the application root: choose, new, copy, rename,
// delete, link and unlink the look; the layout menu's and the deletion
// dialog's open flags; and, in the main window, the tray's layout items and
// its choice.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { command, quietly } from "../../core/commands";
import { askText, confirmBox } from "../../core/dialogs";
import { useShellEvent } from "../../core/events";
import { shownLayout, withShownLayout } from "../../core/frame/logic";
import type { DataDocument, DataUpdate } from "../../core/types";
import { renderLook } from "../../styles/looks";
import {
  layoutList,
  lookPatch,
  trayItems,
  withLayoutAdded,
  withLayoutDeleted,
  withLayoutPicked,
  withLayoutRenamed,
  withLookToggled,
} from "./logic";

export interface LayoutsOptions {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  patchSettings: (patch: Record<string, unknown>) => void;
  /** This window's screen key. */
  screenKey: string;
  /** The main window keeps the tray's items and takes its choice. */
  isMain: boolean;
  /** Turns the board's organising mode on (a new empty layout starts in it). */
  startOrganising: () => void;
  /** How wallpapers are drawn (tests). */
  render?: (name: string) => string;
}

export interface LayoutsApi {
  currentId: string | undefined;
  menuOpen: boolean;
  setMenuOpen: (open: boolean) => void;
  chooseLayout: (id: string) => void;
  toggleLayoutLook: () => void;
  addLayout: (copy: boolean) => Promise<void>;
  renameLayout: () => Promise<void>;
  deleteLayout: (id?: string) => Promise<void>;
  deleteDialogOpen: boolean;
  openDeleteLayouts: () => void;
  closeDeleteLayouts: () => void;
  rulesOpen: boolean;
  openRules: () => void;
  closeRules: () => void;
}

export function useLayouts({ data, setData, patchSettings, screenKey, isMain, startOrganising, render = renderLook }: LayoutsOptions): LayoutsApi {
  const [menuOpen, setMenuOpen] = useState(false);
  const [deleteDialogOpen, setDeleteDialogOpen] = useState(false);
  const [rulesOpen, setRulesOpen] = useState(false);
  const now = useRef({ data, screenKey });
  now.current = { data, screenKey };
  const currentId = shownLayout(data, screenKey)?.id;

  const chooseLayout = useCallback(
    (id: string) => {
      const key = now.current.screenKey;
      const layout = layoutList(now.current.data).find((l) => l.id === id);
      setMenuOpen(false);
      setData((doc) => withShownLayout(doc, id, key));
      const patch = lookPatch(layout, render);
      if (patch !== null) patchSettings(patch);
    },
    [setData, patchSettings, render],
  );

  const toggleLayoutLook = useCallback(() => {
    const { data: doc, screenKey: key } = now.current;
    const id = shownLayout(doc, key)?.id;
    setMenuOpen(false);
    if (id !== undefined) setData((latest) => withLookToggled(latest, id));
  }, [setData]);

  const addLayout = useCallback(
    async (copy: boolean) => {
      const name = await askText(copy ? "Nom de la copie" : "Nom de la nouvelle disposition");
      if (name === null) return;
      const key = now.current.screenKey;
      setMenuOpen(false);
      setData((doc) => withLayoutAdded(doc, name, copy, key));
      if (!copy) startOrganising();
    },
    [setData, startOrganising],
  );

  const renameLayout = useCallback(async () => {
    const current = shownLayout(now.current.data, now.current.screenKey);
    if (current === undefined) return;
    const name = await askText("Nouveau nom", typeof current.name === "string" ? current.name : "");
    if (name === null) return;
    setMenuOpen(false);
    setData((doc) => withLayoutRenamed(doc, current.id, name));
  }, [setData]);

  const deleteLayout = useCallback(
    async (id?: string) => {
      const { data: doc, screenKey: key } = now.current;
      const layouts = layoutList(doc);
      const target = layouts.find((l) => l.id === (id ?? shownLayout(doc, key)?.id));
      if (layouts.length < 2 || target === undefined) return;
      const name = typeof target.name === "string" ? target.name : "";
      if (!(await confirmBox("Supprimer la disposition « " + name + " » ?"))) return;
      setMenuOpen(false);
      setData((latest) => withLayoutDeleted(latest, target.id, now.current.screenKey));
    },
    [setData],
  );

  const openDeleteLayouts = useCallback(() => {
    setMenuOpen(false);
    setDeleteDialogOpen(true);
  }, []);
  const closeDeleteLayouts = useCallback(() => setDeleteDialogOpen(false), []);
  const openRules = useCallback(() => {
    setMenuOpen(false);
    setRulesOpen(true);
  }, []);
  const closeRules = useCallback(() => setRulesOpen(false), []);

  // The tray's items follow the list of layouts and the one shown here.
  const itemsText = JSON.stringify(trayItems(data));
  useEffect(() => {
    if (!isMain) return;
    const items = JSON.parse(itemsText) as [string, string][];
    quietly(command("set_tray_layouts", { items, active: currentId ?? "" }));
  }, [isMain, itemsText, currentId]);

  // A layout chosen in the tray: shown everywhere, without its look.
  useShellEvent("layout-selected", (payload) => setData((doc) => withLayoutPicked(doc, payload)), isMain);

  return useMemo(
    () => ({
      currentId,
      menuOpen,
      setMenuOpen,
      chooseLayout,
      toggleLayoutLook,
      addLayout,
      renameLayout,
      deleteLayout,
      deleteDialogOpen,
      openDeleteLayouts,
      closeDeleteLayouts,
      rulesOpen,
      openRules,
      closeRules,
    }),
    [
      currentId,
      menuOpen,
      chooseLayout,
      toggleLayoutLook,
      addLayout,
      renameLayout,
      deleteLayout,
      deleteDialogOpen,
      openDeleteLayouts,
      closeDeleteLayouts,
      rulesOpen,
      openRules,
      closeRules,
    ],
  );
}
