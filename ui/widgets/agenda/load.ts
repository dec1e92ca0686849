// Reading the agendas through the host's text fetch, and turning their
// texts into occurrences off the page's thread. Loads are numbered: an
// answer of a load that a newer one has replaced is dropped, so a slow
// old answer never overwrites a newer list.

import type { Calendar } from "../../core/calendars";
import { failureForUser } from "../../core/failures";
import { fetchText, type FetchText } from "../../core/weather";
import type { AgendaOccurrence, AgendaWindow } from "./expand";
import { byStart } from "./logic";
import { expandOffPage } from "./runner";

export const icsCacheMs = 600_000;

export interface AgendaText {
  calendar: Calendar;
  text: string;
}

export interface FetchedAgendas {
  texts: AgendaText[];
  /** name + " : " + error, one per failed agenda. */
  errors: string[];
}

/** Every agenda fetched at once (no cache); answers when all have answered. */
export async function fetchAgendas(calendars: readonly Calendar[], fetch: FetchText = fetchText): Promise<FetchedAgendas> {
  const answers = await Promise.allSettled(calendars.map((c) => fetch(c.url)));
  const texts: AgendaText[] = [];
  const errors: string[] = [];
  answers.forEach((a, i) => {
    if (a.status === "fulfilled") texts.push({ calendar: calendars[i], text: a.value });
    else errors.push(`${calendars[i].name} : ${failureForUser(a.reason)}`);
  });
  return { texts, errors };
}

const icsTextCache = new Map<string, { at: number; text: string }>();

/** The text of an address, fetched at most once every `icsCacheMs` for the page's life; failures are not kept. */
export async function fetchIcsCached(url: string, fetch: FetchText = fetchText): Promise<string> {
  const kept = icsTextCache.get(url);
  if (kept !== undefined && Date.now() - kept.at < icsCacheMs) return kept.text;
  const text = await fetch(url);
  icsTextCache.set(url, { at: Date.now(), text });
  return text;
}

/** Forgets every kept text (tests start from an empty cache). */
export function clearIcsCache(): void {
  icsTextCache.clear();
}

export interface ExpandedAgendas {
  /** Every occurrence, sorted by start. */
  occurrences: AgendaOccurrence[];
  /** name + " : " + error, one per text that is not iCalendar. */
  errors: string[];
  /** name + " : " + notice, one per series whose walk stopped before the window's end. */
  cut: string[];
}

/** What the agenda says of a series it could not read to the end of the window. */
export function cutSeriesNotice(agenda: string, title: string): string {
  return `${agenda} : la série « ${title} » a trop d'occurrences pour être lue en entier ; certaines de cette période peuvent manquer.`;
}

/** What the agenda says of an agenda whose series were not all walked: its own visits or the load's were spent. */
export function unreadSeriesNotice(agenda: string, unread: number): string {
  return `${agenda} : trop d'occurrences en tout ; ${unread} série(s) n'ont pas été lues, certaines de cette période peuvent manquer.`;
}

/**
 * The occurrences of fetched agenda texts in a window (default: today and
 * the six days after), expanded away from the page's thread. The reminders
 * read their occurrences through this.
 */
export async function agendaOccurrences(texts: readonly AgendaText[], window?: AgendaWindow): Promise<ExpandedAgendas> {
  const results = await expandOffPage(texts.map(({ calendar, text }) => ({ text, calendar, window })));
  const occurrences: AgendaOccurrence[] = [];
  const errors: string[] = [];
  const cut: string[] = [];
  results.forEach((r, i) => {
    const name = texts[i].calendar.name;
    if ("error" in r) {
      errors.push(`${name} : ${r.error}`);
      return;
    }
    // One by one: a spread of a very long list would overflow the call's arguments.
    for (const o of r.occurrences) occurrences.push(o);
    for (const title of r.cut) cut.push(cutSeriesNotice(name, title));
    if (r.unread !== undefined && r.unread > 0) cut.push(unreadSeriesNotice(name, r.unread));
  });
  return { occurrences: occurrences.sort(byStart), errors, cut };
}

/**
 * One agenda text's occurrences, expanded away from the page's thread as the
 * agenda's are; a text that is not iCalendar rejects with its reason.
 */
export async function expandAgendaText(text: string, calendar: Calendar, window?: AgendaWindow): Promise<AgendaOccurrence[]> {
  const { occurrences, errors } = await agendaOccurrences([{ calendar, text }], window);
  if (errors.length > 0) throw new Error(errors[0]);
  return occurrences;
}
