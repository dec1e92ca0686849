// The user document: its read-time repairs and migrations, and its loading.

import { newestBackup, type BackupFile } from "./backupFiles";
import { browserCopyState, DATA_STORAGE_KEY, noteDataFile } from "./browserCopy";
import { newId } from "./ids";
import { isPlainObject, parseJsonObject } from "./json";
import { invoke } from "./shell";
import type { DataDocument } from "./types";

export { DATA_STORAGE_KEY };
export const dataVersion = 2;
export const defaultHotkey = "Ctrl+Shift+Space";
export const defaultDesktopHotkey = "Ctrl+Alt+D";

/** Version of the tile icons; other values make every tile be inspected again. */
export const ICON_VERSION = 2;
export const DEFAULT_GROUP = "Général";
export const DEFAULT_LAYOUT_NAME = "Principale";

export const LOAD_WARNING = "Lecture du fichier de données impossible";

/**
 * Repairs and migrates a parsed document. Accepts anything JSON can produce:
 * a root that is not a plain object reads as an empty document. Keys the
 * program does not know pass through unchanged.
 */
export function normalizeData(input: unknown): DataDocument {
  const source: Record<string, unknown> = isPlainObject(input) ? input : {};

  // Guarded lists: a present but invalid value never survives. Group names
  // that are not texts are dropped; a list left empty gets the default group.
  const groups = Array.isArray(source.groups)
    ? source.groups.filter((g): g is string => typeof g === "string")
    : [];
  const doc: Record<string, unknown> = {
    ...source,
    groups: groups.length > 0 ? groups : [DEFAULT_GROUP],
    tiles: Array.isArray(source.tiles) ? source.tiles : [],
    workspaces: Array.isArray(source.workspaces) ? source.workspaces : [],
  };

  // Layouts: elements that are not objects cannot be layouts and are left
  // out; no usable layout at all is the "missing" case, which takes over the
  // legacy single board.
  const layouts = Array.isArray(source.layouts) ? source.layouts.filter(isPlainObject) : [];
  if (layouts.length === 0) {
    const legacy = source.board;
    layouts.push({
      id: newId(),
      name: DEFAULT_LAYOUT_NAME,
      panels: legacy !== undefined && legacy !== null ? legacy : [],
    });
  }
  doc.layouts = layouts;
  delete doc.board;

  if (!layouts.some((layout) => layout.id === doc.activeLayout)) {
    doc.activeLayout = layouts[0].id;
  }

  if (doc.iconVer !== ICON_VERSION) {
    doc.tiles = (doc.tiles as unknown[]).map((tile) => {
      if (!isPlainObject(tile)) return tile;
      const { icon: _icon, kind: _kind, ...rest } = tile;
      return rest;
    });
    doc.iconVer = ICON_VERSION;
  }

  doc.v = dataVersion;
  return doc as DataDocument;
}

/** Where the loaded document came from. */
export type LoadSource =
  /** The data file. */
  | "file"
  /** No data file yet (or an empty one): the browser copy or an empty document. */
  | "absent"
  /**
   * The data file could not be read, or is not a JSON object nested at most
   * `MAX_JSON_DEPTH` deep: the browser copy or an empty document.
   */
  | "failed"
  /**
   * The browser copy, which holds changes that saves failing at the time
   * never wrote into the data file (still the file it was then); the main
   * window saves it and says so.
   */
  | "browser";

export interface LoadResult {
  doc: DataDocument;
  source: LoadSource;
  /** Why the data file could not be used, when `source` is "failed". */
  failure?: string;
  /** What the data folder held: no data file, or an empty one (the loaded document is then no file's). */
  file?: "missing" | "empty";
  /**
   * With `file` set: the newest of the backups, which the main window offers
   * (and it writes nothing over the data file before the user's first change).
   */
  backup?: BackupFile;
  /**
   * The browser copy's text when it holds changes that failed saves never
   * wrote and another program has written the data file since: the main
   * window offers it beside the file's board.
   */
  unsavedCopy?: string;
}

function readBrowserCopy(): DataDocument | null {
  try {
    const text = localStorage.getItem(DATA_STORAGE_KEY);
    if (!text) return null;
    return normalizeData(parseJsonObject(text));
  } catch {
    return null;
  }
}

function browserCopyText(): string | null {
  try {
    return localStorage.getItem(DATA_STORAGE_KEY) || null;
  } catch {
    return null;
  }
}

/**
 * Loads the document through the host, falling back on the browser copy and
 * then on an empty document. Never fails. Also tells where the document came
 * from, so that the main window does not overwrite a data file it could not
 * read before the user has changed anything. A browser copy marked as newer
 * than the data file just read (saves failed after that file was written)
 * wins over it; one whose changes another program's write has passed over
 * is handed on beside the file's document.
 */
export async function loadDataWithSource(): Promise<LoadResult> {
  let source: LoadSource = "absent";
  let failure: string | undefined;
  let file: LoadResult["file"];
  try {
    const text = await invoke<unknown>("load_data");
    if (text !== null && text !== undefined && typeof text !== "string") {
      throw new Error("réponse inattendue de load_data");
    }
    const read = text ?? null;
    noteDataFile(read);
    if (read === null || read === "") file = read === null ? "missing" : "empty";
    const state = browserCopyState(read);
    const copy = state === "newer" ? readBrowserCopy() : null;
    if (file === undefined) {
      if (copy !== null) return { doc: copy, source: "browser" };
      const doc = normalizeData(parseJsonObject(read as string));
      const apart = state === "apart" ? browserCopyText() : null;
      return apart === null ? { doc, source: "file" } : { doc, source: "file", unsavedCopy: apart };
    }
    if (copy !== null) source = "browser";
  } catch (error) {
    console.warn(LOAD_WARNING, error);
    noteDataFile(undefined);
    source = "failed";
    failure = error instanceof Error ? error.message : String(error);
  }
  const doc = readBrowserCopy() ?? normalizeData({});
  if (failure !== undefined) return { doc, source, failure };
  if (file === undefined) return { doc, source };
  const backup = await newestBackup();
  return backup === null ? { doc, source, file } : { doc, source, file, backup };
}

/** Loads the document (see `loadDataWithSource`); always resolves. */
export async function loadData(): Promise<DataDocument> {
  return (await loadDataWithSource()).doc;
}
