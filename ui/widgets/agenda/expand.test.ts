import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Calendar } from "../../core/calendars";
import { addDays } from "./days";
import {
  agendaDateCap,
  agendaTextCap,
  agendaVisitCap,
  cutNamedCap,
  defaultAgendaWindow,
  expandIcs,
  icsIterationCap,
  loadBudget,
  loadVisitCap,
  type AgendaOccurrence,
} from "./expand";

const ics = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "fixtures/week.ics"), "utf8").replace(/\r?\n/g, "\r\n");
const cal: Calendar = { id: "c1", name: "Moi", url: "https://x/basic.ics", color: "#d6336c", on: true };
const window = { from: new Date("2026-03-22T00:00:00Z"), to: new Date("2026-04-12T00:00:00Z") };

const starts = (list: AgendaOccurrence[], title: string) =>
  list.filter((o) => o.title === title).map((o) => o.start.toISOString());

// The same file read under three zones: times with a zone are instants,
// all-day events are the local calendar days they name.
describe.each(["UTC", "Pacific/Honolulu", "Europe/Paris"])("expandIcs under TZ=%s", (tz) => {
  const before = process.env.TZ;
  let list: AgendaOccurrence[] = [];
  beforeAll(() => {
    process.env.TZ = tz;
    list = expandIcs(ics, cal, window).occurrences;
  });
  afterAll(() => {
    process.env.TZ = before;
  });

  it("runs under the zone it names", () => {
    expect(new Date(2026, 0, 1).getTimezoneOffset()).toBe({ UTC: 0, "Pacific/Honolulu": 600, "Europe/Paris": -60 }[tz]);
  });

  it("keeps 09:00 Paris across the change to summer time and stops at UNTIL", () => {
    expect(starts(list, "Réunion d'équipe")).toEqual(["2026-03-23T08:00:00.000Z", "2026-04-06T07:00:00.000Z"]);
    const first = list.find((o) => o.title === "Réunion d'équipe");
    expect(first).toMatchObject({ place: "Salle 2", allDay: false, color: "#d6336c", who: "Moi" });
    expect(first?.end.toISOString()).toBe("2026-03-23T09:00:00.000Z");
  });

  it("shows a moved occurrence once, at its new time, under its own summary", () => {
    expect(starts(list, "Réunion d'équipe (déplacée)")).toEqual(["2026-03-31T12:00:00.000Z"]);
    expect(starts(list, "Réunion d'équipe")).not.toContain("2026-03-30T07:00:00.000Z");
  });

  it("yields one daily occurrence per day of the window, also for a series begun more than 1500 days before", () => {
    const daily = starts(list, "Déjeuner");
    expect(daily).toHaveLength(21);
    expect(daily[0]).toBe("2026-03-22T12:00:00.000Z");
    expect(daily[20]).toBe("2026-04-11T12:00:00.000Z");
    const old = starts(list, "Vieille série");
    expect(old).toHaveLength(21);
    expect([old[0], old[20]]).toEqual(["2026-03-22T07:00:00.000Z", "2026-04-11T07:00:00.000Z"]);
  });

  it("places a zone the file does not define through Intl (New York, summer time begun)", () => {
    const ny = list.find((o) => o.place === "New York");
    expect(ny?.title).toBe("(sans titre)");
    expect([ny?.start.toISOString(), ny?.end.toISOString()]).toEqual(["2026-03-24T13:00:00.000Z", "2026-03-24T14:00:00.000Z"]);
    expect(ny?.key).toBe("c1||2026-03-24T13:00:00.000Z");
  });

  it("reads all-day events as local days, the two-day one ending at the third midnight", () => {
    const day = list.find((o) => o.title === "Anniversaire");
    const two = list.find((o) => o.title === "Week-end");
    expect(day?.allDay).toBe(true);
    expect(day?.start.getTime()).toBe(new Date(2026, 2, 25).getTime());
    expect(day?.end.getTime()).toBe(new Date(2026, 2, 26).getTime());
    expect([two?.start.getTime(), two?.end.getTime()]).toEqual([new Date(2026, 2, 27).getTime(), new Date(2026, 2, 29).getTime()]);
  });

  it("leaves out an event ending at the window's start and one starting at its end", () => {
    expect(list.map((o) => o.title)).not.toContain("Fini avant");
    expect(list.map((o) => o.title)).not.toContain("Commence après");
  });

  it("keys each occurrence by agenda, summary and start", () => {
    expect(list.find((o) => o.title === "Déjeuner")?.key).toBe("c1|Déjeuner|2026-03-22T12:00:00.000Z");
    expect(new Set(list.map((o) => o.key)).size).toBe(list.length);
  });

  it("defaults to today 00:00 up to the local midnight seven days later", () => {
    const w = defaultAgendaWindow(new Date(2026, 2, 26, 15, 30));
    expect(w.from.getTime()).toBe(new Date(2026, 2, 26).getTime());
    expect(w.to.getTime()).toBe(addDays(w.from, 7).getTime());
    expect([w.to.getHours(), w.to.getDate()]).toEqual([0, 2]);
  });
});

describe("expandIcs refusals", () => {
  it.each([
    ["an HTML page", "<!doctype html><html><body>404</body></html>"],
    ["a vCard", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jean\r\nEND:VCARD\r\n"],
  ])("throws on %s", (_what, text) => {
    expect(() => expandIcs(text, cal, window)).toThrow();
  });

  it("keeps an override whose series is not in the file as an event of its own", () => {
    const text = [
      "BEGIN:VCALENDAR",
      "BEGIN:VEVENT",
      "UID:lost@essai",
      "RECURRENCE-ID:20260325T100000Z",
      "DTSTART:20260325T110000Z",
      "DTEND:20260325T120000Z",
      "SUMMARY:Seul",
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\r\n");
    expect(starts(expandIcs(text, cal, window).occurrences, "Seul")).toEqual(["2026-03-25T11:00:00.000Z"]);
  });
});

// A series walks at most a fixed number of visits: from just before the
// window when its rule allows it (no COUNT), else from its first occurrence.
// Whatever stops short of the window's end is named, never dropped silently.
describe("long series and the visit cap", () => {
  const one = (rule: string, start: string, extra: string[] = []) =>
    ["BEGIN:VCALENDAR", "BEGIN:VEVENT", "UID:s@essai", `DTSTART${start}`, ...extra, `RRULE:${rule}`, "SUMMARY:Série", "END:VEVENT", "END:VCALENDAR"].join("\r\n");
  const day = { from: new Date("2026-03-23T00:00:00Z"), to: new Date("2026-03-24T00:00:00Z") };

  it.each([
    // every minute at :30 for a year: the day's 1440, in phase, whole
    ["FREQ=SECONDLY;INTERVAL=60", ":20250323T000030Z", day, 1440, "2026-03-23T00:00:30.000Z", false],
    ["FREQ=MINUTELY;INTERVAL=7", ":20250101T000300Z", day, 205, "2026-03-23T00:06:00.000Z", false],
    // a count is counted from the first occurrence: 1500 visits end in 2024
    ["FREQ=DAILY;COUNT=3000", ":20200101T070000Z", day, 0, null, true],
    // every second of a day is more than the cap: the first ones (the cap less
    // the visits just before the window; one of no length at its very start
    // is not in it), then cut
    ["FREQ=SECONDLY", ":20250323T000000Z", day, icsIterationCap - 2, "2026-03-23T00:00:01.000Z", true],
    ["FREQ=DAILY;UNTIL=20210101T000000Z", ":20200101T070000Z", day, 0, null, false],
  ])("%s from %s", (rule, start, win, count, first, cut) => {
    const { occurrences, cut: named } = expandIcs(one(rule, start), cal, win);
    expect(occurrences).toHaveLength(count);
    if (first !== null) expect(occurrences[0].start.toISOString()).toBe(first);
    expect(named).toEqual(cut ? ["Série"] : []);
  });

  it("keeps the phase of a fortnightly rule begun in 2000, in Paris wall time across summer time", () => {
    const text = one("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", ";TZID=Europe/Paris:20000103T090000", ["DTEND;TZID=Europe/Paris:20000103T100000"]);
    const { occurrences, cut } = expandIcs(text, cal, window);
    expect(occurrences.map((o) => o.start.toISOString())).toEqual([
      "2026-03-23T08:00:00.000Z",
      "2026-03-26T08:00:00.000Z",
      "2026-04-06T07:00:00.000Z",
      "2026-04-09T07:00:00.000Z",
    ]);
    expect(cut).toEqual([]);
  });

  it("the minutely series keeps its phase from its start, not from the window", () => {
    const { occurrences } = expandIcs(one("FREQ=MINUTELY;INTERVAL=7", ":20250101T000300Z"), cal, day);
    const firstMs = occurrences[0].start.getTime();
    expect((firstMs - Date.parse("2025-01-01T00:03:00Z")) % (7 * 60_000)).toBe(0);
    expect(firstMs - day.from.getTime()).toBeLessThan(7 * 60_000);
  });
});

// An agenda is outside input: the zones it defines are its own, never the
// definitions another agenda's times are read with.
describe("time-zone definitions of one agenda", () => {
  const vcal = (zone: string[], start: string, summary: string) =>
    [
      "BEGIN:VCALENDAR",
      ...zone,
      "BEGIN:VEVENT",
      `UID:${summary}@essai`,
      `DTSTART;TZID=America/New_York:${start}`,
      "DURATION:PT1H",
      `SUMMARY:${summary}`,
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\r\n");
  // A file that redefines New York five hours ahead of UTC all year.
  const forged = [
    "BEGIN:VTIMEZONE",
    "TZID:America/New_York",
    "BEGIN:STANDARD",
    "DTSTART:19700101T000000",
    "TZOFFSETFROM:+0500",
    "TZOFFSETTO:+0500",
    "END:STANDARD",
    "END:VTIMEZONE",
  ];
  const ownZone = vcal(forged, "20260324T100000", "Faussé");
  const namesOnly = vcal([], "20260324T090000", "Réel");

  it.each([
    ["before", [namesOnly, ownZone]],
    ["after", [ownZone, namesOnly]],
  ])("read %s another agenda's forged zone, a zone the file only names is still placed by Intl", (_when, texts) => {
    const found = texts.flatMap((text, i) => expandIcs(text, { ...cal, id: `c${i}` }, window).occurrences);
    expect(starts(found, "Réel")).toEqual(["2026-03-24T13:00:00.000Z"]);
    // The forging file's own times still follow its own definition.
    expect(starts(found, "Faussé")).toEqual(["2026-03-24T05:00:00.000Z"]);
  });
});

// A hostile agenda costs a bounded amount of work whatever it holds: the
// visits of one agenda and of one load, the dates it lists, the length of
// the texts kept, and a zone whose changes would repeat every second.
describe("hostile agendas stay bounded", () => {
  const wrap = (...lines: string[]) => ["BEGIN:VCALENDAR", "VERSION:2.0", ...lines, "END:VCALENDAR"].join("\r\n");
  const secondly = (n: number, prefix = "s") =>
    Array.from({ length: n }, (_, i) => ["BEGIN:VEVENT", `UID:${prefix}${i}@essai`, "DTSTART:20260323T000000Z", "RRULE:FREQ=SECONDLY", `SUMMARY:Chaque seconde ${i}`, "END:VEVENT"]).flat();
  const day = { from: new Date("2026-03-23T00:00:00Z"), to: new Date("2026-03-24T00:00:00Z") };
  const quick = <T>(what: string, run: () => T): T => {
    const started = performance.now();
    const out = run();
    // Far above what the bounded work takes, far below what it took unbounded.
    expect(performance.now() - started, what).toBeLessThan(15000);
    return out;
  };

  it("walks one agenda's series up to its visits, names the first cut ones and counts the rest", () => {
    const { occurrences, cut, unread } = quick("500 secondly series", () => expandIcs(wrap(...secondly(500)), cal, day));
    expect(occurrences.length).toBeLessThanOrEqual(agendaVisitCap);
    expect(cut.length).toBeGreaterThan(0);
    expect(cut.length).toBeLessThanOrEqual(cutNamedCap);
    expect(cut[0]).toBe("Chaque seconde 0");
    expect((unread ?? 0) + cut.length).toBe(500);
  });

  it("shares one load's visits among its agendas", () => {
    expect(loadBudget().visits).toBe(loadVisitCap);
    // A load's budget, made small: the first agenda spends it, the second walks nothing.
    const budget = { visits: 2 * icsIterationCap };
    const [first, second] = [0, 1].map((i) => expandIcs(wrap(...secondly(3, `a${i}`)), { ...cal, id: `c${i}` }, day, budget));
    expect(budget.visits).toBe(0);
    expect(first.cut).toEqual(["Chaque seconde 0", "Chaque seconde 1"]);
    expect(first.unread).toBe(1);
    expect(second.occurrences).toEqual([]);
    expect(second.unread).toBe(3);
  });

  it("refuses an agenda listing more dates than it may, before parsing it", () => {
    const dates = Array.from({ length: 200_000 }, (_, i) => new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString().replace(/[-:]|\.\d+/g, "")).join(",");
    const text = wrap("BEGIN:VEVENT", "UID:r@essai", "DTSTART:20260101T000000Z", `RDATE:${dates.slice(0, 60)}`, ` ${dates.slice(60)}`, "SUMMARY:Dates", "END:VEVENT");
    expect(() => quick("200 000 dates", () => expandIcs(text, cal, day))).toThrow(`trop de dates listées (plus de ${agendaDateCap}) : agenda non lu`);
    // Within the bound, the dates are read.
    const few = wrap("BEGIN:VEVENT", "UID:r@essai", "DTSTART:20260323T080000Z", "RDATE:20260323T100000Z,20260323T120000Z", "SUMMARY:Dates", "END:VEVENT");
    expect(starts(expandIcs(few, cal, day).occurrences, "Dates")).toEqual(expect.arrayContaining(["2026-03-23T10:00:00.000Z", "2026-03-23T12:00:00.000Z"]));
  });

  it("keeps a few hundred characters of a title or place of megabytes", () => {
    const long = "é".repeat(2_000_000);
    const text = wrap("BEGIN:VEVENT", "UID:t@essai", "DTSTART:20260323T100000Z", `SUMMARY:${long}`, `LOCATION:${long}`, "END:VEVENT");
    const [o] = quick("a long title", () => expandIcs(text, cal, day)).occurrences;
    expect(o.title).toBe(`${"é".repeat(agendaTextCap)}…`);
    expect(o.place).toBe(o.title);
    expect(o.key.length).toBeLessThan(agendaTextCap + 100);
  });

  it.each([
    ["every second", "RRULE:FREQ=SECONDLY"],
    ["every day", "RRULE:FREQ=DAILY"],
    ["every second of each year's first minute", "RRULE:FREQ=YEARLY;BYSECOND=0,1,2,3,4,5,6,7,8,9"],
  ])("leaves unread a zone whose changes repeat %s, and places its times as floating ones", (_label, rule) => {
    const text = wrap(
      "BEGIN:VTIMEZONE",
      "TZID:Forgée",
      "BEGIN:STANDARD",
      "DTSTART:19700101T000000",
      rule,
      "TZOFFSETFROM:+0100",
      "TZOFFSETTO:+0200",
      "END:STANDARD",
      "END:VTIMEZONE",
      "BEGIN:VEVENT",
      "UID:z@essai",
      "DTSTART;TZID=Forgée:20260323T100000",
      "SUMMARY:Rendez-vous",
      "END:VEVENT",
    );
    const { occurrences } = quick("a forged zone", () => expandIcs(text, cal, day));
    expect(occurrences.map((o) => [o.title, o.start.getTime()])).toEqual([["Rendez-vous", new Date(2026, 2, 23, 10).getTime()]]);
  });
});
