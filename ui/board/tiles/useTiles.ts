// The tile operations of the application root and the window state behind
// them: routine selection, the files-dragged-over flag, the tile drag, the
// native file drops and the inspection of new tiles (main window only).

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import { command, errorText } from "../../core/commands";
import { askText, confirmBox, notice } from "../../core/dialogs";
import { useShellEvent } from "../../core/events";
import type { FrameState } from "../../core/frame/useFrame";
import { isPlainObject } from "../../core/json";
import type { PageIdentity } from "../../core/page";
import type { DataDocument, DataUpdate, Routine, Tile } from "../../core/types";
import {
  DRAG_THRESHOLD_PX,
  routinePlan,
  tilesOf,
  tilesToInspect,
  withGroupAdded,
  withGroupDeleted,
  withGroupRenamed,
  withInspections,
  type InspectionAnswer,
  withPathsAdded,
  withRoutineRemoved,
  withRoutineSaved,
  withTileDropped,
  withTilePatched,
  withTileRemoved,
  type GroupEdit,
} from "./logic";

export const LAUNCH_FAILED = "Impossible d'ouvrir : ";
export const GROUP_EXISTS = "Ce groupe existe déjà.";
export const NEW_LINK_QUESTION = "Lien ou chemin à ajouter (https://… ou C:\\…)";
export const NEW_GROUP_QUESTION = "Nom du nouveau groupe";
/** How long inspection answers are gathered before they are stored together. */
export const INSPECTION_BATCH_MS = 50;

export interface TilesApi {
  addPaths: (paths: readonly string[], group?: string | null) => void;
  launchTile: (tile: Tile) => Promise<void>;
  launchRoutine: (routine: Routine) => void;
  patchTile: (id: string, patch: Partial<Tile>) => void;
  removeTile: (id: string) => void;
  promptNewLink: () => void;
  promptNewGroup: () => void;
  /** False when the new name is taken (a notice said so). */
  renameGroup: (old: string, edit: GroupEdit) => boolean;
  deleteGroup: (name: string) => Promise<void>;
  saveRoutine: () => void;
  removeRoutine: (routine: Routine) => Promise<void>;

  selecting: boolean;
  startRoutine: () => void;
  cancelRoutine: () => void;
  selection: string[];
  routineName: string;
  setRoutineName: (name: string) => void;
  /** A click on a tile: selection toggle, launch, or nothing right after a drag. */
  activateTile: (tile: Tile) => void;

  /** Files are dragged over the window. */
  dragOver: boolean;
  /** The tile being dragged and the one under it. */
  dragging: string | null;
  overTile: string | null;
  /** A press of the primary button on a tile, outside its actions. */
  pressTile: (tile: Tile, x: number, y: number) => void;

  /** Opens the tile editor; absent until an editor is plugged in. */
  editTile?: (tile: Tile) => void;
}

export interface TilesOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  frame: Pick<FrameState, "group" | "chooseGroup">;
}

/** The nearest value of a data attribute at a client point. */
function attributeAt(x: number, y: number, selector: string, attribute: string): string | null {
  const element = typeof document.elementFromPoint === "function" ? document.elementFromPoint(x, y) : null;
  const holder = element?.closest(selector);
  return holder?.getAttribute(attribute) ?? null;
}

function isDropPayload(p: unknown): p is { type: string; paths: unknown[]; position: { x: number; y: number } } {
  return isPlainObject(p) && typeof p.type === "string";
}

export function useTiles({ page, data, setData, frame }: TilesOptions): TilesApi {
  const groupNow = useRef(frame.group);
  groupNow.current = frame.group;
  const dataNow = useRef(data);
  dataNow.current = data;

  const addPaths = useCallback(
    (paths: readonly string[], group?: string | null) =>
      setData((doc) => withPathsAdded(doc, paths, groupNow.current, group)),
    [setData],
  );

  const launchTile = useCallback(async (tile: Tile) => {
    const args = typeof tile.args === "string" && tile.args !== "" ? { target: tile.target, args: tile.args } : { target: tile.target };
    try {
      await command("launch", args);
    } catch (error) {
      notice(LAUNCH_FAILED + errorText(error));
    }
  }, []);

  // Routine launches still pending end with the window.
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  const launchRoutine = useCallback(
    (routine: Routine) => {
      for (const { tile, delayMs } of routinePlan(dataNow.current, routine)) {
        if (delayMs === 0) {
          void launchTile(tile);
          continue;
        }
        const timer = setTimeout(() => {
          timers.current.delete(timer);
          void launchTile(tile);
        }, delayMs);
        timers.current.add(timer);
      }
    },
    [launchTile],
  );

  const patchTile = useCallback(
    (id: string, patch: Partial<Tile>) => setData((doc) => withTilePatched(doc, id, patch)),
    [setData],
  );
  const removeTile = useCallback((id: string) => setData((doc) => withTileRemoved(doc, id)), [setData]);

  const promptNewLink = useCallback(async () => {
    const answer = await askText(NEW_LINK_QUESTION);
    if (answer !== null) addPaths([answer]);
  }, [addPaths]);

  const { chooseGroup } = frame;
  const promptNewGroup = useCallback(async () => {
    const answer = await askText(NEW_GROUP_QUESTION);
    if (answer === null) return;
    const added = withGroupAdded(dataNow.current, answer);
    if (added === null) return;
    setData((doc) => withGroupAdded(doc, answer)?.doc ?? doc);
    chooseGroup(added.name);
  }, [setData, chooseGroup]);

  const renameGroup = useCallback(
    (old: string, edit: GroupEdit) => {
      const next = withGroupRenamed(dataNow.current, old, edit);
      if (next === "taken") {
        notice(GROUP_EXISTS);
        return false;
      }
      setData((doc) => {
        const result = withGroupRenamed(doc, old, edit);
        return result === "taken" ? doc : result;
      });
      if (groupNow.current === old) chooseGroup(edit.name.trim());
      return true;
    },
    [setData, chooseGroup],
  );

  const deleteGroup = useCallback(
    async (name: string) => {
      const ok = await confirmBox(
        "Supprimer le groupe « " + name + " » ? Ses tuiles seront déplacées dans un autre groupe.",
      );
      if (!ok) return;
      setData((doc) => withGroupDeleted(doc, name));
      chooseGroup("Tout");
    },
    [setData, chooseGroup],
  );

  // Routine selection.
  const [selecting, setSelecting] = useState(false);
  const [selection, setSelection] = useState<string[]>([]);
  const [routineName, setRoutineName] = useState("");
  const startRoutine = useCallback(() => {
    setSelecting(true);
    setSelection([]);
  }, []);
  const cancelRoutine = useCallback(() => {
    setSelecting(false);
    setSelection([]);
  }, []);
  const selectionNow = useRef(selection);
  selectionNow.current = selection;
  const nameNow = useRef(routineName);
  nameNow.current = routineName;
  const saveRoutine = useCallback(() => {
    const name = nameNow.current;
    const chosen = selectionNow.current;
    setData((doc) => withRoutineSaved(doc, name, chosen));
    setSelecting(false);
    setSelection([]);
    setRoutineName("");
  }, [setData]);
  const removeRoutine = useCallback(
    async (routine: Routine) => {
      if (!(await confirmBox("Supprimer la routine « " + routine.name + " » ?"))) return;
      setData((doc) => withRoutineRemoved(doc, routine.id));
    },
    [setData],
  );

  // The tile drag.
  const [dragging, setDragging] = useState<string | null>(null);
  const [overTile, setOverTile] = useState<string | null>(null);
  const justDragged = useRef(false);
  const dragCleanup = useRef<(() => void) | null>(null);
  useEffect(() => () => dragCleanup.current?.(), []);

  const pressTile = useCallback(
    (tile: Tile, x0: number, y0: number) => {
      if (selecting) return;
      dragCleanup.current?.();
      let started = false;
      const onMove = (event: PointerEvent) => {
        if (!started) {
          if (Math.hypot(event.clientX - x0, event.clientY - y0) <= DRAG_THRESHOLD_PX) return;
          started = true;
          setDragging(tile.id);
        }
        const under = attributeAt(event.clientX, event.clientY, "[data-tile]", "data-tile");
        setOverTile(under !== null && under !== tile.id ? under : null);
      };
      const onUp = (event: PointerEvent) => {
        cleanup();
        if (!started) return;
        justDragged.current = true;
        setTimeout(() => {
          justDragged.current = false;
        }, 0);
        setDragging(null);
        setOverTile(null);
        const { clientX: x, clientY: y } = event;
        const group =
          attributeAt(x, y, "[data-group]", "data-group") ?? attributeAt(x, y, "[data-pgroup]", "data-pgroup");
        const over = attributeAt(x, y, "[data-tile]", "data-tile");
        setData((doc) => withTileDropped(doc, { id: tile.id, group, over, copy: event.ctrlKey }));
      };
      const cleanup = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        dragCleanup.current = null;
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      dragCleanup.current = cleanup;
    },
    [selecting, setData],
  );

  const activateTile = useCallback(
    (tile: Tile) => {
      if (justDragged.current) return;
      if (selecting) {
        setSelection((list) => (list.includes(tile.id) ? list.filter((id) => id !== tile.id) : [...list, tile.id]));
        return;
      }
      void launchTile(tile);
    },
    [selecting, launchTile],
  );

  // Files dragged in from the desktop; every window handles its own drops.
  const [dragOver, setDragOver] = useState(false);
  useShellEvent("shell-drag-drop", (payload) => {
    if (!isDropPayload(payload)) return;
    if (payload.type === "enter" || payload.type === "over") setDragOver(true);
    else if (payload.type === "leave") setDragOver(false);
    else if (payload.type === "drop") {
      setDragOver(false);
      const paths = Array.isArray(payload.paths) ? payload.paths.filter((p): p is string => typeof p === "string" && p !== "") : [];
      if (paths.length === 0) return;
      const pos: Record<string, unknown> = isPlainObject(payload.position) ? payload.position : {};
      const ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
      const x = Number(pos.x) / ratio;
      const y = Number(pos.y) / ratio;
      const group = Number.isFinite(x) && Number.isFinite(y) ? attributeAt(x, y, "[data-pgroup]", "data-pgroup") : null;
      addPaths(paths, group);
    }
  });

  // Inspection of tiles without a kind (main window only). An answer is
  // applied to the document as it is then, and only to a tile that still has
  // the inspected target, so answers arriving together never undo each other.
  // Answers are gathered for a moment and stored as one change: a document
  // whose thousands of tiles are all inspected at start-up changes a few
  // times, not once per tile.
  const inspected = useRef(new Set<string>());
  const answers = useRef<InspectionAnswer[]>([]);
  const answersTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const storeAnswer = useCallback(
    (answer: InspectionAnswer) => {
      answers.current.push(answer);
      answersTimer.current ??= setTimeout(() => {
        answersTimer.current = null;
        const batch = answers.current;
        answers.current = [];
        setData((doc) => withInspections(doc, batch));
      }, INSPECTION_BATCH_MS);
    },
    [setData],
  );
  useEffect(
    () => () => {
      if (answersTimer.current !== null) clearTimeout(answersTimer.current);
    },
    [],
  );
  const tiles = data.tiles;
  useEffect(() => {
    if (page.secondary || page.view !== null) return;
    for (const tile of tilesToInspect(tilesOf({ ...dataNow.current, tiles }), inspected.current)) {
      const { id, target } = tile;
      inspected.current.add(id);
      command("inspect", { target }).then(
        (answer) => {
          if (!isPlainObject(answer) || typeof answer.kind !== "string") return;
          const icon = typeof answer.icon === "string" ? answer.icon : null;
          storeAnswer({ id, target, kind: answer.kind, icon });
        },
        () => inspected.current.delete(id),
      );
    }
  }, [tiles, page.secondary, page.view, storeAnswer]);

  return useMemo(
    () => ({
      addPaths,
      launchTile,
      launchRoutine,
      patchTile,
      removeTile,
      promptNewLink,
      promptNewGroup,
      renameGroup,
      deleteGroup,
      saveRoutine,
      removeRoutine,
      selecting,
      startRoutine,
      cancelRoutine,
      selection,
      routineName,
      setRoutineName,
      activateTile,
      dragOver,
      dragging,
      overTile,
      pressTile,
    }),
    [
      addPaths,
      launchTile,
      launchRoutine,
      patchTile,
      removeTile,
      promptNewLink,
      promptNewGroup,
      renameGroup,
      deleteGroup,
      saveRoutine,
      removeRoutine,
      selecting,
      startRoutine,
      cancelRoutine,
      selection,
      routineName,
      activateTile,
      dragOver,
      dragging,
      overTile,
      pressTile,
    ],
  );
}

export const TilesContext = createContext<TilesApi | null>(null);

/** The tile operations; only inside `AppRoot`. */
export function useTilesApi(): TilesApi {
  const api = useContext(TilesContext);
  if (api === null) throw new Error("useTilesApi outside AppRoot");
  return api;
}
