// The two global hotkeys from the page's side: the main window registers the
// stored combinations once at start, and the setters the settings window
// uses store a combination only once the host has registered it.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { command } from "./commands";
import { defaultHotkey } from "./data";
import type { PageIdentity } from "./page";
import type { DataDocument, DataUpdate, HotkeyInForce, HotkeysInForce } from "./types";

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

/**
 * The two hotkeys as the host holds them (null until it answers, or when it
 * cannot), asked at mount and again by `refresh`: the session may refuse a
 * combination (another program grabbed it), and then none is in force.
 */
export function useHotkeysInForce(): { inForce: HotkeysInForce | null; refresh: () => void } {
  const [inForce, setInForce] = useState<HotkeysInForce | null>(null);
  const refresh = useCallback(() => {
    command("hotkeys_in_force").then(setInForce, () => setInForce(null));
  }, []);
  useEffect(refresh, [refresh]);
  return { inForce, refresh };
}

/** The combination in force ("" for none), or `stored` while the host's answer is not known. */
export function comboInForce(held: HotkeyInForce | undefined, stored: string): string {
  return held ? (held.combo ?? "") : stored;
}

/** The refusal in words: the combination and the session's reason; "" when none. */
export function refusalText(held: HotkeyInForce | undefined): string {
  return held?.refused ? `${held.refused.combo} : ${held.refused.reason}` : "";
}

const KEY_CAPTIONS: Readonly<Record<string, string>> = { Shift: "Maj", Space: "Espace", Echap: "Échap" };

/** A combination's key as a French keyboard names it ("Shift" is "Maj"). */
export const keyCaption = (part: string): string => KEY_CAPTIONS[part] ?? part;

/** A combination as the user reads it in a sentence: "Ctrl+Shift+Space" is "Ctrl+Maj+Espace". */
export const comboInWords = (combo: string): string => combo.split("+").map(keyCaption).join("+");
