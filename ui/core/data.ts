// The user document: its read-time repairs and migrations, and its loading.

import { newId } from "./ids";
import { isPlainObject, parseJsonObject } from "./json";
import { invoke } from "./shell";
import type { DataDocument } from "./types";

/** Local-storage key of the browser-side copy of the document. */
export const DATA_STORAGE_KEY = "nusk-data-v1";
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
  | "failed";

export interface LoadResult {
  doc: DataDocument;
  source: LoadSource;
  /** Why the data file could not be used, when `source` is "failed". */
  failure?: string;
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

/**
 * Loads the document through the host, falling back on the browser copy and
 * then on an empty document. Never fails. Also tells where the document came
 * from, so that the main window does not overwrite a data file it could not
 * read before the user has changed anything.
 */
export async function loadDataWithSource(): Promise<LoadResult> {
  let source: LoadSource = "absent";
  let failure: string | undefined;
  try {
    const text = await invoke<unknown>("load_data");
    if (typeof text === "string" && text !== "") {
      return { doc: normalizeData(parseJsonObject(text)), source: "file" };
    }
    if (text !== null && text !== undefined && text !== "") {
      throw new Error("réponse inattendue de load_data");
    }
  } catch (error) {
    console.warn(LOAD_WARNING, error);
    source = "failed";
    failure = error instanceof Error ? error.message : String(error);
  }
  const copy = readBrowserCopy();
  const doc = copy ?? normalizeData({});
  return failure === undefined ? { doc, source } : { doc, source, failure };
}

/** Loads the document (see `loadDataWithSource`); always resolves. */
export async function loadData(): Promise<DataDocument> {
  return (await loadDataWithSource()).doc;
}
