// Loads the document once per page, then renders the application root with
// it. Nothing is drawn until the load is done.

import { useEffect, useRef, useState } from "react";
import { loadDataWithSource, type LoadResult } from "../core/data";
import { AppRoot } from "./AppRoot";

export interface DataLoaderProps {
  /** Called once, after the application root's first render. */
  onFirstRender?: () => void;
  /** How to load (tests); the host's load_data by default. */
  load?: () => Promise<LoadResult>;
}

export function DataLoader({ onFirstRender, load = loadDataWithSource }: DataLoaderProps) {
  const [loaded, setLoaded] = useState<LoadResult | null>(null);
  // The load is started once and kept, so StrictMode's second mount waits
  // for the same load instead of asking the host again.
  const pending = useRef<Promise<LoadResult> | null>(null);

  useEffect(() => {
    let live = true;
    pending.current ??= load();
    pending.current.then((result) => {
      if (live) setLoaded((current) => current ?? result);
    });
    return () => {
      live = false;
    };
  }, [load]);

  if (loaded === null) return null;
  return <AppRoot
      initial={loaded.doc}
      loadSource={loaded.source}
      loadFailure={loaded.failure}
      unsavedCopy={loaded.unsavedCopy}
      missingFile={loaded.file !== undefined && loaded.backup !== undefined ? { file: loaded.file, backup: loaded.backup } : undefined}
      onFirstRender={onFirstRender}
    />;
}
