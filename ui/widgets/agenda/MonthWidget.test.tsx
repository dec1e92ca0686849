import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Calendar } from "../../core/calendars";
import type { AgendaOccurrence } from "./expand";
import { clearIcsCache, fetchIcsCached } from "./load";
import { monthDayOccurrences, monthGrid, monthWindow } from "./logic";
import { MonthWidget } from "./MonthWidget";

afterEach(() => {
  cleanup();
  clearIcsCache();
  vi.useRealTimers();
});

const ymd = (d: Date) => [d.getFullYear(), d.getMonth() + 1, d.getDate()];

describe("month grid", () => {
  it.each<[string, Date, number[], number[]]>([
    ["June 2026 begins on a Monday: the grid starts with the 1st", new Date(2026, 5, 17), [2026, 6, 1], [2026, 7, 12]],
    ["October 2026 begins on a Thursday", new Date(2026, 9, 1), [2026, 9, 28], [2026, 11, 8]],
  ])("%s", (_what, month, first, last) => {
    const cells = monthGrid(month);
    expect(cells).toHaveLength(42);
    expect([ymd(cells[0]), ymd(cells[41])]).toEqual([first, last]);
    expect(cells.every((d) => d.getHours() === 0)).toBe(true);
    expect(cells.map((d) => d.getDay()).slice(0, 7)).toEqual([1, 2, 3, 4, 5, 6, 0]);
  });

  it.each<[Date, number[], number[]]>([
    [new Date(2026, 0, 20), [2025, 12, 29], [2026, 2, 9]],
    // June's grid ends on 12 July: its last row is loaded too
    [new Date(2026, 5, 17), [2026, 6, 1], [2026, 7, 13]],
  ])("loads every day of the grid of %s", (month, from, to) => {
    const w = monthWindow(month);
    expect([ymd(w.from), ymd(w.to), w.from.getHours(), w.to.getHours()]).toEqual([from, to, 0, 0]);
  });

  it("keeps 23:30 on the 25-hour day of October in that day's cell (Paris)", () => {
    const before = process.env.TZ;
    process.env.TZ = "Europe/Paris";
    try {
      const late: AgendaOccurrence = {
        key: "k",
        title: "Tard",
        start: new Date(2026, 9, 25, 23, 30),
        end: new Date(2026, 9, 25, 23, 45),
        allDay: false,
        color: "#000000",
        who: "Moi",
      };
      expect(late.start.toISOString()).toBe("2026-10-25T22:30:00.000Z");
      const cells = monthGrid(new Date(2026, 9, 1));
      const day = cells.find((d) => d.getDate() === 25 && d.getMonth() === 9) as Date;
      expect(monthDayOccurrences([late], day)).toEqual([late]);
      expect(monthDayOccurrences([late], cells[cells.indexOf(day) + 1])).toEqual([]);
    } finally {
      process.env.TZ = before;
    }
  });
});

const cal = (id: string, url: string, color: string): Calendar => ({ id, name: id, url, color, on: true });
const event = (uid: string, start: string, summary: string) =>
  ["BEGIN:VEVENT", `UID:${uid}`, `DTSTART:${start}`, `DTEND:${start.slice(0, 9)}235900`, `SUMMARY:${summary}`, "END:VEVENT"].join("\r\n");
const calendar = (...events: string[]) => ["BEGIN:VCALENDAR", ...events, "END:VCALENDAR"].join("\r\n");

describe("month widget", () => {
  it("dots each day with its agendas' colours, lists the chosen day and shares fetched texts", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 5, 10, 9, 0));
    const texts: Record<string, string> = {
      "https://a/basic.ics": calendar(event("a1", "20260612T090000", "Vélo"), event("a2", "20260612T180000", "Dîner")),
      "https://b/basic.ics": calendar(event("b1", "20260612T120000", "Piscine")),
    };
    const fetch = vi.fn((url: string) => (url in texts ? Promise.resolve(texts[url]) : Promise.reject("hôte injoignable")));
    const list = [cal("Moi", "https://a/basic.ics", "#3b5bdb"), cal("Elle", "https://b/basic.ics", "#d6336c"), cal("Perdu", "https://x/basic.ics", "#000000")];
    const { container } = render(<MonthWidget calendars={list} fetch={fetch} />);
    expect(container.querySelector(".mname")?.textContent).toBe("juin 2026");
    expect(container.querySelectorAll(".mday")).toHaveLength(42);
    expect(container.querySelector(".mday.today.sel")?.textContent).toBe("10");
    expect(container.querySelector(".mlist")?.textContent).toBe("mercredi 10 juinRien de prévu.");
    const twelfth = () => container.querySelector('.mday[aria-label^="vendredi 12 juin"]') as HTMLElement;
    await waitFor(() => expect(twelfth().getAttribute("aria-label")).toBe("vendredi 12 juin, 3 événements"));
    expect([...twelfth().querySelectorAll(".mdots i")].map((i) => (i as HTMLElement).style.background)).toEqual(["#3b5bdb", "#d6336c"]);
    fireEvent.click(twelfth());
    expect([...container.querySelectorAll(".mev b")].map((b) => b.textContent)).toEqual(["Vélo", "Piscine", "Dîner"]);
    expect(container.querySelector(".mev")?.textContent).toBe("09:00Vélo");

    fireEvent.click(container.querySelector('button[title="Mois suivant"]') as HTMLElement);
    expect(container.querySelector(".mname")?.textContent).toBe("juillet 2026");
    expect(container.querySelector(".mday.out")?.textContent).toBe("29");
    await waitFor(() => expect(fetch.mock.calls.filter(([u]) => u === "https://x/basic.ics")).toHaveLength(2));
    expect(fetch.mock.calls.filter(([u]) => u === "https://a/basic.ics")).toHaveLength(1);
    fireEvent.click(container.querySelector(".mtoday") as HTMLElement);
    expect([container.querySelector(".mname")?.textContent, container.querySelector(".mday.sel")?.textContent]).toEqual(["juin 2026", "10"]);
  });

  it("loads again once the texts it kept are past ten minutes, however long the fetch took", async () => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    vi.setSystemTime(new Date(2026, 5, 10, 9, 0));
    const answers: ((text: string) => void)[] = [];
    const fetch = vi.fn(() => new Promise<string>((resolve) => answers.push(resolve)));
    const { container } = render(<MonthWidget calendars={[cal("Moi", "https://a/basic.ics", "#3b5bdb")]} fetch={fetch} />);
    const title = () => container.querySelector(".mev b")?.textContent;
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    answers[0](calendar(event("a1", "20260610T150000", "Avant")));
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(title()).toBe("Avant");
    await act(() => vi.advanceTimersByTimeAsync(600_000));
    expect(fetch).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(fetch).toHaveBeenCalledTimes(2);
    answers[1](calendar(event("a1", "20260610T150000", "Après")));
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(title()).toBe("Après");
  });

  it("keeps the cached text ten minutes, then fetches again; a failure is not kept", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 5, 10, 9, 0));
    const fetch = vi.fn().mockRejectedValueOnce("panne").mockResolvedValue("texte");
    await expect(fetchIcsCached("https://a/basic.ics", fetch)).rejects.toBe("panne");
    await expect(fetchIcsCached("https://a/basic.ics", fetch)).resolves.toBe("texte");
    vi.setSystemTime(new Date(2026, 5, 10, 9, 9, 59));
    await fetchIcsCached("https://a/basic.ics", fetch);
    expect(fetch).toHaveBeenCalledTimes(2);
    vi.setSystemTime(new Date(2026, 5, 10, 9, 10, 0));
    await fetchIcsCached("https://a/basic.ics", fetch);
    expect(fetch).toHaveBeenCalledTimes(3);
  });
});
