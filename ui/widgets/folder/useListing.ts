// A folder view's listing run: one per (folder, query, types, exclude,
// recent days, deep); it clears the entries, asks the host at once and then
// at every poll (skipping while the page is hidden), and ignores the answers
// of a run that was replaced or stopped. An answer that reads the same as
// the run's previous one changes nothing, so an unchanged folder draws
// nothing again. The comparison stays within the run: a new run's first
// answer always shows, even when it is the same text as the last run's
// (a filter change that the same listing serves).

import { useEffect, useState } from "react";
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

export interface Listing {
  /** The last answer's entries; null while the run has none yet. */
  entries: DirEntry[] | null;
  error: string | null;
  /** Counts the runs started, so that a view can reset what follows a new run. */
  run: number;
}

export function useListing({ current, query, types, exclude, deep, recentDays }: ListingKey): Listing {
  const [listing, setListing] = useState<Listing>({ entries: null, error: null, run: 0 });
  useEffect(() => {
    if (current === "") return undefined;
    setListing((l) => ({ entries: null, error: l.error, run: l.run + 1 }));
    let live = true;
    let lastText: string | null = null;
    const tick = () => {
      const answer = deep ? command("search_dir", searchDirArgs(current, query, types, exclude)) : command("list_dir", { path: current });
      answer.then(
        (entries) => {
          if (!live) return;
          const text = JSON.stringify(entries);
          const same = text === lastText;
          lastText = text;
          setListing((l) => (same && l.error === null ? l : { ...l, entries: same ? l.entries : Array.isArray(entries) ? entries : [], error: null }));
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
      stop();
    };
    // recentDays filters on the page, yet a change of it starts a run (the skeleton shows while it answers).
  }, [current, query, types, exclude, deep, recentDays]);
  return listing;
}
