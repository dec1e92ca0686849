// One window of the application in a test: the real root on a document of
// the test's, over a scripted host shell, inside a simulated event network
// where a watcher endpoint follows what the window sends to the others.

import { cleanup, render } from "@testing-library/react";
import { normalizeData } from "../../core/data";
import { BusContext } from "../../core/events";
import { FrameSlotsContext, type FrameSlots } from "../../core/frame/slots";
import { PageContext, readPage } from "../../core/page";
import { EventNet, installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import type { DataDocument } from "../../core/types";
import { AppRoot } from "../AppRoot";
import { preloadSettings } from "../lazySettings";

// The settings come in a chunk of their own: a test window has them at once.
await preloadSettings();

export interface AppWindowOptions {
  /** The page's query string, which says which window this is. */
  query?: string;
  /** Host operations answered besides the autostart state (off). */
  ops?: Record<string, unknown>;
  /** Host commands answered besides desktop_front and open_settings. */
  commands?: Record<string, unknown>;
  /** Frame slots given from outside the root. */
  slots?: FrameSlots;
}

/**
 * Renders the root on `fields` (normalized as a load does). `doc()` is the
 * document as the window holds it: every sync message it sends and every save
 * carry the latest one; `saves` lists the saves in order.
 */
export function mountAppWindow(fields: Record<string, unknown>, { query = "", ops = {}, commands = {}, slots }: AppWindowOptions = {}) {
  const fake = installFakeShell({
    ops: { "autostart.is_enabled": false, ...ops },
    commands: { desktop_front: null, open_settings: null, ...commands },
  });
  const page = readPage(query);
  const net = new EventNet();
  const bus = net.endpoint(page.windowId);
  let current: DataDocument = normalizeData(fields);
  const saves: DataDocument[] = [];
  const watcher = net.endpoint("watcher");
  void watcher.listen("nusk-sync", (payload) => {
    current = (payload as { data: DataDocument }).data;
  });
  const root = (
    <AppRoot
      initial={current}
      save={(d) => {
        current = d;
        saves.push(d);
      }}
    />
  );
  const view = render(
    <PageContext.Provider value={page}>
      <BusContext.Provider value={bus}>
        {slots === undefined ? root : <FrameSlotsContext.Provider value={slots}>{root}</FrameSlotsContext.Provider>}
      </BusContext.Provider>
    </PageContext.Provider>,
  );
  const q = (selector: string) => view.container.querySelector(selector);
  return { fake, net, view, saves, q, doc: () => current };
}

/** After a test: unmounts, removes the scripted shell and the veil mark the root sets on the document. */
export function closeAppWindow(): void {
  cleanup();
  removeFakeShell();
  document.documentElement.removeAttribute("data-veil");
}
