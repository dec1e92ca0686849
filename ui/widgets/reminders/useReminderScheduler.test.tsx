import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BusContext, type EventBus } from "../../core/events";
import type { AgendaOccurrence, Calendar, ExpandIcs } from "./occurrences";
import { NOTIFIED_KEY, type ReminderSettings } from "./reminders";
import { useReminderScheduler } from "./useReminderScheduler";

const MOI: Calendar = { id: "c1", name: "Moi", url: "https://cal.test/moi.ics", color: "#3b5bdb", on: true };
const REMIND: ReminderSettings = { on: true, lead: 10, allDay: false, mode: "both" };
const at = (h: number, m: number, s = 0) => new Date(2026, 5, 17, h, m, s);

/** An agenda text is the JSON of its events' [title, start] pairs. */
const expandText: ExpandIcs = (text, calendar) =>
  (JSON.parse(text) as [string, number][]).map(([title, start]): AgendaOccurrence => ({
    key: `${calendar.id}|${title}|${new Date(start).toISOString()}`,
    title,
    start: new Date(start),
    end: new Date(start + 3_600_000),
    allDay: false,
    color: calendar.color,
    who: calendar.name,
  }));
const agendaText = (...events: [string, Date][]) => JSON.stringify(events.map(([t, d]) => [t, d.getTime()]));

class Bus implements EventBus {
  handlers = new Map<string, Set<(p: unknown) => void>>();
  emit = async (event: string, payload: unknown) => {
    for (const h of this.handlers.get(event) ?? []) h(payload);
  };
  listen = async (event: string, handler: (p: unknown) => void) => {
    const set = this.handlers.get(event) ?? new Set();
    this.handlers.set(event, set);
    set.add(handler);
    return () => void set.delete(handler);
  };
}

let bus: Bus;
beforeEach(() => {
  vi.useFakeTimers();
  bus = new Bus();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
});

interface Props {
  calendars: Calendar[];
  remind: ReminderSettings;
  main: boolean;
}

function schedule(initial: Props, fetch: (url: string) => Promise<string>) {
  const deliver = vi.fn((_title: string, _body: string, _mode: string) => Promise.resolve(true));
  const wrapper = ({ children }: { children: ReactNode }) => <BusContext.Provider value={bus}>{children}</BusContext.Provider>;
  const hook = renderHook((p: Props) => useReminderScheduler(p.calendars, p.remind, p.main, { expand: expandText, fetch, deliver }), { initialProps: initial, wrapper });
  const bodies = () => deliver.mock.calls.map(([title, body, mode]) => `${title}: ${body} (${mode})`);
  return { ...hook, deliver, bodies };
}
const settle = () => act(async () => {});
const pass = (ms: number) => act(async () => vi.advanceTimersByTime(ms));

describe("reminder scheduler", () => {
  it("raises an event once, at the first check from its lead time on, and keeps the key", async () => {
    vi.setSystemTime(at(13, 49, 50));
    const fetch = vi.fn(() => Promise.resolve(agendaText(["Réunion", at(14, 0)])));
    const { bodies } = schedule({ calendars: [MOI], remind: REMIND, main: true }, fetch);
    await settle();
    expect(fetch).toHaveBeenCalledWith("https://cal.test/moi.ics");
    expect(bodies()).toEqual([]);
    await pass(30_000);
    expect(bodies()).toEqual(["Réunion: Dans 10 min · 14:00 · Moi (both)"]);
    await pass(5 * 30_000);
    expect(bodies()).toHaveLength(1);
    expect(Object.keys(JSON.parse(localStorage.getItem(NOTIFIED_KEY)!))).toEqual([`c1|Réunion|${at(14, 0).toISOString()}`]);
  });

  it("checks a fresh list at once, and refetches every 10 minutes", async () => {
    vi.setSystemTime(at(13, 50, 0));
    let text = agendaText(["Réunion", at(14, 0)]);
    const fetch = vi.fn(() => Promise.resolve(text));
    const { bodies } = schedule({ calendars: [MOI], remind: REMIND, main: true }, fetch);
    await settle();
    expect(bodies()).toEqual(["Réunion: Dans 10 min · 14:00 · Moi (both)"]);
    text = agendaText(["Point", at(14, 5)]);
    await pass(600_000);
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(bodies()[1]).toBe("Point: Dans 5 min · 14:05 · Moi (both)");
  });

  it.each<[string, Partial<Props>]>([
    ["in a window other than the main one", { main: false }],
    ["with reminders off", { remind: { ...REMIND, on: false } }],
    ["with an agenda told not to remind", { calendars: [{ ...MOI, notify: false }] }],
    ["with an agenda that is off", { calendars: [{ ...MOI, on: false }] }],
  ])("fetches and raises nothing %s", async (_what, over) => {
    vi.setSystemTime(at(13, 55));
    const fetch = vi.fn(() => Promise.resolve(agendaText(["Réunion", at(14, 0)])));
    const { bodies } = schedule({ calendars: [MOI], remind: REMIND, main: true, ...over }, fetch);
    await pass(60_000);
    expect(fetch).not.toHaveBeenCalled();
    expect(bodies()).toEqual([]);
  });

  it("gives a failing agenda no occurrence and keeps the others", async () => {
    vi.setSystemTime(at(13, 55));
    const ELLE: Calendar = { ...MOI, id: "c2", name: "Elle", url: "https://cal.test/elle.ics" };
    const fetch = vi.fn((url: string) => (url === MOI.url ? Promise.reject("curl: (22) 404") : Promise.resolve(agendaText(["Dîner", at(14, 0)]))));
    const { bodies } = schedule({ calendars: [MOI, ELLE], remind: REMIND, main: true }, fetch);
    await settle();
    expect(bodies()).toEqual(["Dîner: Dans 5 min · 14:00 · Elle (both)"]);
  });

  it("drops a load that a newer one replaced", async () => {
    vi.setSystemTime(at(13, 55));
    const answers: ((text: string) => void)[] = [];
    const fetch = vi.fn(() => new Promise<string>((resolve) => answers.push(resolve)));
    const { bodies, rerender } = schedule({ calendars: [MOI], remind: REMIND, main: true }, fetch);
    rerender({ calendars: [{ ...MOI, url: "https://cal.test/new.ics" }], remind: REMIND, main: true });
    await settle();
    await act(async () => answers[1](agendaText(["Nouveau", at(14, 0)])));
    await act(async () => answers[0](agendaText(["Ancien", at(14, 0)])));
    await pass(30_000);
    expect(bodies()).toEqual(["Nouveau: Dans 5 min · 14:00 · Moi (both)"]);
  });

  it("gathers reminders due together beyond five into one notice that counts and names them", async () => {
    vi.setSystemTime(at(13, 55));
    const events = Array.from({ length: 200 }, (_, i): [string, Date] => [`Évènement ${i}`, at(14, 0, i % 60)]);
    const { deliver } = schedule({ calendars: [MOI], remind: REMIND, main: true }, () => Promise.resolve(agendaText(...events)));
    await settle();
    expect(deliver).toHaveBeenCalledTimes(5);
    expect(deliver.mock.calls.slice(0, 4).map(([title]) => title)).toEqual(["Évènement 0", "Évènement 1", "Évènement 2", "Évènement 3"]);
    const [title, body] = deliver.mock.calls[4];
    expect(title).toBe("196 autres rappels");
    expect(body.split(" · ")).toEqual([...Array.from({ length: 12 }, (_, i) => `Évènement ${i + 4}`), "… et 184 de plus"]);
    // Every one of them counts as raised: none comes again.
    expect(Object.keys(JSON.parse(localStorage.getItem(NOTIFIED_KEY)!))).toHaveLength(200);
    await pass(30_000);
    expect(deliver).toHaveBeenCalledTimes(5);
  });

  it("delivers five due together each on its own", async () => {
    vi.setSystemTime(at(13, 55));
    const events = Array.from({ length: 5 }, (_, i): [string, Date] => [`R${i}`, at(14, 0)]);
    const { deliver } = schedule({ calendars: [MOI], remind: REMIND, main: true }, () => Promise.resolve(agendaText(...events)));
    await settle();
    expect(deliver.mock.calls.map(([title]) => title)).toEqual(["R0", "R1", "R2", "R3", "R4"]);
  });

  it("delivers with the mode in force at the check", async () => {
    vi.setSystemTime(at(13, 40));
    const fetch = () => Promise.resolve(agendaText(["Réunion", at(14, 0)]));
    const { bodies, rerender } = schedule({ calendars: [MOI], remind: REMIND, main: true }, fetch);
    await settle();
    rerender({ calendars: [MOI], remind: { ...REMIND, mode: "windows" }, main: true });
    await pass(10 * 60_000);
    expect(bodies()).toEqual(["Réunion: Dans 10 min · 14:00 · Moi (windows)"]);
  });

  it("brings a snoozed notice back after its minutes, also with reminders off, never in another window", async () => {
    vi.setSystemTime(at(9, 0));
    const off = { calendars: [], remind: { ...REMIND, on: false, mode: "windows" as const }, main: true };
    const { bodies, unmount } = schedule(off, () => Promise.resolve("[]"));
    const other = schedule({ ...off, main: false }, () => Promise.resolve("[]"));
    await settle();
    await act(() => bus.emit("snooze-alert", { title: "Minuteur", body: "Dans 10 min · 14:00 · Moi", minutes: 5 }));
    await act(() => bus.emit("snooze-alert", { title: "x", body: "y", minutes: "5" }));
    await pass(5 * 60_000 - 1);
    expect(bodies()).toEqual([]);
    await pass(1);
    expect(bodies()).toEqual(["Minuteur: Rappel · 14:00 · Moi (windows)"]);
    expect(other.bodies()).toEqual([]);
    // Pending snoozes end with the window.
    await act(() => bus.emit("snooze-alert", { title: "Encore", body: "b", minutes: 1 }));
    unmount();
    await pass(60_000);
    expect(bodies()).toHaveLength(1);
  });
});
