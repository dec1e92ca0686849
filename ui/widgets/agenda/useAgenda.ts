// The agenda widget's loading: the enabled agendas fetched at once, again
// every ten minutes and whenever their addresses, colours or names change;
// then the texts expanded for the window shown. Both steps are numbered so
// that only the answer of the newest one lands, and none after unmount.

import { useEffect, useRef, useState } from "react";
import type { Calendar } from "../../core/calendars";
import type { FetchText } from "../../core/weather";
import { addDays } from "./days";
import { agendaOccurrences, fetchAgendas, type ExpandedAgendas, type FetchedAgendas } from "./load";
import { agendaRefreshMs, type ViewWindow } from "./logic";

const NOTHING: FetchedAgendas = Object.freeze({ texts: [], errors: [] }) as FetchedAgendas;

export interface AgendaState {
  /** null until the first load has answered. */
  fetched: FetchedAgendas | null;
  /** The occurrences of the fetched texts in the window; null until expanded once. */
  expanded: ExpandedAgendas | null;
  /** The expansion shown is not yet the one of the texts and window in force. */
  busy: boolean;
  reload: () => void;
}

/** Runs `effect(isCurrent)` for each change of `deps`; `isCurrent()` is false once a newer run began or the owner is gone. */
function useNumbered(effect: (isCurrent: () => boolean) => (() => void) | void, deps: readonly unknown[]): void {
  const runs = useRef(0);
  useEffect(() => {
    const n = ++runs.current;
    const stop = effect(() => runs.current === n);
    return () => {
      runs.current++;
      stop?.();
    };
  }, deps);
}

export function useAgenda(calendars: readonly Calendar[], window: ViewWindow, fetch?: FetchText): AgendaState {
  const enabled = calendars.filter((c) => c.on);
  const loadKey = JSON.stringify(enabled.map((c) => [c.id, c.url, c.color, c.name]));
  const enabledNow = useRef(enabled);
  enabledNow.current = enabled;
  const [nonce, setNonce] = useState(0);
  const [fetched, setFetched] = useState<FetchedAgendas | null>(null);
  const [expanded, setExpanded] = useState<{ answer: ExpandedAgendas; of: FetchedAgendas; from: number; days: number } | null>(null);

  useNumbered(
    (isCurrent) => {
      let rounds = 0;
      const load = () => {
        const list = enabledNow.current;
        if (list.length === 0) {
          setFetched(NOTHING);
          return;
        }
        // Each round is numbered too: a round that answers after a newer one began is dropped.
        const round = ++rounds;
        void fetchAgendas(list, fetch).then((answer) => {
          if (isCurrent() && round === rounds) setFetched(answer);
        });
      };
      load();
      const timer = setInterval(load, agendaRefreshMs);
      return () => clearInterval(timer);
    },
    [loadKey, nonce, fetch],
  );

  const from = window.from.getTime();
  useNumbered(
    (isCurrent) => {
      if (fetched === null) return;
      const w = { from: new Date(from), to: addDays(new Date(from), window.days) };
      void agendaOccurrences(fetched.texts, w).then((answer) => {
        if (isCurrent()) setExpanded({ answer, of: fetched, from, days: window.days });
      });
    },
    [fetched, from, window.days],
  );

  const busy = fetched === null || expanded === null || expanded.of !== fetched || expanded.from !== from || expanded.days !== window.days;
  return { fetched, expanded: expanded?.answer ?? null, busy, reload: () => setNonce((n) => n + 1) };
}
