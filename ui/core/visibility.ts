// Whether the page is on the screen: a window the host keeps hidden (a start
// with --hidden, a board sent away) draws nothing and has nothing to measure.

import { useEffect, useState } from "react";

function visibleNow(): boolean {
  return typeof document === "undefined" || document.visibilityState !== "hidden";
}

/** True while the page is visible; follows the document's visibility changes. */
export function usePageVisible(): boolean {
  const [visible, setVisible] = useState(visibleNow);
  useEffect(() => {
    const update = () => setVisible(visibleNow());
    update();
    document.addEventListener("visibilitychange", update);
    return () => document.removeEventListener("visibilitychange", update);
  }, []);
  return visible;
}
