// Agenda reminders: their settings, the record of those already raised, which
// reminders are due at a check, and their delivery as a desktop notification,
// an alert window, or both.

import { command } from "../../core/commands";
import { isPlainObject } from "../../core/json";
import { shellOp } from "../../core/shell";
import type { AgendaOccurrence, Calendar } from "./occurrences";

export const reminderFetchMs = 600_000;
export const reminderCheckMs = 30_000;
export const reminderAllDayHour = 8;
export const notifiedRetentionMs = 259_200_000;
export const NOTIFIED_KEY = "nusk-notified";

export type ReminderMode = "both" | "nusk" | "windows";

export interface ReminderSettings {
  on: boolean;
  lead: number;
  allDay: boolean;
  mode: ReminderMode;
}

export const defaultReminder: Readonly<ReminderSettings> = Object.freeze({ on: true, lead: 10, allDay: false, mode: "both" });

/** The document's `remind`: the defaults overlaid by the stored object. */
export function reminderSettingsOf(stored: unknown): ReminderSettings {
  return { ...defaultReminder, ...(isPlainObject(stored) ? stored : {}) } as ReminderSettings;
}

/** The agendas that remind: on, and not told otherwise. */
export function remindingCalendars(calendars: readonly Calendar[]): Calendar[] {
  return calendars.filter((c) => c.on === true && c.notify !== false && typeof c.url === "string");
}

// ---------------------------------------------------------------- raised reminders

export type NotifiedMap = Record<string, number>;

/** The reminders raised within the last 72 hours; anything unreadable reads as none. */
export function readNotified(now: number, storage: Storage | undefined = globalThis.localStorage): NotifiedMap {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(NOTIFIED_KEY) ?? "{}");
    if (!isPlainObject(parsed)) return {};
    const kept: NotifiedMap = {};
    for (const [key, at] of Object.entries(parsed)) {
      if (typeof at === "number" && at > now - notifiedRetentionMs) kept[key] = at;
    }
    return kept;
  } catch {
    return {};
  }
}

/** Marks one key raised now and writes the whole map back (a write error is ignored). */
export function markNotified(map: NotifiedMap, key: string, now: number, storage: Storage | undefined = globalThis.localStorage): void {
  map[key] = now;
  try {
    storage?.setItem(NOTIFIED_KEY, JSON.stringify(map));
  } catch {
    // Lost: the reminder may come again at the next check while it is due.
  }
}

// ---------------------------------------------------------------- due reminders

export interface Reminder {
  key: string;
  title: string;
  body: string;
}

const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate());
/** The next local midnight: a day of 23 or 25 hours ends there, not 24 hours later. */
const nextMidnight = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1);
const clock = (d: Date) => d.toLocaleTimeString("fr-FR", { hour: "2-digit", minute: "2-digit" });

/** The reminders one check raises, in the occurrences' order. */
export function dueReminders(occurrences: readonly AgendaOccurrence[], now: Date, settings: Pick<ReminderSettings, "lead" | "allDay">, raised: NotifiedMap): Reminder[] {
  const today = startOfDay(now);
  const tomorrow = nextMidnight(now);
  const out: Reminder[] = [];
  for (const o of occurrences) {
    const details = [o.who, o.place].filter((s): s is string => typeof s === "string" && s !== "").join(" · ");
    const tail = details === "" ? "" : ` · ${details}`;
    if (o.allDay) {
      const key = `ad|${o.key}|${today.toDateString()}`;
      const overlaps = o.start.getTime() < tomorrow.getTime() && o.end.getTime() > today.getTime();
      if (settings.allDay && overlaps && now.getHours() >= reminderAllDayHour && !Object.hasOwn(raised, key)) {
        out.push({ key, title: o.title, body: `Aujourd'hui, toute la journée${tail}` });
      }
      continue;
    }
    const delay = o.start.getTime() - now.getTime();
    if (delay > 0 && delay <= settings.lead * 60_000 && !Object.hasOwn(raised, o.key)) {
      const minutes = Math.max(1, Math.round(delay / 60_000));
      out.push({ key: o.key, title: o.title, body: `Dans ${minutes} min · ${clock(o.start)}${tail}` });
    }
  }
  return out;
}

/** The most alerts one check delivers; the host stands as many alert windows at once. */
export const reminderDeliveryLimit = 5;
/** The titles a gathered reminder names before it says how many more. */
const gatheredTitlesShown = 12;

/**
 * The notices of one check's reminders: up to `reminderDeliveryLimit` each on
 * its own; beyond that the first ones keep theirs and all the others are
 * gathered into the last, which says how many they are and names them.
 */
export function gatherReminders(due: readonly Reminder[]): { title: string; body: string }[] {
  if (due.length <= reminderDeliveryLimit) return due.map(({ title, body }) => ({ title, body }));
  const own = due.slice(0, reminderDeliveryLimit - 1).map(({ title, body }) => ({ title, body }));
  const rest = due.slice(reminderDeliveryLimit - 1);
  const named = rest.slice(0, gatheredTitlesShown).map((r) => r.title);
  if (rest.length > named.length) named.push(`… et ${rest.length - named.length} de plus`);
  return [...own, { title: `${rest.length} autres rappels`, body: named.join(" · ") }];
}

/** A snoozed notice's body: a leading "Dans N min" becomes "Rappel". */
export function snoozedBody(body: string): string {
  return body.replace(/^Dans \d+ min/, "Rappel");
}

// ---------------------------------------------------------------- delivery

/**
 * Whether desktop notifications may be shown: the page's permission when it
 * is decided, else the notification service's answer; on a no, the user is
 * asked. Any failure counts as no.
 */
export async function notificationAllowed(): Promise<boolean> {
  try {
    const state = await shellOp<string>("notification", "permission_state");
    let granted = state === "granted";
    if (state !== "granted" && state !== "denied") granted = (await shellOp<boolean>("notification", "is_permission_granted")) === true;
    if (!granted) granted = (await shellOp<string>("notification", "request_permission")) === "granted";
    return granted;
  } catch {
    return false;
  }
}

/** Delivers one reminder as the mode says; answers whether at least one way succeeded. */
export async function deliverReminder(title: string, body: string, mode: ReminderMode = "both"): Promise<boolean> {
  let delivered = false;
  if (mode !== "nusk" && (await notificationAllowed())) {
    try {
      await shellOp("notification", "notify", { title, body });
      delivered = true;
    } catch {
      // The alert window may still come.
    }
  }
  if (mode !== "windows") {
    try {
      await command("show_alert", { title, body });
      delivered = true;
    } catch {
      // A failed alert window does not undo the notification.
    }
  }
  return delivered;
}

/** What a reminder will look like, for the settings page's test button. */
export function sendTestReminder(mode: ReminderMode = "both"): Promise<boolean> {
  return deliverReminder("Ombrelune — rappel d'agenda", "Voici à quoi ressembleront tes rappels.", mode);
}
