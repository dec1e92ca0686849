// The browser-side copy of the document. The main window writes it when a
// save to the data file fails, and at each change while saves fail, together
// with a mark that says which data file the copy is newer than (the file as
// this page last read or wrote it) and what the copy holds. At the next start
// the copy wins over a data file that is still that very file (the failed
// saves never reached it); a data file that holds the copy was written by the
// program's own end; any other was written by another program since, and the
// copy is offered beside it. A save that succeeds takes the mark away.

import { isPlainObject } from "./json";

/** Local-storage key of the browser-side copy of the document. */
export const DATA_STORAGE_KEY = "nusk-data-v1";
/** Local-storage key of the mark: the copy holds changes the data file lacks. */
export const UNSAVED_MARK_KEY = "nusk-data-v1-non-enregistre";

/**
 * The data file as this page last saw it: its fingerprint, null for no data
 * file, undefined while unknown (not loaded yet, or unreadable).
 */
let onDisk: string | null | undefined;

/** A short fingerprint of a text: its length and two 32-bit hashes of its UTF-16 units. */
export function fingerprint(text: string): string {
  let a = 0x811c9dc5;
  let b = 0x9747b28c;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 0x01000193);
    b = Math.imul(b ^ c, 0x5bd1e995);
    b ^= b >>> 15;
  }
  return `${text.length}:${(a >>> 0).toString(36)}:${(b >>> 0).toString(36)}`;
}

/** Notes what the data file now holds (null: there is none; undefined: it could not be read). */
export function noteDataFile(text: string | null | undefined): void {
  onDisk = text === null || text === undefined ? text : fingerprint(text);
}

/**
 * Keeps `json` in local storage with the mark; throws what local storage
 * throws (full, refused), the mark then left as it was: an older marked copy
 * still holds more than the data file.
 */
export function keepInBrowser(json: string): void {
  localStorage.setItem(DATA_STORAGE_KEY, json);
  try {
    localStorage.setItem(UNSAVED_MARK_KEY, JSON.stringify({ file: onDisk === undefined ? "?" : onDisk, copy: fingerprint(json) }));
  } catch {
    // The copy is there; without its mark it serves only when the file cannot be read.
  }
}

/** A save reached the data file: the copy is no longer ahead of it. */
export function clearUnsavedMark(): void {
  try {
    if (localStorage.getItem(UNSAVED_MARK_KEY) !== null) localStorage.removeItem(UNSAVED_MARK_KEY);
  } catch {
    // Local storage refused: the mark stays, and the next start compares the files.
  }
}

/**
 * How the marked copy stands to the data file that was just read (`text`;
 * null when there is none):
 * "newer": the data file is still the one the failed saves missed;
 * "same": the data file holds the copy (the program's own write at its end);
 * "apart": another program wrote the data file since, and the copy's changes are not in it;
 * "none": no marked copy.
 */
export type BrowserCopyState = "newer" | "same" | "apart" | "none";

export function browserCopyState(text: string | null): BrowserCopyState {
  let mark: unknown;
  try {
    const stored = localStorage.getItem(UNSAVED_MARK_KEY);
    if (stored === null) return "none";
    mark = JSON.parse(stored);
  } catch {
    return "none";
  }
  if (!isPlainObject(mark)) return "none";
  const file = text === null ? null : fingerprint(text);
  if (mark.file === file) return "newer";
  return file !== null && mark.copy === file ? "same" : "apart";
}
