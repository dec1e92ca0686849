// Calendar days in local time. A day ends at the next local midnight, not
// 86 400 000 ms later: days of a daylight-saving change last 23 or 25 hours.

/** How many days ahead the agenda looks. */
export const agendaLookaheadDays = 7;

export function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

/** The local midnight `n` calendar days after the day of `d`. */
export function addDays(d: Date, n: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
}

/** The Monday 00:00 of the week holding `d`. */
export function mondayOf(d: Date): Date {
  return addDays(d, -((d.getDay() + 6) % 7));
}

/** Whether the span [start, end) touches the local day that begins at `day`. */
export function overlapsDay(start: Date, end: Date, day: Date): boolean {
  return start < addDays(day, 1) && end > day;
}

/** Whole calendar days from the day of `a` to the day of `b` (rounded, so a 23- or 25-hour day counts as one). */
export function daysBetween(a: Date, b: Date): number {
  return Math.round((startOfDay(b).getTime() - startOfDay(a).getTime()) / 86_400_000);
}

const longDate = new Intl.DateTimeFormat("fr-FR", { weekday: "long", day: "numeric", month: "long" });
const shortDay = new Intl.DateTimeFormat("fr-FR", { day: "numeric", month: "short" });
const shortWeekday = new Intl.DateTimeFormat("fr-FR", { weekday: "short" });
const clock = new Intl.DateTimeFormat("fr-FR", { hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
const monthYear = new Intl.DateTimeFormat("fr-FR", { month: "long", year: "numeric" });

/** "lundi 2 novembre" */
export const formatLongDate = (d: Date): string => longDate.format(d);
/** "2 nov." */
export const formatShortDay = (d: Date): string => shortDay.format(d);
/** "lun." */
export const formatShortWeekday = (d: Date): string => shortWeekday.format(d);
/** "09:05" */
export const formatClock = (d: Date): string => clock.format(d);
/** "novembre 2026" */
export const formatMonthYear = (d: Date): string => monthYear.format(d);
