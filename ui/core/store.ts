// The document store of the application root: the one state value that every
// feature changes, its delayed save to the data file (main window only) and
// its whole-document exchange with the other windows.

import { useCallback, useEffect, useRef, useState } from "react";
import { command, errorText } from "./commands";
import { DATA_STORAGE_KEY } from "./data";
import { sendEvent, subscribe, type EventBus } from "./events";
import { isPlainObject } from "./json";
import type { PageIdentity } from "./page";
import type { DataDocument, DataUpdate } from "./types";

/** The document is saved this long after the last change of a burst. */
export const saveDelayMs = 400;
/** A local change goes to the other windows this long after the last one. */
export const syncDelayMs = 80;

export const SAVE_FALLBACK_WARNING = "Sauvegarde dans le fichier impossible, repli sur le navigateur";
export const LOCAL_SAVE_WARNING = "Sauvegarde locale impossible (stockage plein ?)";

export const ENCODE_WARNING = "Encodage du document impossible";

/** How a save ended: the main window shows a failure until a save succeeds. */
export type SaveOutcome = { ok: true } | { ok: false; error: string };

/**
 * Writes the whole document to the data file; when the host cannot, keeps
 * it in the page's local storage instead. Never fails and never retries (the
 * next change saves again): resolves to how it ended. A document that cannot
 * be encoded reaches neither the file nor the local storage, and says so.
 */
export async function saveDocument(doc: DataDocument): Promise<SaveOutcome> {
  let json: string;
  try {
    json = JSON.stringify(doc);
  } catch (error) {
    console.warn(ENCODE_WARNING, error);
    return { ok: false, error: errorText(error) };
  }
  try {
    await command("save_data", { json });
    return { ok: true };
  } catch (error) {
    console.warn(SAVE_FALLBACK_WARNING, error);
    try {
      localStorage.setItem(DATA_STORAGE_KEY, json);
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
}

export interface DocumentStore {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  /** Why the last save failed; null once a save has succeeded (and before any). */
  saveError: string | null;
}

/**
 * Holds the document. `setData` replaces it whole (a function receives the
 * latest document, including changes not yet rendered).
 *
 * Main window: saves 400 ms after the last change, and once 400 ms after the
 * first render. Every window: sends its own changes to the others 80 ms after
 * the last one, takes the documents the others send, and never sends back
 * one it received. A secondary window asks the main window for the document
 * when it starts and sends nothing before it has received one.
 */
export function useDocumentStore(initial: DataDocument, options: StoreOptions): DocumentStore {
  const { page, bus, keepFileUntilChange = false } = options;
  const save = options.save ?? saveDocument;

  const [data, setDoc] = useState(initial);
  const [saveError, setSaveError] = useState<string | null>(null);
  const first = useRef(initial);
  const latest = useRef(initial);
  const saveRef = useRef(save);
  saveRef.current = save;
  const userChanged = useRef(false);

  const setData = useCallback((update: DataUpdate) => {
    const next = typeof update === "function" ? update(latest.current) : update;
    if (next === latest.current) return;
    latest.current = next;
    setDoc(next);
  }, []);

  // Delayed save: each change cancels the pending timer and starts a new one.
  useEffect(() => {
    if (page.secondary) return;
    if (keepFileUntilChange && !userChanged.current) {
      if (!changedByUser(first.current, data)) return;
      userChanged.current = true;
    }
    const timer = setTimeout(() => {
      // Whatever the save throws is reported like a failed save, never lost.
      const report = (outcome: unknown) => {
        if (!isPlainObject(outcome) || typeof outcome.ok !== "boolean") return;
        setSaveError(outcome.ok ? null : errorText(outcome.error));
      };
      const failed = (error: unknown) => setSaveError(errorText(error));
      try {
        Promise.resolve(saveRef.current(data)).then(report, failed);
      } catch (error) {
        failed(error);
      }
    }, saveDelayMs);
    return () => clearTimeout(timer);
  }, [data, page.secondary, keepFileUntilChange]);

  // Window sync bookkeeping; none of it causes a render.
  // No window sends before another one can take its document: the main
  // window once a secondary window has said hello, a secondary window once
  // the main window's document has reached it.
  const maySend = useRef(false);
  const cameBySync = useRef<DataDocument | null>(null);
  const handled = useRef<DataDocument | null>(null);
  const syncTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const helloSent = useRef(false);

  useEffect(() => {
    const onSync = (payload: unknown) => {
      if (!isPlainObject(payload) || payload.from === page.windowId) return;
      const incoming = payload.data;
      if (!isPlainObject(incoming)) return;
      const doc = incoming as DataDocument;
      maySend.current = true;
      cameBySync.current = doc;
      latest.current = doc;
      setDoc(doc);
    };
    const onHello = () => {
      if (page.secondary) return;
      maySend.current = true;
      sendEvent(bus, "nusk-sync", { from: page.windowId, data: latest.current });
    };
    const subs = [subscribe(bus, "nusk-sync", onSync), subscribe(bus, "nusk-hello", onHello)];
    let live = true;
    if (page.secondary) {
      // Ask once the listeners are in place, so the answer cannot be missed;
      // once per page, also when StrictMode mounts the root twice.
      void Promise.all(subs.map((s) => s.ready)).then(() => {
        if (!live || helloSent.current) return;
        helloSent.current = true;
        sendEvent(bus, "nusk-hello", {});
      });
    }
    return () => {
      live = false;
      for (const sub of subs) sub.stop();
      if (syncTimer.current !== null) {
        clearTimeout(syncTimer.current);
        syncTimer.current = null;
      }
    };
  }, [bus, page.windowId, page.secondary]);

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
    if (syncTimer.current !== null) clearTimeout(syncTimer.current);
    syncTimer.current = setTimeout(() => {
      syncTimer.current = null;
      sendEvent(bus, "nusk-sync", { from: page.windowId, data: latest.current });
    }, syncDelayMs);
  }, [data, bus, page.windowId]);

  return { data, setData, saveError };
}
