import { describe, expect, it } from "vitest";
import { matchLayoutRule, parseHhmm, pickLayoutRule, ruleScore, rulesOf, type LayoutRule } from "./logic";

const rule = (fields: Partial<LayoutRule> = {}): LayoutRule => ({ id: "r", layoutId: "l", on: true, days: [], from: "", to: "", app: "", ...fields });
// Wednesday 16 December 2026, local time.
const at = (hh: number, mm: number) => new Date(2026, 11, 16, hh, mm);

describe("parseHhmm", () => {
  it.each([
    ["22:00", 1320],
    ["06:05", 365],
    ["7", 420],
    ["7:xx", 420],
  ])("reads %j as %i minutes", (text, minutes) => {
    expect(parseHhmm(text)).toBe(minutes);
  });
});

describe("matchLayoutRule", () => {
  it.each([
    ["22:00–06:00 at 23:30", rule({ from: "22:00", to: "06:00" }), at(23, 30), true],
    ["22:00–06:00 at 05:59", rule({ from: "22:00", to: "06:00" }), at(5, 59), true],
    ["22:00–06:00 at 06:00", rule({ from: "22:00", to: "06:00" }), at(6, 0), false],
    ["22:00–06:00 at 21:59", rule({ from: "22:00", to: "06:00" }), at(21, 59), false],
    ["09:00–17:00 at 09:00", rule({ from: "09:00", to: "17:00" }), at(9, 0), true],
    ["09:00–17:00 at 17:00", rule({ from: "09:00", to: "17:00" }), at(17, 0), false],
    ["from equal to to", rule({ from: "10:00", to: "10:00" }), at(10, 0), false],
    ["only from", rule({ from: "23:00" }), at(8, 0), true],
    ["only to", rule({ to: "01:00" }), at(8, 0), true],
    ["days [] on any day", rule({ days: [] }), at(8, 0), true],
    ["Wednesday listed", rule({ days: [1, 3] }), at(8, 0), true],
    ["Wednesday not listed", rule({ days: [0, 6] }), at(8, 0), false],
  ])("%s", (_what, r, date, expected) => {
    expect(matchLayoutRule(r, date, null)).toBe(expected);
  });

  it.each([
    ["Lightroom ", "lightroom.exe", true],
    ["lightroom", "photoshop.exe", false],
    ["lightroom", null, false],
    ["  ", null, true],
  ])("app %j against %j", (app, active, expected) => {
    expect(matchLayoutRule(rule({ app }), at(8, 0), active)).toBe(expected);
  });
});

describe("pickLayoutRule", () => {
  it.each([
    [rule(), 0],
    [rule({ days: [1] }), 1],
    [rule({ from: "08:00", to: "09:00" }), 2],
    [rule({ from: "08:00" }), 0],
    [rule({ app: "x", from: "08:00", to: "09:00", days: [3] }), 7],
  ])("scores %j as %i", (r, score) => {
    expect(ruleScore(r)).toBe(score);
  });

  it("takes the most specific rule that is on and holds, the earlier between equals", () => {
    const daysOnly = rule({ id: "days", days: [3] });
    const hoursOnly = rule({ id: "hours", from: "07:00", to: "12:00" });
    const hoursToo = rule({ id: "hours2", from: "06:00", to: "11:00" });
    const off = rule({ id: "off", on: false, app: "code", days: [3] });
    expect(pickLayoutRule([daysOnly, hoursOnly, hoursToo, off], at(8, 0), "code.exe")?.id).toBe("hours");
    expect(pickLayoutRule([daysOnly, hoursToo, hoursOnly], at(8, 0), null)?.id).toBe("hours2");
    expect(pickLayoutRule([off], at(8, 0), "code.exe")).toBeUndefined();
  });
});

describe("rulesOf", () => {
  it.each([
    ["not a list", { rules: { id: "r" } }, []],
    ["elements that are not records", { rules: [null, 3, "r", [1]] }, []],
  ])("reads no rule from %s", (_what, doc, expected) => {
    expect(rulesOf(doc as never)).toEqual(expected);
  });

  it("reads missing or ill-typed fields as their empty values and keeps unknown keys", () => {
    expect(rulesOf({ rules: [{ id: "r", layoutId: "l", on: true, days: [1, "2"], from: 9, extra: 1 }] })).toEqual([
      { id: "r", layoutId: "l", on: true, days: [1], from: "", to: "", app: "", extra: 1 },
    ]);
  });
});
