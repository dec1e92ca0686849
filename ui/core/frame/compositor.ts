// Whether the page can be transparent: without a compositing manager the
// screen shows a transparent window's pixels black, so the page is drawn
// opaque until one starts (the host tells each start and end).

import { useEffect, useState } from "react";
import { command } from "../commands";
import { useShellEvent } from "../events";

/**
 * Whether a compositing manager runs, as far as the page knows: asked while
 * the page would be transparent (`wanted`; the host then says once what to
 * install when none runs), then followed through "compositor-changed".
 * True until the host says otherwise, and when it cannot answer.
 */
export function useCompositor(wanted: boolean): boolean {
  const [composited, setComposited] = useState(true);
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    command("compositor_state", { transparent: true }).then(
      (state) => {
        if (live) setComposited(state.composited);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  useShellEvent("compositor-changed", (payload) => {
    const on = (payload as { composited?: unknown } | null)?.composited;
    if (typeof on === "boolean") setComposited(on);
  });
  return composited;
}
