// What the agenda and month widgets draw, as plain functions of the
// occurrences and the clock: the windows of the views, the day groups and
// labels, the month's grid and its cells' dots.

import { addDays, daysBetween, formatLongDate, formatShortDay, mondayOf, overlapsDay, startOfDay } from "./days";
import type { AgendaOccurrence } from "./expand";

export type AgendaView = "list" | "day" | "d3" | "week";

export const agendaRefreshMs = 600_000;
export const agendaRedrawMs = 60_000;
export const agendaViewShortLabels: Readonly<Record<AgendaView, string>> = Object.freeze({
  list: "Liste",
  day: "Jour",
  d3: "3 j",
  week: "Sem.",
});

export interface ViewWindow {
  from: Date;
  days: number;
}

/** The days a view shows at a page offset (the list ignores the offset). */
export function agendaWindow(view: AgendaView, offset: number, now: Date): ViewWindow {
  const today = startOfDay(now);
  switch (view) {
    case "day":
      return { from: addDays(today, offset), days: 1 };
    case "d3":
      return { from: addDays(today, 3 * offset), days: 3 };
    case "week":
      return { from: addDays(mondayOf(today), 7 * offset), days: 7 };
    default:
      return { from: today, days: 7 };
  }
}

/** The navigation's label: the long date of a day, else the first and last day. */
export function windowLabel(w: ViewWindow): string {
  if (w.days === 1) return formatLongDate(w.from);
  return `${formatShortDay(w.from)} – ${formatShortDay(addDays(w.from, w.days - 1))}`;
}

/**
 * At most this many occurrences are drawn in the list and in a day, and
 * this many in a column of the three days or the week: a feed with
 * thousands in a week stays a page that draws and answers.
 */
export const agendaDrawCap = 200;
export const agendaColumnDrawCap = 50;

/** The first `cap` items, and how many more are left out. */
export function drawnPart<T>(items: readonly T[], cap: number): { items: readonly T[]; more: number } {
  return items.length <= cap ? { items, more: 0 } : { items: items.slice(0, cap), more: items.length - cap };
}

/** The line under a list cut at its drawing cap. */
export function moreText(more: number): string {
  return more === 1 ? "… et 1 autre" : `… et ${String(more)} autres`;
}

export const byStart = (a: AgendaOccurrence, b: AgendaOccurrence) => a.start.getTime() - b.start.getTime();

/** A day's occurrences: all-day ones first, then by start. */
export function occurrencesOfDay(list: readonly AgendaOccurrence[], day: Date): AgendaOccurrence[] {
  return list
    .filter((o) => overlapsDay(o.start, o.end, day))
    .sort((a, b) => Number(b.allDay) - Number(a.allDay) || byStart(a, b));
}

/** "Aujourd'hui" for today and anything begun before, "Demain", else the long date. */
export function agendaDayLabel(start: Date, now: Date): string {
  const n = daysBetween(now, start);
  if (n <= 0) return "Aujourd'hui";
  if (n === 1) return "Demain";
  return formatLongDate(start);
}

export interface DayGroup {
  label: string;
  items: AgendaOccurrence[];
}

/** The list view's groups, in the order of the (sorted) occurrences. */
export function groupByDay(sorted: readonly AgendaOccurrence[], now: Date): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const o of sorted) {
    const label = agendaDayLabel(o.start, now);
    const last = groups[groups.length - 1];
    if (last !== undefined && last.label === label) last.items.push(o);
    else groups.push({ label, items: [o] });
  }
  return groups;
}

/** The tooltip of a row: who and where, joined by " — ". */
export function whoAndPlace(o: AgendaOccurrence): string {
  return [o.who, o.place].filter((s): s is string => typeof s === "string" && s !== "").join(" — ");
}

/** The first day of the month holding `d`. */
export function monthOf(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), 1);
}

export function addMonths(month: Date, n: number): Date {
  return new Date(month.getFullYear(), month.getMonth() + n, 1);
}

/** The 42 days of the grid, from the Monday on or before the 1st. */
export function monthGrid(month: Date): Date[] {
  const first = mondayOf(monthOf(month));
  return Array.from({ length: 42 }, (_, i) => addDays(first, i));
}

/** What the month loads: the days its grid shows, from the first cell's 00:00 to the midnight after the last. */
export function monthWindow(month: Date): { from: Date; to: Date } {
  const cells = monthGrid(month);
  return { from: cells[0], to: addDays(cells[cells.length - 1], 1) };
}

/** The first three distinct colours of a day's occurrences. */
export function dotColors(list: readonly AgendaOccurrence[]): string[] {
  const colors: string[] = [];
  for (const o of list) {
    if (!colors.includes(o.color)) colors.push(o.color);
    if (colors.length === 3) break;
  }
  return colors;
}

/** A day's occurrences in the month, in the order found. */
export function monthDayOccurrences(list: readonly AgendaOccurrence[], day: Date): AgendaOccurrence[] {
  return list.filter((o) => overlapsDay(o.start, o.end, day));
}
