// Test doubles for the host: a scripted `window.shell` that records every
// call, and an event network that links several simulated windows.

import type { HostShell, ShellEvent } from "../shell";
import type { EventBus } from "../events";

export type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeShellScript {
  /** Command name → answer (a value, or a function of the arguments; throw to reject). */
  commands?: Record<string, unknown>;
  /** "area.op" → answer, likewise. */
  ops?: Record<string, unknown>;
}

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

export interface FakeShell {
  shell: HostShell;
  invokes: Call[];
  ops: Call[];
  emitted: { event: string; payload: unknown }[];
  /** Listeners in place now, per event. */
  activeListeners(event: string): number;
  /** Listen calls made so far, per event. */
  listenCalls(event: string): number;
  /** Delivers an event to this page's listeners, as the host would. */
  deliver(event: string, payload: unknown): void;
  calls(name: string): Call[];
}

async function answer(script: Record<string, unknown>, key: string, args: Record<string, unknown>, missing: string) {
  if (!(key in script)) throw missing;
  const entry = script[key];
  return typeof entry === "function" ? (entry as Answer)(args) : entry;
}

/** Installs a scripted host shell as `window.shell`; emitted events come back to this page. */
export function installFakeShell(script: FakeShellScript = {}): FakeShell {
  const commands = script.commands ?? {};
  const opAnswers = script.ops ?? {};
  const listeners = new Map<string, Set<(m: ShellEvent) => void>>();
  const listenCount = new Map<string, number>();
  const fake: FakeShell = {
    invokes: [],
    ops: [],
    emitted: [],
    activeListeners: (event) => listeners.get(event)?.size ?? 0,
    listenCalls: (event) => listenCount.get(event) ?? 0,
    deliver: (event, payload) => {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    calls: (name) => fake.invokes.filter((c) => c.name === name),
    shell: {
      invoke: async (name, args = {}) => {
        fake.invokes.push({ name, args });
        return answer(commands, name, args, `Command ${name} not found`);
      },
      op: async (area, op, args = {}) => {
        const key = `${area}.${op}`;
        fake.ops.push({ name: key, args });
        return answer(opAnswers, key, args, `opération non autorisée : ${key}`);
      },
      emit: async (event, payload) => {
        fake.emitted.push({ event, payload });
        queueMicrotask(() => fake.deliver(event, payload));
      },
      listen: async (event, handler) => {
        listenCount.set(event, (listenCount.get(event) ?? 0) + 1);
        const set = listeners.get(event) ?? new Set();
        listeners.set(event, set);
        set.add(handler);
        return () => {
          set.delete(handler);
        };
      },
    },
  };
  window.shell = fake.shell;
  return fake;
}

export function removeFakeShell(): void {
  delete window.shell;
}

/** Events between simulated windows: every emit reaches every endpoint, the sender's included. */
export class EventNet {
  readonly log: { from: string; event: string; payload: unknown }[] = [];
  private readonly endpoints: Map<string, Set<(p: unknown) => void>>[] = [];

  endpoint(name: string): EventBus {
    const own = new Map<string, Set<(p: unknown) => void>>();
    this.endpoints.push(own);
    return {
      emit: async (event, payload) => {
        this.log.push({ from: name, event, payload });
        // Every page gets its own copy, as a message crossing processes would.
        const text = JSON.stringify(payload);
        queueMicrotask(() => {
          for (const map of this.endpoints) {
            for (const handler of [...(map.get(event) ?? [])]) handler(JSON.parse(text));
          }
        });
      },
      listen: async (event, handler) => {
        const set = own.get(event) ?? new Set();
        own.set(event, set);
        set.add(handler);
        return () => {
          set.delete(handler);
        };
      },
    };
  }

  /** The messages sent so far with this event name. */
  sent(event: string) {
    return this.log.filter((m) => m.event === event);
  }
}
