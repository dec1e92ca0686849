// The occurrences of an iCalendar text inside a window of time: recurring
// events walked with ical.js's iterator (at most 1500 visits, counted from
// just before the window when the rule allows it, else from the series'
// first occurrence; a series cut there is named), one series per UID (its
// newest version, moved occurrences taken from it), times in a zone the
// file defines read with its own definition (past a cut definition's end,
// by the system's rules of the zone it names), times with a zone the file
// does not define placed in that zone by Intl.
// The walk is a generator that pauses between events and every few hundred
// visits, so a caller can run it in slices; the worker runs it whole.
// A hostile file is bounded before and during the walk: dates listed
// (RDATE, EXDATE) and events counted on the raw text before it is parsed,
// visits counted per agenda and across the agendas of one load, titles and
// places kept to a few hundred characters, and a zone definition whose
// changes would repeat more often than yearly left unread.

import ICAL from "ical.js";
import type { Calendar } from "../../core/calendars";
import { addDays, agendaLookaheadDays, startOfDay } from "./days";

export interface AgendaOccurrence {
  /** calendar id + "|" + summary + "|" + start as ISO text: the reminders' key. */
  key: string;
  title: string;
  start: Date;
  end: Date;
  allDay: boolean;
  place?: string;
  color: string;
  who: string;
}

export interface AgendaWindow {
  from: Date;
  to: Date;
}

/** What one text holds in a window. */
export interface Expansion {
  occurrences: AgendaOccurrence[];
  /** The titles of the series whose walk stopped at the visit cap before the window's end (the first `cutNamedCap`). */
  cut: string[];
  /** Recurring series left unwalked because the agenda's or the load's visits were spent. */
  unread?: number;
}

/** Visits left to the expansions of one load, shared by its agendas. */
export interface VisitBudget {
  visits: number;
}

export { agendaLookaheadDays };
export const icsIterationCap = 1500;
/** Visits of one series between two pauses of the walk. */
const VISITS_PER_STEP = 200;
/** Visits of all the series of one agenda. */
export const agendaVisitCap = 10_000;
/** Visits of all the agendas of one load. */
export const loadVisitCap = 40_000;
/** Dates listed in RDATE and EXDATE values of one agenda, counted on its text. */
export const agendaDateCap = 20_000;
/** Events (VEVENT) of one agenda. */
export const agendaEventCap = 50_000;
/** Characters kept of a title or a place. */
export const agendaTextCap = 300;
/** Cut series named per agenda; the others are only counted. */
export const cutNamedCap = 20;

/** A fresh budget for one load. */
export function loadBudget(): VisitBudget {
  return { visits: loadVisitCap };
}

/**
 * Why an agenda text is refused before it is parsed, or null: more listed
 * dates or events than an agenda may hold. Counted on the lines as they
 * stand (a folded line's continuation belongs to the property before it),
 * in one pass that makes no copy of the text.
 */
export function refusedText(text: string): string | null {
  let dates = 0;
  let events = 0;
  let inDates = false;
  for (let at = 0; at < text.length; ) {
    let end = text.indexOf("\n", at);
    if (end < 0) end = text.length;
    const first = text.charCodeAt(at);
    if (first === 32 || first === 9) {
      // A continuation: its commas are more values of the same property.
    } else {
      const head = text.slice(at, Math.min(at + 12, end)).toUpperCase();
      inDates = /^(RDATE|EXDATE)[;:]/.test(head);
      if (head.startsWith("BEGIN:VEVENT")) events++;
    }
    if (inDates) {
      dates++;
      for (let c = at; c < end; c++) if (text.charCodeAt(c) === 44) dates++;
      if (dates > agendaDateCap) return `trop de dates listées (plus de ${agendaDateCap}) : agenda non lu`;
    }
    if (events > agendaEventCap) return `trop d'événements (plus de ${agendaEventCap}) : agenda non lu`;
    at = end + 1;
  }
  return null;
}

/** A title or place kept to `agendaTextCap` characters. */
function kept(text: string): string {
  return text.length > agendaTextCap ? `${text.slice(0, agendaTextCap)}…` : text;
}

/** Today 00:00 to the local midnight seven days later. */
export function defaultAgendaWindow(now: Date = new Date()): AgendaWindow {
  const from = startOfDay(now);
  return { from, to: addDays(from, agendaLookaheadDays) };
}

// Wall times of a zone the file names but does not define, through Intl.
const zoneFormats = new Map<string, Intl.DateTimeFormat | null>();

function zoneFormat(tzid: string): Intl.DateTimeFormat | null {
  let format = zoneFormats.get(tzid);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat("en-US", {
        timeZone: tzid,
        hourCycle: "h23",
        year: "numeric",
        month: "numeric",
        day: "numeric",
        hour: "numeric",
        minute: "numeric",
        second: "numeric",
      });
    } catch {
      format = null;
    }
    zoneFormats.set(tzid, format);
  }
  return format;
}

/** How far the zone's wall clock is ahead of UTC at the instant `ms`. */
function zoneOffset(format: Intl.DateTimeFormat, ms: number): number {
  const parts: Record<string, number> = {};
  for (const p of format.formatToParts(new Date(ms))) {
    if (p.type !== "literal") parts[p.type] = Number(p.value);
  }
  const wall = Date.UTC(parts.year, parts.month - 1, parts.day, parts.hour, parts.minute, parts.second);
  return wall - Math.floor(ms / 1000) * 1000;
}

/** The instant at which the zone's clock shows this wall time (the later offset across a change). */
function wallTimeIn(format: Intl.DateTimeFormat, t: ICAL.Time): number {
  const wall = Date.UTC(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);
  const first = wall - zoneOffset(format, wall);
  const second = wall - zoneOffset(format, first);
  return second;
}

function tzidOf(component: ICAL.Component, name: string): string | null {
  const tzid = component.getFirstProperty(name)?.getParameter("tzid");
  return typeof tzid === "string" && tzid !== "" ? tzid : null;
}

// A VTIMEZONE often lists the changes of its zone only up to some year
// (generated files cut them there); read as written, its last offset would
// then hold forever. When its TZID names a zone Intl knows, and the file's
// offset after its last change is the one that zone has then (the file
// describes that zone, cut), times past that change are placed by Intl.
interface ZoneEnd {
  /** The wall time of the last change, as if it were UTC; Infinity when a rule never ends. */
  lastWall: number;
  format: Intl.DateTimeFormat | null;
}
const zoneEnds = new WeakMap<ICAL.Component, ZoneEnd>();
/** Changes of one rule counted at most, when its end is a COUNT. */
const ZONE_RULE_CAP = 1000;

const wallOf = (t: ICAL.Time) => Date.UTC(t.year, t.month - 1, t.day, t.hour, t.minute, t.second);

function zoneEndOf(vtimezone: ICAL.Component, tzid: string): ZoneEnd {
  const known = zoneEnds.get(vtimezone);
  if (known !== undefined) return known;
  let lastWall = -Infinity;
  let lastOffset = 0;
  const seen = (wall: number, offset: number) => {
    if (wall > lastWall) {
      lastWall = wall;
      lastOffset = offset;
    }
  };
  for (const change of vtimezone.getAllSubcomponents()) {
    if (change.name !== "standard" && change.name !== "daylight") continue;
    const start = change.getFirstPropertyValue("dtstart");
    const to = change.getFirstPropertyValue("tzoffsetto");
    if (!(start instanceof ICAL.Time) || !(to instanceof ICAL.UtcOffset)) continue;
    const offset = to.toSeconds() * 1000;
    seen(wallOf(start), offset);
    for (const prop of change.getAllProperties("rdate")) {
      for (const value of prop.getValues()) {
        const t = value instanceof ICAL.Period ? value.start : value;
        if (t instanceof ICAL.Time) seen(wallOf(t), offset);
      }
    }
    for (const prop of change.getAllProperties("rrule")) {
      const rule = prop.getFirstValue() as ICAL.Recur;
      if (rule.until) seen(wallOf(rule.until), offset);
      else if (typeof rule.count === "number" && rule.count > 0) {
        const it = rule.iterator(start);
        let last: ICAL.Time | null = null;
        for (let n = 0, next = it.next(); next && n < ZONE_RULE_CAP; n++, next = it.next()) last = next;
        if (last !== null) seen(wallOf(last), offset);
      } else seen(Infinity, offset);
    }
  }
  let format: Intl.DateTimeFormat | null = null;
  if (Number.isFinite(lastWall)) {
    const system = zoneFormat(tzid);
    // Half a day after the last change, the system's zone must agree with the file.
    if (system !== null && zoneOffset(system, lastWall - lastOffset + 43_200_000) === lastOffset) format = system;
  }
  const end = { lastWall, format };
  zoneEnds.set(vtimezone, end);
  return end;
}

/** A library time as a date: a zone it could not resolve (read as floating) is placed by Intl when it knows it, and so is a time past the end of a cut definition. */
function instantOf(time: ICAL.Time, tzid: string | null): Date {
  if (!time.isDate && tzid !== null) {
    if (time.zone === ICAL.Timezone.localTimezone) {
      const format = zoneFormat(tzid);
      if (format !== null) return new Date(wallTimeIn(format, time));
    } else if (time.zone?.component) {
      const end = zoneEndOf(time.zone.component, tzid);
      if (end.format !== null && wallOf(time) > end.lastWall) return new Date(wallTimeIn(end.format, time));
    }
  }
  return time.toJSDate();
}

function rootOf(text: string): ICAL.Component {
  const refused = refusedText(text);
  if (refused !== null) throw new Error(refused);
  const parsed = ICAL.parse(text) as unknown[];
  const first = Array.isArray(parsed[0]) ? (parsed[0] as unknown[]) : parsed;
  const root = new ICAL.Component(first as ConstructorParameters<typeof ICAL.Component>[0]);
  if (root.name !== "vcalendar") throw new Error("ce n'est pas un agenda iCalendar");
  for (const zone of root.getAllSubcomponents("vtimezone")) if (!plausibleZone(zone)) root.removeSubcomponent(zone);
  return root;
}

/** Parts of a zone rule that may list several values, and how many. */
const ZONE_RULE_LISTS: Readonly<Record<string, number>> = Object.freeze({
  BYMONTH: 1,
  BYDAY: 1,
  BYMONTHDAY: 7,
  BYYEARDAY: 1,
  BYWEEKNO: 1,
  BYSETPOS: 1,
  BYHOUR: 1,
  BYMINUTE: 1,
  BYSECOND: 1,
});
/** Changes (STANDARD, DAYLIGHT) of one zone definition. */
const ZONE_CHANGE_CAP = 1000;

/**
 * Whether the library may read a zone definition: its changes repeat at most
 * once a year (the library expands a zone's changes from their start up to
 * every time it places, so a rule repeating every second would never end).
 * A zone left unread places its times by the system's rules of the zone its
 * TZID names, or as floating times.
 */
function plausibleZone(zone: ICAL.Component): boolean {
  const changes = zone.getAllSubcomponents();
  if (changes.length > ZONE_CHANGE_CAP) return false;
  for (const change of changes) {
    for (const prop of change.getAllProperties("rrule")) {
      const rule = prop.getFirstValue() as ICAL.Recur;
      if (rule.freq !== "YEARLY") return false;
      const parts = (rule.parts ?? {}) as Record<string, unknown>;
      for (const [name, most] of Object.entries(ZONE_RULE_LISTS)) {
        const list = parts[name];
        if (Array.isArray(list) && list.length > most) return false;
      }
    }
  }
  return true;
}

// Seconds of one step of the frequencies whose occurrences repeat whole
// periods after the first: moving a series' start by whole periods leaves
// every later occurrence where it was.
const PERIOD_SECONDS: Readonly<Record<string, number>> = Object.freeze({
  SECONDLY: 1,
  MINUTELY: 60,
  HOURLY: 3_600,
  DAILY: 86_400,
  WEEKLY: 604_800,
});

/**
 * Where to start walking a series so that its visits are spent near the
 * window rather than since its first occurrence: its start moved forward by
 * whole periods, to just before the window (the moved start itself is
 * always read as an occurrence, so it ends before the window and is
 * dropped). Only for one rule without COUNT (a count is counted from the
 * first occurrence) nor RDATE, of a fixed period; null otherwise, or when
 * the series starts near the window anyway.
 */
function anchorNear(event: ICAL.Event, startTz: string | null, fromMs: number): ICAL.Time | null {
  const component = event.component;
  if (component.hasProperty("rdate")) return null;
  const rules = component.getAllProperties("rrule");
  if (rules.length !== 1) return null;
  const rule = rules[0].getFirstValue() as ICAL.Recur;
  if (typeof rule.count === "number" && rule.count > 0) return null;
  const unit = PERIOD_SECONDS[rule.freq];
  if (unit === undefined) return null;
  const period = unit * (rule.interval > 0 ? rule.interval : 1);
  const lengthMs = Math.max(0, event.duration.toSeconds()) * 1000;
  const startMs = instantOf(event.startDate, startTz).getTime();
  // Whole periods that fit before the window with the event's length.
  const periods = Math.floor((fromMs - startMs - lengthMs) / 1000 / period) - 1;
  if (!(periods > 0)) return null;
  const anchor = event.startDate.clone();
  const move = (n: number) => {
    if (unit >= 86_400) anchor.adjust((n * period) / 86_400, 0, 0, 0);
    else anchor.adjust(0, 0, 0, n * period);
  };
  move(periods);
  // Steps are taken on the wall clock: across a change of summer time the
  // moved start can land past the window's start; step back until it ends before.
  for (let back = 0; instantOf(anchor, startTz).getTime() + lengthMs >= fromMs; back++) {
    if (back >= periods) return null;
    move(-1);
  }
  return anchor;
}

/** One event to read: a series (or single event) with the overrides of its occurrences, or an override whose series the file lacks. */
interface Entry {
  component: ICAL.Component;
  exceptions: ICAL.Component[];
}

const sequenceOf = (v: ICAL.Component) => {
  const n = Number(v.getFirstPropertyValue("sequence"));
  return Number.isFinite(n) ? n : 0;
};

/**
 * The file's events by UID: one UID is one series. Of several versions of
 * a series (or of one override), the highest SEQUENCE is kept, the later
 * in the file on a tie; overrides (RECURRENCE-ID) replace their occurrence
 * of it, whatever rule they carry themselves. An event without UID stands
 * alone.
 */
function seriesOf(vevents: readonly ICAL.Component[]): Entry[] {
  const newer = (kept: ICAL.Component | undefined, v: ICAL.Component) => kept === undefined || sequenceOf(v) >= sequenceOf(kept);
  const byUid = new Map<string, { master?: ICAL.Component; overrides: Map<string, ICAL.Component> }>();
  const entries: Entry[] = [];
  for (const v of vevents) {
    const uid = String(v.getFirstPropertyValue("uid") ?? "");
    if (uid === "") {
      entries.push({ component: v, exceptions: [] });
      continue;
    }
    let group = byUid.get(uid);
    if (group === undefined) byUid.set(uid, (group = { overrides: new Map() }));
    const rid = v.getFirstPropertyValue("recurrence-id");
    if (rid === null || rid === undefined) {
      if (newer(group.master, v)) group.master = v;
    } else {
      const key = String(rid);
      if (newer(group.overrides.get(key), v)) group.overrides.set(key, v);
    }
  }
  for (const { master, overrides } of byUid.values()) {
    if (master !== undefined) entries.push({ component: master, exceptions: [...overrides.values()] });
    else for (const o of overrides.values()) entries.push({ component: o, exceptions: [] });
  }
  return entries;
}

interface Found {
  item: ICAL.Event;
  start: ICAL.Time;
  end: ICAL.Time;
}

/** The expansion, pausing now and then; its return value holds the occurrences in the order found. */
export function* expandSteps(text: string, calendar: Calendar, window?: AgendaWindow, budget: VisitBudget = loadBudget()): Generator<void, Expansion> {
  const { from, to } = window ?? defaultAgendaWindow();
  const fromMs = from.getTime();
  const toMs = to.getTime();
  // The file's own VTIMEZONE definitions are found through its component
  // tree. None is registered with ical.js's time-zone service: that one is
  // global to the worker, so one agenda's definition (outside input) would
  // replace the zone for every agenda that only names it.
  const root = rootOf(text);
  const entries = seriesOf(root.getAllSubcomponents("vevent"));
  const out: AgendaOccurrence[] = [];
  const cut: string[] = [];
  let cutCount = 0;
  let unread = 0;
  let agendaVisits = agendaVisitCap;
  const add = ({ item, start, end }: Found) => {
    const startTz = tzidOf(item.component, "dtstart");
    const s = instantOf(start, startTz);
    const e = instantOf(end, tzidOf(item.component, "dtend") ?? startTz);
    if (!(e.getTime() > fromMs && s.getTime() < toMs)) return;
    const summary = typeof item.summary === "string" ? kept(item.summary) : "";
    const place = typeof item.location === "string" ? kept(item.location) : "";
    out.push({
      key: `${calendar.id}|${summary}|${s.toISOString()}`,
      title: summary !== "" ? summary : "(sans titre)",
      start: s,
      end: e,
      allDay: start.isDate,
      ...(place !== "" ? { place } : {}),
      color: calendar.color,
      who: calendar.name,
    });
  };

  for (const { component: v, exceptions } of entries) {
    const isOverride = v.hasProperty("recurrence-id");
    const event = new ICAL.Event(v, { strictExceptions: true, exceptions });
    if (!isOverride && event.isRecurring()) {
      if (agendaVisits <= 0 || budget.visits <= 0) {
        unread++;
        yield;
        continue;
      }
      const startTz = tzidOf(v, "dtstart");
      const anchor = anchorNear(event, startTz, fromMs);
      const it = event.iterator(anchor ?? undefined);
      // Past the window, or the series ended: nothing was left unread.
      const beyond = (next: ICAL.Time | null | undefined): next is null | undefined => !next || instantOf(next, startTz).getTime() >= toMs;
      let whole = false;
      for (let visits = 0; visits < icsIterationCap && agendaVisits > 0 && budget.visits > 0; visits++) {
        agendaVisits--;
        budget.visits--;
        const next = it.next();
        if (beyond(next)) {
          whole = true;
          break;
        }
        const details = event.getOccurrenceDetails(next);
        add({ item: details.item ?? event, start: details.startDate, end: details.endDate });
        if ((visits + 1) % VISITS_PER_STEP === 0) yield;
      }
      if (!whole && !beyond(it.next())) {
        if (cutCount++ < cutNamedCap) cut.push(typeof event.summary === "string" && event.summary !== "" ? kept(event.summary) : "(sans titre)");
      }
    } else {
      // A single event's own start can be overridden too.
      const moved = isOverride ? undefined : exceptions.find((x) => x.getFirstPropertyValue("recurrence-id")?.toString() === event.startDate.toString());
      const item = moved !== undefined ? new ICAL.Event(moved) : event;
      add({ item, start: item.startDate, end: item.endDate });
    }
    yield;
  }
  return { occurrences: out, cut, ...(unread > 0 || cutCount > cut.length ? { unread: unread + cutCount - cut.length } : {}) };
}

/** Every occurrence of the text's events inside the window (default: today and the six days after). Throws when the text is not iCalendar. */
export function expandIcs(text: string, calendar: Calendar, window?: AgendaWindow, budget?: VisitBudget): Expansion {
  const steps = expandSteps(text, calendar, window, budget);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}
