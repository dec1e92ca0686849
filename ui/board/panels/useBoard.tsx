// The board's window state and operations, owned by the application root:
// organising mode, the flash of `revealPanel`, the undo history of the
// shown layout, the preview of another window's drag, Ctrl+Z / Ctrl+Y.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import type { ScreenInfo } from "../../core/commands";
import { confirmBox } from "../../core/dialogs";
import { useShellEvent } from "../../core/events";
import { shownLayout } from "../../core/frame/logic";
import type { FrameState } from "../../core/frame/useFrame";
import type { DataDocument, DataUpdate, Panel, ScreenKey } from "../../core/types";
import type { Cell, Rect } from "../model/geometry";
import {
  defaultBoardOf,
  layoutPanels,
  panelsOf,
  withBoardToggled,
  withLayoutPanelsSet,
  withPanelMovedToScreen,
  withPanelsUpdated,
} from "../model/document";
import * as ops from "../model/ops";
import { UndoHistory, undoKey } from "../model/undo";
import { type RemovedGroup, withGroupRemoved, withGroupRestored } from "../tiles/removal";
import { ghostFor, GHOST_TIMEOUT_MS } from "./ghost";

export const PANEL_FLASH_MS = 1500;
export const RESET_QUESTION = "Remettre la disposition par défaut ?";

export interface BoardApi {
  /** The shown layout's id ("" when the document has none) and panels. */
  layoutId: string;
  panels: Panel[];
  editing: boolean;
  setEditing: (on: boolean) => void;
  flashId: string | null;
  ghost: Rect | null;
  /** The screens this window knows (none until the screen list arrives). */
  screens: readonly ScreenInfo[];
  updatePanels: (fn: (panels: Panel[]) => Panel[]) => void;
  patchPanel: (id: string, patch: Partial<Panel>) => void;
  showTab: (id: string) => void;
  mergePanels: (draggedId: string, targetId: string) => void;
  detachTab: (id: string) => void;
  bringToFront: (id: string) => void;
  sendToBack: (id: string) => void;
  movePanelToScreen: (id: string, screen: ScreenKey, cell?: Cell) => void;
  toggleBoard: () => void;
  resetBoard: () => Promise<void>;
  revealPanel: (panel: Panel) => void;
  undoPanels: () => void;
  redoPanels: () => void;
  canUndo: () => boolean;
  /** The next change of the panels also removed this group and its tiles: its undo brings them back. */
  noteRemoved: (what: RemovedGroup) => void;
  canRedo: () => boolean;
}

export interface BoardOptions {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  frame: FrameState;
  screens?: readonly ScreenInfo[];
}

const NO_SCREENS: readonly ScreenInfo[] = [];

export function useBoard({ data, setData, frame, screens = NO_SCREENS }: BoardOptions): BoardApi {
  const screenKey = frame.screenKey;
  const layout = shownLayout(data, screenKey);
  const layoutId = layout?.id ?? "";
  const panels = useMemo(() => panelsOf(layout), [layout]);
  const [editing, setEditing] = useState(false);
  const [flashId, setFlashId] = useState<string | null>(null);
  const flashTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const dataNow = useRef(data);
  dataNow.current = data;
  const keyNow = useRef(screenKey);
  keyNow.current = screenKey;

  // Undo: the history watches every new panels array of the shown layout.
  const history = useRef<UndoHistory<RemovedGroup> | null>(null);
  history.current ??= new UndoHistory<RemovedGroup>();
  useEffect(() => {
    history.current?.observe(layoutId, panels);
  }, [layoutId, panels]);
  useEffect(() => () => history.current?.dispose(), []);

  const updatePanels = useCallback(
    (fn: (panels: Panel[]) => Panel[]) => setData((doc) => withPanelsUpdated(doc, keyNow.current, fn)),
    [setData],
  );
  const patchPanel = useCallback((id: string, patch: Partial<Panel>) => updatePanels((ps) => ops.patchPanel(ps, id, patch)), [updatePanels]);
  const showTab = useCallback((id: string) => updatePanels((ps) => ops.showTab(ps, id)), [updatePanels]);
  const mergePanels = useCallback((a: string, b: string) => updatePanels((ps) => ops.mergePanels(ps, a, b)), [updatePanels]);
  const detachTab = useCallback((id: string) => updatePanels((ps) => ops.detachTab(ps, id)), [updatePanels]);
  const bringToFront = useCallback((id: string) => updatePanels((ps) => ops.bringToFront(ps, id)), [updatePanels]);
  const sendToBack = useCallback((id: string) => updatePanels((ps) => ops.sendToBack(ps, id)), [updatePanels]);
  const movePanelToScreen = useCallback(
    (id: string, screen: ScreenKey, cell?: Cell) => setData((doc) => withPanelMovedToScreen(doc, keyNow.current, id, screen, cell)),
    [setData],
  );

  const toggleBoard = useCallback(() => {
    if (dataNow.current.boardOn === true) setEditing(false);
    setData((doc) => withBoardToggled(doc, keyNow.current));
  }, [setData]);

  const resetBoard = useCallback(async () => {
    if (!(await confirmBox(RESET_QUESTION))) return;
    updatePanels(() => defaultBoardOf(dataNow.current));
  }, [updatePanels]);

  const revealPanel = useCallback(
    (panel: Panel) => {
      frame.setSearch("");
      if (typeof panel.tab === "string" && panel.tab !== "" && panel.tabOn !== true) showTab(panel.id);
      if (panel.collapsed === true) patchPanel(panel.id, { collapsed: false });
      setFlashId(panel.id);
      if (flashTimer.current) clearTimeout(flashTimer.current);
      flashTimer.current = setTimeout(() => setFlashId(null), PANEL_FLASH_MS);
      requestAnimationFrame(() => {
        const el = document.querySelector(`.board .panel[data-panel="${CSS.escape(panel.id)}"]`);
        el?.scrollIntoView({ behavior: "smooth", block: "nearest", inline: "nearest" });
      });
    },
    [frame, showTab, patchPanel],
  );
  useEffect(() => () => {
    if (flashTimer.current) clearTimeout(flashTimer.current);
  }, []);

  const undoPanels = useCallback(() => {
    const entry = history.current?.undo((id) => layoutPanels(dataNow.current, id));
    if (!entry) return;
    // What the step removed comes back last gone, first back.
    const removed = [...(entry.removed ?? [])].reverse();
    setData((doc) => removed.reduce(withGroupRestored, withLayoutPanelsSet(doc, entry.id, entry.panels)));
  }, [setData]);
  const redoPanels = useCallback(() => {
    const entry = history.current?.redo((id) => layoutPanels(dataNow.current, id));
    if (!entry) return;
    const removed = entry.removed ?? [];
    setData((doc) => removed.reduce(withGroupRemoved, withLayoutPanelsSet(doc, entry.id, entry.panels)));
  }, [setData]);
  const noteRemoved = useCallback((what: RemovedGroup) => history.current?.noteRemoved(what), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const what = undoKey(event);
      if (what === null) return;
      event.preventDefault();
      if (what === "undo") undoPanels();
      else redoPanels();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [undoPanels, redoPanels]);

  // The preview of a compartment dragged towards this screen from another window.
  const [ghost, setGhost] = useState<Rect | null>(null);
  const ghostTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useShellEvent("panel-ghost", (payload) => {
    if (ghostTimer.current) clearTimeout(ghostTimer.current);
    ghostTimer.current = null;
    const next = ghostFor(payload, keyNow.current);
    setGhost(next);
    if (next) ghostTimer.current = setTimeout(() => setGhost(null), GHOST_TIMEOUT_MS);
  });
  useEffect(() => {
    setGhost(null);
  }, [screenKey]);
  useEffect(() => () => {
    if (ghostTimer.current) clearTimeout(ghostTimer.current);
  }, []);

  const canUndo = useCallback(() => history.current?.canUndo ?? false, []);
  const canRedo = useCallback(() => history.current?.canRedo ?? false, []);

  return useMemo(() => ({
    layoutId,
    panels,
    editing,
    setEditing,
    flashId,
    ghost,
    screens,
    updatePanels,
    patchPanel,
    showTab,
    mergePanels,
    detachTab,
    bringToFront,
    sendToBack,
    movePanelToScreen,
    toggleBoard,
    resetBoard,
    revealPanel,
    undoPanels,
    redoPanels,
    canUndo,
    canRedo,
    noteRemoved,
  }), [
    layoutId, panels, editing, flashId, ghost, screens, updatePanels, patchPanel, showTab, mergePanels, detachTab,
    bringToFront, sendToBack, movePanelToScreen, toggleBoard, resetBoard, revealPanel, undoPanels, redoPanels, canUndo, canRedo,
    noteRemoved,
  ]);
}

export const BoardContext = createContext<BoardApi | null>(null);

/** The board's operations; only inside the application root. */
export function useBoardApi(): BoardApi {
  const api = useContext(BoardContext);
  if (api === null) throw new Error("useBoardApi outside AppRoot");
  return api;
}
