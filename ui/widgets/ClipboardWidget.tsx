// The clipboard compartment: the texts the host's watcher saw copied, newest
// first; a click copies one back. The list lives in memory only: it is never
// written into the document or the page's storage.

import { Copy, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { command, quietly } from "../core/commands";
import { startVisibleTick } from "../core/tick";
import { clipLine } from "./quickActions";
import "./services.css";

export const clipboardPollMs = 1500;
const COPIED_MS = 1200;
/** What a cut entry says: only its start was kept, and only its start is copied back. */
export const CUT_TEXT = "seuls les 2\u202f000 premiers caractères ont été gardés";

/** One entry of the host's history; `cut` when the copy was longer than the entry keeps. */
export interface ClipboardEntry {
  text: string;
  cut: boolean;
}

function sameEntries(a: readonly ClipboardEntry[], b: readonly ClipboardEntry[]): boolean {
  return a.length === b.length && a.every((e, i) => e.text === b[i].text && e.cut === b[i].cut);
}

/** The entries of an answer; anything else in it is left out. */
export function entriesOf(answer: unknown): ClipboardEntry[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((e: unknown) => {
    if (typeof e !== "object" || e === null) return [];
    const { text, cut } = e as Record<string, unknown>;
    return typeof text === "string" ? [{ text, cut: cut === true }] : [];
  });
}

export function ClipboardWidget() {
  const [entries, setEntries] = useState<ClipboardEntry[]>([]);
  const [copied, setCopied] = useState<number | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    let live = true;
    // A poll that finds the same list keeps the one drawn: nothing is drawn again.
    const show = (next: ClipboardEntry[]) => setEntries((old) => (sameEntries(old, next) ? old : next));
    const stop = startVisibleTick(() => {
      command("clipboard_history").then(
        (list) => live && show(entriesOf(list)),
        () => live && show([]),
      );
    }, clipboardPollMs);
    return () => {
      live = false;
      stop();
      clearTimeout(copiedTimer.current);
    };
  }, []);

  const clear = () => {
    quietly(command("clipboard_clear"));
    setEntries([]);
  };

  const copyBack = (text: string, index: number) => {
    quietly(command("clipboard_set", { text }));
    setCopied(index);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(null), COPIED_MS);
  };

  return (
    <div className="widget clip">
      <div className="clip-head">
        <span className="s-hint">
          {entries.length === 0 ? "Rien de copié pour l'instant : copie un texte." : `${entries.length} copie(s) récente(s)`}
        </span>
        {entries.length > 0 && (
          <button type="button" className="clip-clear" title="Effacer l'historique" onClick={clear}>
            <Trash2 size={13} /> Effacer
          </button>
        )}
      </div>
      <div className="clip-list">
        {entries.map(({ text, cut }, i) => (
          // The history holds each text once: keyed by it, the entries already
          // drawn keep their elements when a new copy comes in on top.
          <button
            key={text}
            type="button"
            className="clip-item"
            title={cut ? `Cliquer pour recopier (${CUT_TEXT})` : "Cliquer pour recopier"}
            onClick={() => copyBack(text, i)}
          >
            <span>{clipLine(text)}</span>
            {cut && <span className="clip-cut">coupé</span>}
            {copied === i ? <span className="clip-copied">Copié</span> : <Copy size={13} />}
          </button>
        ))}
      </div>
    </div>
  );
}
