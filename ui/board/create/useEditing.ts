// The window state of the root's editors and dialogs: the compartment
// editor's target, the tile and group editors, the add dialog of a tiles
// compartment, the template picker and the zone waiting to be arranged,
// with the operations that open them and store what they return.

import { createContext, useCallback, useContext, useEffect, useRef, useState } from "react";
import { askText, confirmBox, openDialogMany } from "../../core/dialogs";
import { useShellEvent } from "../../core/events";
import type { FrameState } from "../../core/frame/useFrame";
import type { PageIdentity } from "../../core/page";
import type { DataDocument, DataUpdate, Panel, Tile } from "../../core/types";
import { groupsOf, panelSource, tilesOf, type GroupEdit } from "../tiles/logic";
import type { PanelEditorValues } from "../editors/values";
import type { TilesApi } from "../tiles/useTiles";
import type { BoardApi } from "../panels/useBoard";
import {
  canAddToPanel,
  deletePlan,
  deleteQuestion,
  groupEditorInitial,
  needsWelcome,
  newPanelValues,
  pickPanelEditorFields,
  tileEditorInitial,
  tileEditPatch,
  visibleBoardHeight,
  panelDeletion,
  withPanelSaved,
  withZoneVeil,
  ZONE_QUESTION,
  type EditorTarget,
  type TileEditorResult,
  type TileEditorValues,
} from "./logic";
import { newId } from "../../core/ids";
import { useStableRecord } from "../../core/stableRecord";

export const LINK_QUESTION = "Adresse du lien (https://…)";
export const FILES_TITLE = "Choisir un programme, un raccourci ou un fichier";
export const FOLDERS_TITLE = "Choisir un ou plusieurs dossiers";

export interface PanelEditorState {
  target: EditorTarget;
  /** Read once when the editor opens. */
  initial: PanelEditorValues;
}

export interface TileEditorState {
  id: string;
  initial: TileEditorValues;
}

export interface GroupEditorState {
  name: string;
  initial: { name: string; emoji?: string; color?: string };
}

export interface EditingApi {
  /** The compartment editor, open while set. */
  panelEditor: PanelEditorState | null;
  openNewPanel: () => void;
  editPanel: (panel: Panel) => void;
  closePanelEditor: () => void;
  /** The compartment editor's save; the editor closes. */
  savePanel: (result: PanelEditorValues) => Promise<void>;
  /** Deletes a compartment of the current layout, asking first when tiles go with it. */
  deletePanel: (id: string) => Promise<void>;

  tileEditor: TileEditorState | null;
  editTile: (tile: Tile) => void;
  closeTileEditor: () => void;
  saveTile: (values: TileEditorResult) => void;

  groupEditor: GroupEditorState | null;
  editGroup: (name: string) => void;
  closeGroupEditor: () => void;
  saveGroup: (values: GroupEdit) => void;
  deleteEditedGroup: () => Promise<void>;

  /** The tiles compartment the add dialog adds to. */
  addTarget: Panel | null;
  addToPanel: (panel: Panel) => void;
  closeAddDialog: () => void;
  addFiles: () => Promise<void>;
  addFolders: () => Promise<void>;
  addLink: () => void;

  templatesOpen: boolean;
  openTemplates: () => void;
  /** Closing the picker marks the welcome as seen. */
  closeTemplates: () => void;

  /** A zone just created, to be arranged once its rectangle is known. */
  pendingZone: string | null;
  clearPendingZone: () => void;
}

export interface EditingOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  frame: Pick<FrameState, "screenKey" | "transparent">;
  tiles: Pick<TilesApi, "addPaths" | "patchTile" | "renameGroup" | "deleteGroup">;
  /** The board's undo history, told what a deletion takes with the compartment. */
  board?: Pick<BoardApi, "noteRemoved">;
  /** Ids of new compartments (tests). */
  makeId?: () => string;
  /** False when the start has something else to tell first (an unreadable data file): no welcome. */
  welcome?: boolean;
}

export function useEditing({ page, data, setData, frame, tiles, board, makeId = newId, welcome = true }: EditingOptions): EditingApi {
  const dataNow = useRef(data);
  dataNow.current = data;
  const frameNow = useRef(frame);
  frameNow.current = frame;
  const tilesNow = useRef(tiles);
  tilesNow.current = tiles;
  const boardNow = useRef(board);
  boardNow.current = board;
  const makeIdNow = useRef(makeId);
  makeIdNow.current = makeId;

  // The compartment editor.
  const [panelEditor, setPanelEditor] = useState<PanelEditorState | null>(null);
  const panelEditorNow = useRef(panelEditor);
  panelEditorNow.current = panelEditor;
  const openNewPanel = useCallback(() => setPanelEditor({ target: "new", initial: newPanelValues() }), []);
  const editPanel = useCallback(
    (panel: Panel) => setPanelEditor({ target: panel, initial: pickPanelEditorFields(panel) }),
    [],
  );
  const closePanelEditor = useCallback(() => setPanelEditor(null), []);

  const [pendingZone, setPendingZone] = useState<string | null>(null);
  const clearPendingZone = useCallback(() => setPendingZone(null), []);

  const savePanel = useCallback(
    async (result: PanelEditorValues) => {
      const open = panelEditorNow.current;
      if (open === null) return;
      const target = open.target;
      const isZone = target === "new" && result.kind === "zone";
      const { screenKey, transparent } = frameNow.current;
      // Asked before anything is stored; the zone is added whatever the answer.
      const veil = isZone && !transparent ? await confirmBox(ZONE_QUESTION) : false;
      const id = target === "new" ? makeIdNow.current() : target.id;
      const height = visibleBoardHeight();
      setData((doc) => {
        const saved = withPanelSaved(doc, target, result, { screenKey, makeId: () => id, height }).doc;
        return veil ? withZoneVeil(saved, screenKey) : saved;
      });
      if (isZone) setPendingZone(id);
      setPanelEditor(null);
    },
    [setData],
  );

  const deletePanel = useCallback(
    async (id: string) => {
      const plan = deletePlan(dataNow.current, frameNow.current.screenKey, id);
      if (plan === null) return;
      const question = deleteQuestion(plan);
      if (question !== null && !(await confirmBox(question))) return;
      const screenKey = frameNow.current.screenKey;
      const { doc, removed } = panelDeletion(dataNow.current, screenKey, id);
      if (doc === dataNow.current) return;
      if (removed !== null) boardNow.current?.noteRemoved(removed);
      setData(doc);
    },
    [setData],
  );

  // The tile editor.
  const [tileEditor, setTileEditor] = useState<TileEditorState | null>(null);
  const tileEditorNow = useRef(tileEditor);
  tileEditorNow.current = tileEditor;
  const editTile = useCallback((tile: Tile) => setTileEditor({ id: tile.id, initial: tileEditorInitial(tile) }), []);
  const closeTileEditor = useCallback(() => setTileEditor(null), []);
  const saveTile = useCallback((values: TileEditorResult) => {
    const open = tileEditorNow.current;
    if (open === null) return;
    const tile = tilesOf(dataNow.current).find((t) => t.id === open.id);
    if (tile !== undefined) {
      const patch = tileEditPatch(tile, values);
      if (patch === null) return;
      tilesNow.current.patchTile(tile.id, patch);
    }
    setTileEditor(null);
  }, []);

  // The group editor. It closes by itself once its group is gone (deleted
  // here, or renamed or deleted in another window).
  const [groupEditor, setGroupEditor] = useState<GroupEditorState | null>(null);
  const groupEditorNow = useRef(groupEditor);
  groupEditorNow.current = groupEditor;
  const editGroup = useCallback((name: string) => {
    if (!groupsOf(dataNow.current).includes(name)) return;
    setGroupEditor({ name, initial: groupEditorInitial(dataNow.current, name) });
  }, []);
  const closeGroupEditor = useCallback(() => setGroupEditor(null), []);
  const saveGroup = useCallback((values: GroupEdit) => {
    const open = groupEditorNow.current;
    if (open === null) return;
    if (tilesNow.current.renameGroup(open.name, values)) setGroupEditor(null);
  }, []);
  const deleteEditedGroup = useCallback(async () => {
    const open = groupEditorNow.current;
    if (open !== null) await tilesNow.current.deleteGroup(open.name);
  }, []);
  const groupList = data.groups;
  useEffect(() => {
    if (groupEditor === null) return;
    if (!(Array.isArray(groupList) && groupList.includes(groupEditor.name))) setGroupEditor(null);
  }, [groupList, groupEditor]);

  // The add dialog of a tiles compartment.
  const [addTarget, setAddTarget] = useState<Panel | null>(null);
  const addTargetNow = useRef(addTarget);
  addTargetNow.current = addTarget;
  const addToPanel = useCallback((panel: Panel) => {
    if (canAddToPanel(panel)) setAddTarget(panel);
  }, []);
  const closeAddDialog = useCallback(() => setAddTarget(null), []);
  /** Closes the dialog first and answers the group the choice adds to. */
  const takeAddTarget = useCallback((): string | null => {
    const panel = addTargetNow.current;
    setAddTarget(null);
    return panel === null ? null : panelSource(panel);
  }, []);
  const addChosen = useCallback(
    async (directory: boolean) => {
      const group = takeAddTarget();
      if (group === null) return;
      const paths = await openDialogMany({ title: directory ? FOLDERS_TITLE : FILES_TITLE, directory });
      if (paths.length > 0) tilesNow.current.addPaths(paths, group);
    },
    [takeAddTarget],
  );
  const addFiles = useCallback(() => addChosen(false), [addChosen]);
  const addFolders = useCallback(() => addChosen(true), [addChosen]);
  const addLink = useCallback(async () => {
    const group = takeAddTarget();
    if (group === null) return;
    const answer = await askText(LINK_QUESTION);
    if (answer !== null) tilesNow.current.addPaths([answer], group);
  }, [takeAddTarget]);

  // The template picker; at the first start it opens by itself in the main window.
  const [templatesOpen, setTemplatesOpen] = useState(() => welcome && !page.secondary && needsWelcome(data));
  const openTemplates = useCallback(() => setTemplatesOpen(true), []);
  const closeTemplates = useCallback(() => {
    setTemplatesOpen(false);
    setData((doc) => (doc.welcomed === true ? doc : { ...doc, welcomed: true }));
  }, [setData]);

  // The tray's "new-panel" reaches the main window only.
  useShellEvent("new-panel", openNewPanel, !page.secondary);

  return useStableRecord({
    panelEditor,
    openNewPanel,
    editPanel,
    closePanelEditor,
    savePanel,
    deletePanel,
    tileEditor,
    editTile,
    closeTileEditor,
    saveTile,
    groupEditor,
    editGroup,
    closeGroupEditor,
    saveGroup,
    deleteEditedGroup,
    addTarget,
    addToPanel,
    closeAddDialog,
    addFiles,
    addFolders,
    addLink,
    templatesOpen,
    openTemplates,
    closeTemplates,
    pendingZone,
    clearPendingZone,
  });
}

export const EditingContext = createContext<EditingApi | null>(null);

/** The editors' state and operations; only inside `AppRoot`. */
export function useEditingApi(): EditingApi {
  const api = useContext(EditingContext);
  if (api === null) throw new Error("useEditingApi outside AppRoot");
  return api;
}
