// The two global hotkeys from the page's side: the main window registers the
// stored combinations once at start, and the setters the settings window
// uses store a combination only once the host has registered it.

import { useCallback, useEffect, useMemo, useRef } from "react";
import { command } from "./commands";
import { defaultHotkey } from "./data";
import type { PageIdentity } from "./page";
import type { DataDocument, DataUpdate } from "./types";

export interface HotkeySetters {
  /** Registers the show/hide combination, then stores it; rejects with the host's text. */
  onHotkey: (combo: string) => Promise<void>;
  /** Registers (or, blank, removes) the desktop-mode combination, then stores it; rejects with the host's text. */
  onDeskHotkey: (combo: string) => Promise<void>;
}

interface HotkeyOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
}

export function useHotkeys({ page, data, setData }: HotkeyOptions): HotkeySetters {
  // The document as it was at mount: the host already holds the built-in ones.
  const atMount = useRef(data);
  const registered = useRef(false);
  useEffect(() => {
    if (page.secondary || registered.current) return;
    registered.current = true;
    const doc = atMount.current;
    // A stored combination the host refuses (taken, or one that would grab a
    // key from every program) leaves the built-in one in place, and says so.
    const warn = (combo: string) => (error: unknown) => console.warn(`Raccourci enregistré ignoré (« ${combo} ») : ${String(error)}`);
    if (typeof doc.hotkey === "string" && doc.hotkey !== defaultHotkey) {
      command("set_hotkey", { combo: doc.hotkey }).catch(warn(doc.hotkey));
    }
    // Also the empty text: it removes the built-in desktop-mode hotkey.
    if (typeof doc.deskHotkey === "string") {
      command("set_desktop_hotkey", { combo: doc.deskHotkey }).catch(warn(doc.deskHotkey));
    }
  }, [page.secondary]);

  const onHotkey = useCallback(
    async (combo: string) => {
      await command("set_hotkey", { combo });
      setData((doc) => ({ ...doc, hotkey: combo }));
    },
    [setData],
  );
  const onDeskHotkey = useCallback(
    async (combo: string) => {
      await command("set_desktop_hotkey", { combo });
      setData((doc) => ({ ...doc, deskHotkey: combo }));
    },
    [setData],
  );
  return useMemo(() => ({ onHotkey, onDeskHotkey }), [onHotkey, onDeskHotkey]);
}
