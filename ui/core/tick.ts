// A polling tick that spares a hidden page: while `document.hidden` a tick
// only notes that it was skipped, and the page's return to view runs one
// tick at once instead of waiting for the next. Widgets that poll the host
// (folders, music, system, clipboard) tick this way.

function pageHidden(): boolean {
  return typeof document !== "undefined" && document.hidden;
}

/**
 * Runs `run` now and then every `everyMs`, skipping while the page is hidden;
 * a skipped tick runs as soon as the page is visible again. Returns the stop.
 */
export function startVisibleTick(run: () => void, everyMs: number): () => void {
  let skipped = false;
  let stopped = false;
  const tick = () => {
    if (stopped) return;
    if (pageHidden()) {
      skipped = true;
      return;
    }
    skipped = false;
    run();
  };
  const onVisibility = () => {
    if (skipped && !pageHidden()) tick();
  };
  document.addEventListener("visibilitychange", onVisibility);
  const timer = setInterval(tick, everyMs);
  tick();
  return () => {
    stopped = true;
    clearInterval(timer);
    document.removeEventListener("visibilitychange", onVisibility);
  };
}

