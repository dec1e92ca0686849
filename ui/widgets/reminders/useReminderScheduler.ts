// The reminder scheduler of the main window: it keeps the reminding agendas'
// occurrences of the coming week, checks every 30 s which are due, and brings
// snoozed notices back after their minutes.

import { useEffect, useRef } from "react";
import { useShellEvent } from "../../core/events";
import { fetchText, type FetchText } from "../../core/weather";
import { reminderExpansion, type AgendaOccurrence, type Calendar, type ExpandIcs } from "./occurrences";
import {
  deliverReminder,
  dueReminders,
  gatherReminders,
  markNotified,
  readNotified,
  reminderCheckMs,
  reminderFetchMs,
  remindingCalendars,
  snoozedBody,
  type ReminderMode,
  type ReminderSettings,
} from "./reminders";

export interface SchedulerOptions {
  /** The agenda texts' expansion; the agenda feature's by default. */
  expand?: ExpandIcs | null;
  fetch?: FetchText;
  deliver?: (title: string, body: string, mode: ReminderMode) => Promise<boolean>;
}

function isSnooze(p: unknown): p is { title: string; body: string; minutes: number } {
  if (typeof p !== "object" || p === null) return false;
  const { title, body, minutes } = p as Record<string, unknown>;
  return typeof title === "string" && typeof body === "string" && typeof minutes === "number" && Number.isFinite(minutes) && minutes >= 0;
}

export function useReminderScheduler(calendars: readonly Calendar[], remind: ReminderSettings, main: boolean, options: SchedulerOptions = {}): void {
  const expand = options.expand === undefined ? reminderExpansion.expand : options.expand;
  const fetch = options.fetch ?? fetchText;
  const deliver = options.deliver ?? deliverReminder;

  const reminding = remindingCalendars(calendars);
  const active = main && remind.on === true && reminding.length > 0 && expand !== null;
  // Refetched when what is fetched or shown of the reminding agendas changes.
  const agendasKey = JSON.stringify(reminding.map((c) => [c.id, c.url, c.name, c.color]));
  const agendas = useRef(reminding);
  agendas.current = reminding;

  const occurrences = useRef<AgendaOccurrence[]>([]);
  const settings = useRef(remind);
  settings.current = remind;
  const deliverNow = useRef(deliver);
  deliverNow.current = deliver;

  const check = useRef(() => {});
  check.current = () => {
    const now = new Date();
    const raised = readNotified(now.getTime());
    const due = dueReminders(occurrences.current, now, settings.current, raised);
    for (const r of due) markNotified(raised, r.key, now.getTime());
    // Many due at once come as a few notices, the last one gathering the rest.
    for (const n of gatherReminders(due)) {
      void deliverNow.current(n.title, n.body, settings.current.mode).catch(() => false);
    }
  };

  useEffect(() => {
    occurrences.current = [];
    if (!active || expand === null) return undefined;
    // Loads are numbered: an answer of a load that a newer one replaced is dropped.
    let round = 0;
    let live = true;
    const load = async () => {
      const mine = ++round;
      const lists = await Promise.all(
        agendas.current.map(async (c) => {
          try {
            return await expand(await fetch(c.url), c);
          } catch {
            return [];
          }
        }),
      );
      if (!live || mine !== round) return;
      occurrences.current = lists.flat();
      // A fresh list is checked at once rather than at the next round.
      check.current();
    };
    void load();
    const timer = setInterval(() => void load(), reminderFetchMs);
    return () => {
      live = false;
      clearInterval(timer);
      occurrences.current = [];
    };
  }, [active, agendasKey, expand, fetch]);

  useEffect(() => {
    if (!active) return undefined;
    check.current();
    const timer = setInterval(() => check.current(), reminderCheckMs);
    return () => clearInterval(timer);
  }, [active, remind.lead, remind.allDay]);

  // Snoozes come back whether reminders are on or not; they are lost with the window.
  const snoozes = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = snoozes.current;
    return () => {
      for (const t of pending) clearTimeout(t);
      pending.clear();
    };
  }, []);
  useShellEvent(
    "snooze-alert",
    (payload) => {
      if (!isSnooze(payload)) return;
      const timer = setTimeout(() => {
        snoozes.current.delete(timer);
        void deliverNow.current(payload.title, snoozedBody(payload.body), settings.current.mode).catch(() => false);
      }, payload.minutes * 60_000);
      snoozes.current.add(timer);
    },
    main,
  );
}
