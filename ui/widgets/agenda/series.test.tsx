import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Calendar } from "../../core/calendars";
import { AgendaWidget } from "./AgendaWidget";
import { expandIcs, type AgendaOccurrence } from "./expand";
import { MonthWidget } from "./MonthWidget";

// Calendars as other programs write them: two versions of one series, two
// versions of one moved occurrence (the newer carrying the series' rule),
// a zone definition cut in 2023 under a name the system knows, and events
// on the last row of June's grid (6 to 12 July).
const fixtures = join(dirname(fileURLToPath(import.meta.url)), "fixtures");
const read = (name: string) => readFileSync(join(fixtures, name), "utf8").replace(/\r?\n/g, "\r\n");
const series = read("series.ics");
const cal: Calendar = { id: "c1", name: "Moi", url: "https://a/basic.ics", color: "#3b5bdb", on: true };
const june = { from: new Date("2026-06-01T00:00:00Z"), to: new Date("2026-07-13T00:00:00Z") };

const EXPECTED: readonly [string, string][] = [
  // the newer version (SEQUENCE 2) drops the 17th; the older one is not read
  ...["15", "16", "18", "19"].map((d): [string, string] => ["Revue", `2026-06-${d}T08:00:00.000Z`]),
  ...["06-01", "06-15", "06-22", "06-29", "07-06"].map((d): [string, string] => ["Cours", `2026-${d}T16:00:00.000Z`]),
  // the newer override replaces the 8th once, its own rule does not repeat it
  ["Cours (déplacé)", "2026-06-09T17:00:00.000Z"],
  // 10:00 in Berlin, summer time, though the file's rules end in 2023
  ...["06-03", "06-10", "06-17", "06-24", "07-01", "07-08"].map((d): [string, string] => ["Atelier", `2026-${d}T08:00:00.000Z`]),
];

const pairs = (list: readonly AgendaOccurrence[]) =>
  list.map((o): [string, string] => [o.title, o.allDay ? `date:${o.start.toLocaleDateString("sv")}` : o.start.toISOString()]).sort();

describe("one UID, one series", () => {
  it("reads the newest version of a series and of an override, and a cut zone by the system's rules", () => {
    const found = pairs(expandIcs(series, cal, june).occurrences);
    expect(found).toEqual([...EXPECTED, ["Départ", "date:2026-07-11"]].sort());
  });

  it.each([
    // a name the system does not know: the file's last offset (winter) is all there is
    ["Mitteleuropa", "2026-06-03T09:00:00.000Z"],
    ["Europe/Berlin", "2026-06-03T08:00:00.000Z"],
  ])("a definition cut in 2023 named %s", (tzid, first) => {
    const text = series.replaceAll("Europe/Berlin", tzid);
    expect(expandIcs(text, cal, june).occurrences.find((o) => o.title === "Atelier")?.start.toISOString()).toBe(first);
  });

  // Debian's python3-recurring-ical-events reads the same files. It differs
  // in one known place: it merges the versions of a series occurrence by
  // occurrence, so the 17th, dropped by the newer version only, stays there.
  it("agrees with an independent expander on the same files", () => {
    const cases: [string, string, { from: Date; to: Date }, [string, string][]][] = [
      ["series.ics", series, june, [["Revue", "2026-06-17T08:00:00.000Z"]]],
      ["week.ics", read("week.ics"), { from: new Date("2026-03-22T00:00:00Z"), to: new Date("2026-04-12T00:00:00Z") }, []],
    ];
    for (const [name, text, window, onlyTheirs] of cases) {
      const run = spawnSync("/usr/bin/python3", [join(fixtures, "reference-expand.py"), join(fixtures, name), window.from.toISOString(), window.to.toISOString()], {
        encoding: "utf8",
        env: { ...process.env },
      });
      expect(run.stderr).toBe("");
      const theirs = (JSON.parse(run.stdout) as [string, string][]).map(([t, s]): [string, string] => [t === "" ? "(sans titre)" : t, s]);
      const ours = pairs(expandIcs(text, cal, window).occurrences);
      expect(ours).toEqual(theirs.filter((p) => !onlyTheirs.some((q) => q[0] === p[0] && q[1] === p[1])).sort());
      expect(theirs).toEqual(expect.arrayContaining(onlyTheirs));
    }
  });
});

// The agenda and the month read the same file with the same expansion:
// each local day holds the same events in the week, the list and the grid.
describe("the agenda and the month agree", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
  const dayKey = (d: Date) => d.toLocaleDateString("sv");
  const expectedOn = (day: string) =>
    EXPECTED.filter(([, s]) => dayKey(new Date(s)) === day)
      .sort((a, b) => a[1].localeCompare(b[1]))
      .map(([t]) => t);
  const fetch = () => Promise.resolve(series);

  it("in the agenda's week and list and in the month's marks and day lists", async () => {
    // The clock still runs, so that a wait that fails ends.
    vi.useFakeTimers({ toFake: ["Date"], shouldAdvanceTime: true });
    vi.setSystemTime(new Date(2026, 5, 15, 0, 30));
    const week = render(<AgendaWidget calendars={[cal]} onChange={() => {}} view="week" fetch={fetch} />);
    await waitFor(() => expect(week.container.querySelector(".widget.agenda")?.getAttribute("aria-busy")).toBe("false"));
    const columns = [...week.container.querySelectorAll(".acol")].map((col) => [...col.querySelectorAll(".aci")].map((n) => n.getAttribute("title")?.split(" — ")[0]));
    const days = Array.from({ length: 7 }, (_, i) => dayKey(new Date(2026, 5, 15 + i)));
    expect(columns).toEqual(days.map(expectedOn));
    cleanup();

    const list = render(<AgendaWidget calendars={[cal]} onChange={() => {}} view="list" fetch={fetch} />);
    await waitFor(() => expect(list.container.querySelector(".aday")).not.toBeNull());
    expect([...list.container.querySelectorAll(".atitle")].map((n) => n.textContent)).toEqual(days.flatMap(expectedOn));
    cleanup();

    const month = render(<MonthWidget calendars={[cal]} fetch={fetch} />);
    const cells = () => [...month.container.querySelectorAll(".mday")] as HTMLElement[];
    // The grid of June 2026 runs from Monday 1 June to Sunday 12 July.
    const grid = Array.from({ length: 42 }, (_, i) => new Date(2026, 5, 1 + i));
    const counts = grid.map((d) => expectedOn(dayKey(d)).length + (dayKey(d) === "2026-07-11" ? 1 : 0));
    const shown = () => cells().map((c) => Number(/, (\d+) événement/.exec(c.getAttribute("aria-label") ?? "")?.[1] ?? 0));
    await waitFor(() => expect(shown()).toEqual(counts));
    expect(counts.slice(35).some((n) => n > 0)).toBe(true);
    for (const i of [8, 16, 35, 37]) {
      cells()[i].click();
      await waitFor(() => expect([...month.container.querySelectorAll(".mev b")].map((b) => b.textContent)).toEqual(expectedOn(dayKey(grid[i]))));
    }
  });
});
