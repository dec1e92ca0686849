// Events between the host and the pages, and between pages. An event goes to
// every page of every window, the sender's included. Payloads come from other
// pages or from the host: receivers check their shape before using them.

import { createContext, useContext, useEffect, useRef } from "react";
import { emit, listen } from "./shell";

/** The events the pages send or receive, with the payload each carries. */
export interface EventTable {
  /** open_settings with a tab while the settings window is open. */
  "settings-tab": { tab: string };
  /** open_settings while the settings window is open: the key of the screen whose board asked ("" the main one). */
  "settings-screen": { screen: string };
  /** A layout id chosen in the tray menu. */
  "layout-selected": string;
  "toggle-desktop": unknown;
  "new-panel": unknown;
  "toggle-bar": unknown;
  /** The whole document of window `from`, with the count of changes it has been through. */
  "nusk-sync": { from: string; data: unknown; rev?: number };
  /** A page that (re)loads asks the others for the document. */
  "nusk-hello": { from?: string };
  "snooze-alert": { title: string; body: string; minutes: number };
  "new-zone": { name: string; types: unknown; screen?: string };
  "panel-ghost": { screen: string; ghost: unknown };
  /** A compositing manager started or ended (the host's). */
  "compositor-changed": { composited: boolean };
  /** A monitor was plugged in, unplugged or moved (the host's). */
  "screens-changed": unknown;
  /** This window was moved or resized (the shell's own event, sent to this window only). */
  "shell-window-geometry": unknown;
  /** Native file drags over this window (the shell's own event). */
  "shell-drag-drop": {
    type: "enter" | "over" | "leave" | "drop";
    paths: string[];
    position: { x: number; y: number };
  };
}

export type EventName = keyof EventTable;

/** How a page sends and receives events. */
export interface EventBus {
  emit(event: string, payload: unknown): Promise<void>;
  /** Resolves to the function that stops listening. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

/** The host's own event delivery. */
export const shellBus: EventBus = { emit, listen };

/** The bus the hooks below use: the host's, unless a test provides its own. */
export const BusContext = createContext<EventBus>(shellBus);

export function useBus(): EventBus {
  return useContext(BusContext);
}

/** Sends an event to every page; a failure to send is ignored. */
export function sendEvent<K extends EventName>(bus: EventBus, event: K, payload: EventTable[K]): void {
  try {
    bus.emit(event, payload).catch(() => {});
  } catch {
    // The bus is fire-and-forget: a failure to send changes nothing here.
  }
}

/**
 * Listens to `event` through `bus` for as long as the caller wants, then stops.
 * The returned function may be called before the listener is in place: it is
 * then removed as soon as it is, and never delivers in between. A listen
 * failure is ignored. `ready` resolves once the listener is in place (or has
 * failed to be).
 */
export function subscribe(
  bus: EventBus,
  event: string,
  handler: (payload: unknown) => void,
): { stop: () => void; ready: Promise<void> } {
  let active = true;
  let unlisten: (() => void) | null = null;
  const ready = bus
    .listen(event, (payload) => {
      if (active) handler(payload);
    })
    .then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );
  return {
    ready,
    stop: () => {
      if (!active) return;
      active = false;
      unlisten?.();
    },
  };
}

/**
 * Listens to `event` while the component is mounted (and `enabled` is true).
 * The listener is in place once per mount, also under StrictMode's double
 * mount: the first one is removed and never delivers. The latest `handler`
 * is called each time.
 */
export function useShellEvent<K extends EventName>(
  event: K,
  handler: (payload: unknown) => void,
  enabled = true,
): void {
  const bus = useBus();
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    if (!enabled) return;
    const sub = subscribe(bus, event, (payload) => current.current(payload));
    return sub.stop;
  }, [bus, event, enabled]);
}
