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

function sameTexts(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((t, i) => t === b[i]);
}

export function ClipboardWidget() {
  const [entries, setEntries] = useState<string[]>([]);
  const [copied, setCopied] = useState<number | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    let live = true;
    // A poll that finds the same list keeps the one drawn: nothing is drawn again.
    const show = (next: string[]) => setEntries((old) => (sameTexts(old, next) ? old : next));
    const stop = startVisibleTick(() => {
      command("clipboard_history").then(
        (list) => live && show(Array.isArray(list) ? list.filter((t): t is string => typeof t === "string") : []),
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
        {entries.map((text, i) => (
          // The history holds each text once: keyed by it, the entries already
          // drawn keep their elements when a new copy comes in on top.
          <button key={text} type="button" className="clip-item" title="Cliquer pour recopier" onClick={() => copyBack(text, i)}>
            <span>{clipLine(text)}</span>
            {copied === i ? <span className="clip-copied">Copié</span> : <Copy size={13} />}
          </button>
        ))}
      </div>
    </div>
  );
}
