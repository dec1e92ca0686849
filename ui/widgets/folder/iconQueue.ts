// The icons of folder entries, asked of the host's inspection: each key once
// for the page's life, at most three requests in flight for the whole page,
// the others waiting in arrival order. A request that settles (an icon or a
// failure) starts the next waiting one; a waiting request whose views have
// all gone is dropped without asking the host, and its key may be asked
// again later. The host ends an icon script after 20 s, so a running request
// always settles and the queue cannot stall.

import { command } from "../../core/commands";
import type { InspectResult } from "../../core/commands";

/** An icon as an image address, or null for the generic file glyph. */
export type EntryIcon = string | null;

interface Request {
  key: string;
  path: string;
  state: "waiting" | "running" | "done";
  icon: EntryIcon;
  /** The views still waiting for this icon. */
  listeners: Set<(icon: EntryIcon) => void>;
}

export class IconQueue {
  private readonly cache = new Map<string, Request>();
  private readonly waiting: Request[] = [];
  private running = 0;

  constructor(
    private readonly inspect: (target: string) => Promise<InspectResult>,
    private readonly limit = 3,
  ) {}

  /** The icon of `key` when it is already known; undefined while it is not. */
  known(key: string): EntryIcon | undefined {
    const request = this.cache.get(key);
    return request?.state === "done" ? request.icon : undefined;
  }

  /**
   * Asks for the icon of `key`, inspecting `path` if the key is new.
   * `onIcon` is called once with the icon, unless the returned function
   * (the view going away) is called first.
   */
  request(key: string, path: string, onIcon: (icon: EntryIcon) => void): () => void {
    let request = this.cache.get(key);
    if (request?.state === "done") {
      onIcon(request.icon);
      return () => {};
    }
    if (request === undefined) {
      request = { key, path, state: "waiting", icon: null, listeners: new Set() };
      this.cache.set(key, request);
      this.waiting.push(request);
    }
    const listeners = request.listeners;
    listeners.add(onIcon);
    this.pump();
    return () => {
      listeners.delete(onIcon);
    };
  }

  /** Requests in flight now. */
  get inFlight(): number {
    return this.running;
  }

  private pump(): void {
    while (this.running < this.limit && this.waiting.length > 0) {
      const request = this.waiting.shift() as Request;
      if (request.listeners.size === 0) {
        this.cache.delete(request.key);
        continue;
      }
      this.start(request);
    }
  }

  private start(request: Request): void {
    this.running += 1;
    request.state = "running";
    this.inspect(request.path)
      .then(
        (result) => (typeof result?.icon === "string" && result.icon !== "" ? `data:image/png;base64,${result.icon}` : null),
        () => null,
      )
      .then((icon) => {
        this.running -= 1;
        request.state = "done";
        request.icon = icon;
        const listeners = [...request.listeners];
        request.listeners.clear();
        for (const listener of listeners) listener(icon);
        this.pump();
      });
  }
}

/** The page's one queue, shared by every folder view. */
export const iconQueue = new IconQueue((target) => command("inspect", { target }));
