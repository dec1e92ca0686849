// The countdown compartment's dates: days left to a local calendar date and
// the texts of the count.

export interface CountdownItem {
  id: string;
  label: string;
  /** YYYY-MM-DD, a local calendar date. */
  date: string;
  [key: string]: unknown;
}

function localDate(date: string, hour: number): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return null;
  return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), hour);
}

/** Whole days from today's local midnight to the date's, rounded (days of 23 or 25 hours count as one). */
export function daysUntil(date: string, now: Date = new Date()): number {
  const target = localDate(date, 0);
  if (target === null) return NaN;
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return Math.round((target.getTime() - today.getTime()) / 86_400_000);
}

export function countdownLabel(n: number): string {
  if (n === 0) return "Aujourd'hui";
  if (n > 0) return `J-${n}`;
  return `+${-n} j`;
}

const longDate = new Intl.DateTimeFormat("fr-FR", { weekday: "long", day: "numeric", month: "long", year: "numeric" });

/** The French date with weekday, day, month and year, of the date taken at noon. */
export function countdownLongDate(date: string): string {
  const d = localDate(date, 12);
  return d === null ? date : longDate.format(d);
}

/** The items ordered by their date text. */
export function sortedCountdowns(items: readonly CountdownItem[]): CountdownItem[] {
  return [...items].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

export function countdownsOf(value: unknown): CountdownItem[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (v): v is CountdownItem =>
      typeof v === "object" && v !== null && typeof v.id === "string" && typeof v.label === "string" && typeof v.date === "string",
  );
}
