// A folder view's listing run: one per (folder, query, types, exclude,
// recent days, deep); it clears the entries, asks the host at once and then
// at every poll (skipping while the page is hidden), and ignores the answers
// of a run that was replaced or stopped. An answer that lists the same
// entries as the run's previous one changes nothing, so an unchanged folder
// draws nothing again; the entries are compared field by field, which for
// these records of five plain fields says what comparing their JSON texts
// would, without writing 1000 entries out at every poll. The comparison
// stays within the run: a new run's first answer always shows, even when it
// is the same as the last run's (a filter change that the same listing
// serves).
//
// One call at a time per view: a tick while the last call (of this run or of
// the one it replaced) is unanswered does nothing, so a deep search that
// takes longer than the poll never has a second one started beside it on
// the host's blocking pool. A new run's first tick that finds a call out
// goes as soon as that call ends, not a poll later.

import { useEffect, useRef, useState } from "react";
import { command, errorText, type DirEntry } from "../../core/commands";
import { startVisibleTick } from "../../core/tick";
import { folderPollMs, folderSearchPollMs, searchDirArgs } from "./logic";

export interface ListingKey {
  current: string;
  query: string;
  types: string;
  exclude: boolean;
  deep: boolean;
  recentDays: number;
}

/** How many visible folders and files a listed folder holds, of which the entries are at most the first 1000. */
export interface ListingTotal {
  folders: number;
  files: number;
  /** False when the host stopped counting (more than 100 000 entries). */
  countedAll: boolean;
}

export interface Listing {
  /** The last answer's entries; null while the run has none yet. */
  entries: DirEntry[] | null;
  /** The folder's true counts (a listing, not a search); null until answered. */
  total: ListingTotal | null;
  error: string | null;
  /** Counts the runs started, so that a view can reset what follows a new run. */
  run: number;
}

/** Two answers that list the same entries, field for field, in the same order. */
export function sameEntries(a: readonly DirEntry[], b: readonly DirEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i];
    const y = b[i];
    if (x.name !== y.name || x.path !== y.path || x.is_dir !== y.is_dir || x.modified !== y.modified || x.size !== y.size) return false;
  }
  return true;
}

const sameTotal = (a: ListingTotal | null, b: ListingTotal | null) =>
  a === b || (a !== null && b !== null && a.folders === b.folders && a.files === b.files && a.countedAll === b.countedAll);

export function useListing({ current, query, types, exclude, deep, recentDays }: ListingKey): Listing {
  const [listing, setListing] = useState<Listing>({ entries: null, total: null, error: null, run: 0 });
  // Read by the answers, so that an unchanged answer with no error to clear sets no state at all.
  const errorNow = useRef<string | null>(null);
  errorNow.current = listing.error;
  // Whether a call is out, across runs; and the first tick of a run that waits for it to end.
  const asking = useRef(false);
  const waiting = useRef<(() => void) | null>(null);
  useEffect(() => {
    if (current === "") return undefined;
    setListing((l) => ({ entries: null, total: null, error: l.error, run: l.run + 1 }));
    let live = true;
    let last: DirEntry[] | null = null;
    let lastTotal: ListingTotal | null = null;
    let asked = false;
    const settled = () => {
      asking.current = false;
      const next = waiting.current;
      waiting.current = null;
      next?.();
    };
    const tick = () => {
      if (!live) return;
      if (asking.current) {
        if (!asked) waiting.current = tick;
        return;
      }
      asked = true;
      asking.current = true;
      const answer: Promise<{ entries: unknown; total: ListingTotal | null }> = deep
        ? command("search_dir", searchDirArgs(current, query, types, exclude)).then((entries) => ({ entries, total: null }))
        : command("list_dir", { path: current }).then((l) => ({ entries: l.entries, total: { folders: l.folders, files: l.files, countedAll: l.counted_all } }));
      answer.finally(settled).catch(() => {});
      answer.then(
        ({ entries: value, total }) => {
          if (!live) return;
          // The folder benchmark observes these to time each answer's work
          // and its drawing; the buffer does not keep them.
          performance.mark?.("folder-answer");
          const entries = Array.isArray(value) ? value : [];
          const same = last !== null && sameEntries(last, entries) && sameTotal(lastTotal, total);
          if (!same) {
            last = entries;
            lastTotal = total;
          }
          if (!same || errorNow.current !== null) {
            setListing((l) => ({ ...l, entries: same ? l.entries : entries, total: same ? l.total : total, error: null }));
          }
          performance.measure?.("folder-answer-work", "folder-answer");
          performance.clearMarks?.("folder-answer");
          performance.clearMeasures?.("folder-answer-work");
        },
        (reason) => {
          if (!live) return;
          const error = errorText(reason);
          setListing((l) => (l.error === error ? l : { ...l, error }));
        },
      );
    };
    const stop = startVisibleTick(tick, deep ? folderSearchPollMs : folderPollMs);
    return () => {
      live = false;
      if (waiting.current === tick) waiting.current = null;
      stop();
    };
    // recentDays filters on the page, yet a change of it starts a run (the skeleton shows while it answers).
  }, [current, query, types, exclude, deep, recentDays]);
  return listing;
}
