import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import type { DataDocument } from "../../core/types";
import { calendarsOf, type AgendaOccurrence } from "./occurrences";
import {
  deliverReminder,
  dueReminders,
  markNotified,
  NOTIFIED_KEY,
  readNotified,
  reminderSettingsOf,
  remindingCalendars,
  sendTestReminder,
  snoozedBody,
  type ReminderMode,
} from "./reminders";

afterEach(() => {
  removeFakeShell();
  localStorage.clear();
});

// Local times: the same reminders under any time zone.
const at = (h: number, m: number, s = 0, day = 17) => new Date(2026, 5, day, h, m, s);
const timed = (start: Date, extra: Partial<AgendaOccurrence> = {}): AgendaOccurrence => ({
  key: `c1|Réunion|${start.toISOString()}`,
  title: "Réunion",
  start,
  end: new Date(start.getTime() + 3_600_000),
  allDay: false,
  color: "#3b5bdb",
  who: "Moi",
  ...extra,
});
const allDay = (from: Date, days: number): AgendaOccurrence => ({
  key: `c1|Congés|${from.toISOString()}`,
  title: "Congés",
  start: from,
  end: new Date(from.getFullYear(), from.getMonth(), from.getDate() + days),
  allDay: true,
  place: "Lozère",
  color: "#3b5bdb",
  who: "Moi",
});
const LEAD_10 = { lead: 10, allDay: true };

describe("due reminders", () => {
  const EVENT = timed(at(14, 0));
  it.each<[string, Date, AgendaOccurrence, string[]]>([
    ["not before the lead time", at(13, 49, 59), EVENT, []],
    ["from the lead time on", at(13, 50, 0), EVENT, ["Dans 10 min · 14:00 · Moi"]],
    ["with fewer minutes at a later check", at(13, 53, 40), EVENT, ["Dans 6 min · 14:00 · Moi"]],
    ["an event 20 s ahead as one minute away", at(13, 59, 40), EVENT, ["Dans 1 min · 14:00 · Moi"]],
    ["never once it has begun", at(14, 0, 0), EVENT, []],
    ["with the place after the agenda", at(13, 55), timed(at(14, 0), { place: "Salle 2" }), ["Dans 5 min · 14:00 · Moi · Salle 2"]],
    ["without details when there are none", at(13, 55), timed(at(14, 0), { who: "" }), ["Dans 5 min · 14:00"]],
  ])("a timed event is reminded %s", (_what, now, occurrence, bodies) => {
    expect(dueReminders([occurrence], now, LEAD_10, {}).map((r) => r.body)).toEqual(bodies);
  });

  it("reminds a key once: a raised one is skipped", () => {
    const [first] = dueReminders([EVENT], at(13, 50), LEAD_10, {});
    expect(first).toEqual({ key: EVENT.key, title: "Réunion", body: "Dans 10 min · 14:00 · Moi" });
    expect(dueReminders([EVENT], at(13, 51), LEAD_10, { [EVENT.key]: at(13, 50).getTime() })).toEqual([]);
  });

  it("reminds all-day events from 08:00, again the next morning for a two-day one, never as timed", () => {
    const twoDays = allDay(at(0, 0), 2);
    expect(dueReminders([twoDays], at(7, 59, 59), LEAD_10, {})).toEqual([]);
    const today = dueReminders([twoDays], at(8, 0), LEAD_10, {});
    expect(today).toEqual([{ key: `ad|${twoDays.key}|Wed Jun 17 2026`, title: "Congés", body: "Aujourd'hui, toute la journée · Moi · Lozère" }]);
    const raised = { [today[0].key]: at(8, 0).getTime() };
    expect(dueReminders([twoDays], at(9, 0), LEAD_10, raised)).toEqual([]);
    expect(dueReminders([twoDays], at(8, 0, 0, 18), LEAD_10, raised).map((r) => r.key)).toEqual([`ad|${twoDays.key}|Thu Jun 18 2026`]);
    expect(dueReminders([twoDays], at(8, 0, 0, 19), LEAD_10, raised)).toEqual([]);
    // A timed check right before it starts finds nothing either.
    expect(dueReminders([allDay(at(0, 0, 0, 18), 1)], at(23, 55), LEAD_10, {})).toEqual([]);
    expect(dueReminders([twoDays], at(8, 0), { lead: 10, allDay: false }, {})).toEqual([]);
  });

  it("ends today at the next local midnight, also on a 23-hour day", () => {
    // The day of the clocks' change in Europe/Paris is 23 hours long there:
    // 24 hours after its midnight is already the next day.
    const change = new Date(2026, 2, 29, 9, 0);
    const tomorrow = allDay(new Date(2026, 2, 30), 1);
    expect(dueReminders([tomorrow], change, LEAD_10, {})).toEqual([]);
    expect(dueReminders([allDay(new Date(2026, 2, 29), 1)], change, LEAD_10, {})).toHaveLength(1);
  });
});

describe("raised reminders in local storage", () => {
  it("keeps the last 72 hours and reads anything unreadable as none", () => {
    const now = at(12, 0).getTime();
    localStorage.setItem(NOTIFIED_KEY, JSON.stringify({ old: now - 259_200_000, kept: now - 259_199_999, bad: "x" }));
    expect(readNotified(now)).toEqual({ kept: now - 259_199_999 });
    for (const text of ["[1]", "{", "null"]) {
      localStorage.setItem(NOTIFIED_KEY, text);
      expect(readNotified(now)).toEqual({});
    }
  });

  it("writes the whole map back with the new key, and ignores a storage that refuses", () => {
    const map = { a: 1 };
    markNotified(map, "b", 2);
    expect(JSON.parse(localStorage.getItem(NOTIFIED_KEY)!)).toEqual({ a: 1, b: 2 });
    const broken = { getItem: () => { throw new Error("no"); }, setItem: () => { throw new Error("no"); } } as unknown as Storage;
    expect(() => markNotified(map, "c", 3, broken)).not.toThrow();
    expect(readNotified(3, broken)).toEqual({});
  });
});

describe("reminder settings and agendas", () => {
  it("reads the stored settings over the defaults", () => {
    expect(reminderSettingsOf(undefined)).toEqual({ on: true, lead: 10, allDay: false, mode: "both" });
    expect(reminderSettingsOf({ lead: 30, mode: "windows" })).toEqual({ on: true, lead: 30, allDay: false, mode: "windows" });
  });

  it("reads the agendas, or the old single address, and keeps those that remind", () => {
    const list = [
      { id: "a", name: "Moi", url: "https://x/a.ics", color: "#111111", on: true },
      { id: "b", name: "Elle", url: "https://x/b.ics", color: "#222222", on: true, notify: false },
      { id: "c", name: "Off", url: "https://x/c.ics", color: "#333333", on: false },
    ];
    expect(remindingCalendars(calendarsOf({ calendars: list } as unknown as DataDocument)).map((c) => c.id)).toEqual(["a"]);
    expect(calendarsOf({ icsUrl: "https://x/old.ics" } as unknown as DataDocument)).toEqual([{ id: "ics1", name: "Agenda", url: "https://x/old.ics", color: "#3b5bdb", on: true }]);
    expect(calendarsOf({ calendars: [], icsUrl: "https://x/old.ics" } as unknown as DataDocument)).toEqual([]);
  });

  it.each([
    ["Dans 10 min · 14:00 · Moi", "Rappel · 14:00 · Moi"],
    ["Dans 1 min · 09:05", "Rappel · 09:05"],
    ["Minuteur terminé", "Minuteur terminé"],
    ["Aujourd'hui, toute la journée", "Aujourd'hui, toute la journée"],
  ])("a snoozed « %s » comes back as « %s »", (body, back) => {
    expect(snoozedBody(body)).toBe(back);
  });
});

describe("delivery", () => {
  function host(server: boolean, alertFails = false) {
    return installFakeShell({
      ops: {
        "notification.permission_state": server ? "granted" : "denied",
        "notification.is_permission_granted": server,
        "notification.request_permission": server ? "granted" : "denied",
        "notification.notify": null,
      },
      commands: {
        show_alert: () => {
          if (alertFails) throw "Gtk refused";
          return null;
        },
      },
    });
  }

  it.each<[ReminderMode, boolean, boolean, number, number, boolean]>([
    ["both", true, false, 1, 1, true],
    ["both", false, false, 0, 1, true],
    ["both", true, true, 1, 1, true],
    ["both", false, true, 0, 1, false],
    ["nusk", true, false, 0, 1, true],
    ["nusk", true, true, 0, 1, false],
    ["windows", true, false, 1, 0, true],
    ["windows", false, false, 0, 0, false],
  ])("mode %s, notification server %s, alert failing %s: %i notification, %i alert, delivered %s", async (mode, server, alertFails, notes, alerts, delivered) => {
    const fake = host(server, alertFails);
    expect(await deliverReminder("Réunion", "Dans 5 min · 14:00", mode)).toBe(delivered);
    expect(fake.ops.filter((o) => o.name === "notification.notify").map((o) => o.args)).toEqual(Array(notes).fill({ title: "Réunion", body: "Dans 5 min · 14:00" }));
    expect(fake.calls("show_alert").map((c) => c.args)).toEqual(Array(alerts).fill({ title: "Réunion", body: "Dans 5 min · 14:00" }));
  });

  it("asks the notification service while the page's permission is undecided, and the user when it says no", async () => {
    const fake = installFakeShell({
      ops: { "notification.permission_state": "default", "notification.is_permission_granted": false, "notification.request_permission": "granted", "notification.notify": null },
    });
    expect(await deliverReminder("t", "b", "windows")).toBe(true);
    expect(fake.ops.map((o) => o.name)).toEqual(["notification.permission_state", "notification.is_permission_granted", "notification.request_permission", "notification.notify"]);
  });

  it("counts a failing permission query as no, and sends the test reminder's texts", async () => {
    const fake = installFakeShell({ commands: { show_alert: null } });
    expect(await sendTestReminder()).toBe(true);
    expect(fake.calls("show_alert")[0].args).toEqual({ title: "Ombrelune — rappel d'agenda", body: "Voici à quoi ressembleront tes rappels." });
    expect(fake.ops.some((o) => o.name === "notification.notify")).toBe(false);
  });
});
