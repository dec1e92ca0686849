// The document store of the application root: the one state value that every
// feature changes, its delayed save to the data file (main window only) and
// its whole-document exchange with the other windows.

import { useCallback, useEffect, useRef, useState } from "react";
import { command, errorText, quietly } from "./commands";
import { clearUnsavedMark, keepInBrowser, noteDataFile } from "./browserCopy";
import { sendEvent, subscribe, type EventBus } from "./events";
import { isPlainObject } from "./json";
import { MAIN_WINDOW_ID, type PageIdentity } from "./page";
import type { DataDocument, DataUpdate } from "./types";

/** The document is saved this long after the last change of a burst. */
export const saveDelayMs = 400;
/** A local change goes to the other windows this long after the last one. */
export const syncDelayMs = 80;
/**
 * A failed save is tried again after these delays, the last one repeated
 * until a save succeeds: a disk with room again, or a folder writable again,
 * takes the document within this bound without a new change.
 */
export const saveRetryDelaysMs: readonly number[] = [1000, 2000, 4000, 8000];

export const SAVE_FALLBACK_WARNING = "Sauvegarde dans le fichier impossible, repli sur le navigateur";
export const LOCAL_SAVE_WARNING = "Sauvegarde locale impossible (stockage plein ?)";

export const ENCODE_WARNING = "Encodage du document impossible";

/**
 * The change count a sync message carries; null for a message without one
 * (from a sender that does not count), which is taken as it comes.
 */
function syncRevision(value: unknown): number | null {
  return typeof value === "number" && Number.isSafeInteger(value) && value >= 0 ? value : null;
}

/**
 * How a save ended: the main window shows a failure until a save succeeds.
 * `outside`: another program had written the data file meanwhile, and its
 * version was kept at that path. `final`: trying the same document again
 * cannot help (it cannot be encoded).
 */
export type SaveOutcome = { ok: true; outside?: string } | { ok: false; error: string; final?: true };

/**
 * Writes the whole document to the data file; when the host cannot, keeps
 * it in the page's local storage instead, marked as newer than the data file.
 * Never fails and never retries (the store does): resolves to how it ended.
 * A document that cannot be encoded reaches neither the file nor the local
 * storage, and says so.
 */
export async function saveDocument(doc: DataDocument): Promise<SaveOutcome> {
  let json: string;
  try {
    json = JSON.stringify(doc);
  } catch (error) {
    console.warn(ENCODE_WARNING, error);
    return { ok: false, error: errorText(error), final: true };
  }
  try {
    const outside = await command("save_data", { json });
    noteDataFile(json);
    clearUnsavedMark();
    return typeof outside === "string" ? { ok: true, outside } : { ok: true };
  } catch (error) {
    console.warn(SAVE_FALLBACK_WARNING, error);
    try {
      keepInBrowser(json);
    } catch (storageError) {
      console.warn(LOCAL_SAVE_WARNING, storageError);
    }
    return { ok: false, error: errorText(error) };
  }
}

/** What the program records by itself (the window's place): a change of these alone is not the user's. */
const SELF_RECORDED_KEYS: ReadonlySet<string> = new Set(["win"]);

/** Whether `next` differs from `first` in anything but what the program records by itself. */
function changedByUser(first: DataDocument, next: DataDocument): boolean {
  const keys = new Set([...Object.keys(first), ...Object.keys(next)]);
  for (const key of keys) {
    if (!SELF_RECORDED_KEYS.has(key) && first[key] !== next[key]) return true;
  }
  return false;
}

export interface StoreOptions {
  page: PageIdentity;
  bus: EventBus;
  /**
   * The loaded document is a stand-in for a data file that could not be
   * read: do not write it over that file until the user changes something
   * (the window's place, which the program records by itself, is not a change).
   */
  keepFileUntilChange?: boolean;
  /**
   * How to save; `saveDocument` unless a test watches the saves. What it
   * answers (or throws) sets the store's `saveError`.
   */
  save?: (doc: DataDocument) => unknown;
  /** How to hand a changed document to the host at once; `holdDocument` unless a test watches. */
  hold?: (doc: DataDocument) => void;
}

/**
 * Hands the document to the host, which keeps it in memory and writes it if
 * the program ends (a log-out, a signal, the display gone) before the
 * delayed save has. Failures are ignored: the delayed save still runs.
 */
export function holdDocument(doc: DataDocument): void {
  let json: string;
  try {
    json = JSON.stringify(doc);
  } catch {
    return;
  }
  quietly(command("hold_data", { json }));
}

/** Keeps a change in the browser copy at once; failures are ignored (the next failed save tries again). */
function keepChangeInBrowser(doc: DataDocument): void {
  try {
    keepInBrowser(JSON.stringify(doc));
  } catch {
    // Full or refused: the copy of the last failed save stays.
  }
}

export interface DocumentStore {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  /** Why the last save failed; null once a save has succeeded (and before any). */
  saveError: string | null;
  /** Where a save kept another program's version of the data file; null until one did. */
  outsideCopy: string | null;
}

/**
 * Holds the document. `setData` replaces it whole (a function receives the
 * latest document, including changes not yet rendered).
 *
 * Main window: saves 400 ms after the last change, and once 400 ms after the
 * first render. Every window: sends its own changes to the others 80 ms after
 * the last one, takes the documents the others send, and never sends back
 * one it received, nor takes one older than its own. Every window asks the
 * others for the document when its page (re)loads; a secondary window sends
 * nothing before it has received one, the main window nothing before it has
 * received one or answered another window's hello.
 */
export function useDocumentStore(initial: DataDocument, options: StoreOptions): DocumentStore {
  const { page, bus, keepFileUntilChange = false } = options;
  const save = options.save ?? saveDocument;
  const hold = options.hold ?? holdDocument;

  const [data, setDoc] = useState(initial);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [outsideCopy, setOutsideCopy] = useState<string | null>(null);
  const first = useRef(initial);
  const latest = useRef(initial);
  const saveRef = useRef(save);
  saveRef.current = save;
  const userChanged = useRef(false);
  const holdRef = useRef(hold);
  holdRef.current = hold;

  // Each change reaches the host in the same task that made it (several
  // changes of one task go as one), not 400 ms or 80 ms later, so that the
  // program's end writes it: in the main window every change, in a secondary
  // window its own once it holds a document of the exchange (before that its
  // edits are replaced by the main window's document anyway).
  const maySend = useRef(false);
  // How many saves in a row have failed (0: the last one succeeded).
  const failures = useRef(0);
  const handOverPending = useRef(false);
  const handOver = useCallback(() => {
    if (handOverPending.current || (page.secondary && !maySend.current)) return;
    handOverPending.current = true;
    queueMicrotask(() => {
      handOverPending.current = false;
      const doc = latest.current;
      if (keepFileUntilChange && !changedByUser(first.current, doc)) return;
      holdRef.current(doc);
      // While saves fail, the end of the program may not write it either.
      if (!page.secondary && failures.current > 0) keepChangeInBrowser(doc);
    });
  }, [page.secondary, keepFileUntilChange]);

  const setData = useCallback((update: DataUpdate) => {
    const next = typeof update === "function" ? update(latest.current) : update;
    if (next === latest.current) return;
    latest.current = next;
    setDoc(next);
    handOver();
  }, [handOver]);

  // A failed save is tried again with the newest document, after a delay
  // that grows up to its bound; a change cancels the retry (its own save
  // comes 400 ms later), a success ends the series.
  const retryTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stopRetry = useCallback(() => {
    if (retryTimer.current !== null) clearTimeout(retryTimer.current);
    retryTimer.current = null;
  }, []);
  const runSave = useCallback((doc: DataDocument) => {
    const retry = () => {
      if (retryTimer.current !== null || doc !== latest.current) return;
      const delay = saveRetryDelaysMs[Math.min(failures.current, saveRetryDelaysMs.length - 1)];
      failures.current += 1;
      retryTimer.current = setTimeout(() => {
        retryTimer.current = null;
        runSave(latest.current);
      }, delay);
    };
    // Whatever the save throws is reported like a failed save, never lost.
    const report = (outcome: unknown) => {
      if (!isPlainObject(outcome) || typeof outcome.ok !== "boolean") return;
      setSaveError(outcome.ok ? null : errorText(outcome.error));
      if (typeof outcome.outside === "string") setOutsideCopy(outcome.outside);
      if (outcome.ok) failures.current = 0;
      else if (outcome.final !== true) retry();
    };
    const failed = (error: unknown) => {
      setSaveError(errorText(error));
      retry();
    };
    try {
      Promise.resolve(saveRef.current(doc)).then(report, failed);
    } catch (error) {
      failed(error);
    }
  }, []);
  useEffect(() => stopRetry, [stopRetry]);

  // Delayed save: each change cancels the pending timer and starts a new one.
  useEffect(() => {
    if (page.secondary) return;
    if (keepFileUntilChange && !userChanged.current) {
      if (!changedByUser(first.current, data)) return;
      userChanged.current = true;
    }
    stopRetry();
    const timer = setTimeout(() => runSave(data), saveDelayMs);
    return () => clearTimeout(timer);
  }, [data, page.secondary, keepFileUntilChange, runSave, stopRetry]);

  // Window sync bookkeeping; none of it causes a render.
  // No window sends before another one can take its document: the main
  // window once another window has said hello, any window once a document
  // has reached it. Every page says hello when it (re)loads: the main window
  // answers every hello, and a window that holds a synced document answers
  // the main window's (one still waiting for its first document asks again),
  // so a reloaded main page takes the newest document back before it sends
  // anything.
  const cameBySync = useRef<DataDocument | null>(null);
  const handled = useRef<DataDocument | null>(null);
  const syncTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const helloSent = useRef(false);
  // How many changes this window's document has been through since it first
  // took part in the exchange, carried by every message it sends: a document
  // counted lower than the one held is older and never replaces it. Changes
  // made before the first document arrived are not counted, so the first
  // answer always replaces them.
  const revision = useRef(0);

  const send = useCallback(() => {
    sendEvent(bus, "nusk-sync", { from: page.windowId, data: latest.current, rev: revision.current });
  }, [bus, page.windowId]);

  useEffect(() => {
    const onSync = (payload: unknown) => {
      if (!isPlainObject(payload) || payload.from === page.windowId) return;
      const incoming = payload.data;
      if (!isPlainObject(incoming)) return;
      const rev = syncRevision(payload.rev);
      if (rev !== null && rev < revision.current) return;
      const doc = incoming as DataDocument;
      if (rev !== null) revision.current = rev;
      maySend.current = true;
      cameBySync.current = doc;
      latest.current = doc;
      setDoc(doc);
      if (!page.secondary) handOver();
    };
    const onHello = (payload: unknown) => {
      const from = isPlainObject(payload) ? payload.from : undefined;
      if (from === page.windowId) return;
      if (page.secondary) {
        // Only a reloaded main page asks a secondary window, and only a
        // document that came by sync is worth giving back. A window still
        // waiting for its first document asks again: its own hello may have
        // gone while the main page was away.
        if (from !== MAIN_WINDOW_ID) return;
        if (!maySend.current) {
          sendEvent(bus, "nusk-hello", { from: page.windowId });
          return;
        }
      } else {
        maySend.current = true;
      }
      send();
    };
    const subs = [subscribe(bus, "nusk-sync", onSync), subscribe(bus, "nusk-hello", onHello)];
    let live = true;
    // Ask once the listeners are in place, so the answer cannot be missed;
    // once per page, also when StrictMode mounts the root twice.
    void Promise.all(subs.map((s) => s.ready)).then(() => {
      if (!live || helloSent.current) return;
      helloSent.current = true;
      sendEvent(bus, "nusk-hello", { from: page.windowId });
    });
    return () => {
      live = false;
      for (const sub of subs) sub.stop();
      if (syncTimer.current !== null) {
        clearTimeout(syncTimer.current);
        syncTimer.current = null;
      }
    };
  }, [bus, page.windowId, page.secondary, send, handOver]);

  useEffect(() => {
    if (handled.current === data) return;
    const firstRun = handled.current === null;
    handled.current = data;
    if (firstRun) return;
    if (cameBySync.current === data) {
      cameBySync.current = null;
      return;
    }
    cameBySync.current = null;
    if (!maySend.current) return;
    revision.current += 1;
    if (syncTimer.current !== null) clearTimeout(syncTimer.current);
    syncTimer.current = setTimeout(() => {
      syncTimer.current = null;
      send();
    }, syncDelayMs);
  }, [data, send]);

  return { data, setData, saveError, outsideCopy };
}
