import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Calendar } from "../../core/calendars";
import { AgendaWidget } from "./AgendaWidget";

// The page's clock is fixed (timers stay real: the expansion runs in slices
// between them): Wednesday 25 March 2026, 10:00 local time.
const NOW = new Date(2026, 2, 25, 10, 0);
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const stamp = (d: Date) =>
  `${String(d.getFullYear())}${String(d.getMonth() + 1).padStart(2, "0")}${String(d.getDate()).padStart(2, "0")}T${String(d.getHours()).padStart(2, "0")}${String(d.getMinutes()).padStart(2, "0")}00`;

/** A calendar of floating-time events (local wall times): [summary, start, minutes] or [summary, all-day date]. */
function ics(events: ([string, Date, number] | [string, Date])[]): string {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0"];
  events.forEach((e, i) => {
    lines.push("BEGIN:VEVENT", `UID:e${String(i)}`);
    if (e.length === 3) {
      lines.push(`DTSTART:${stamp(e[1])}`, `DTEND:${stamp(new Date(e[1].getTime() + e[2] * 60000))}`);
    } else {
      const d = stamp(e[1]).slice(0, 8);
      const next = stamp(new Date(e[1].getFullYear(), e[1].getMonth(), e[1].getDate() + 1)).slice(0, 8);
      lines.push(`DTSTART;VALUE=DATE:${d}`, `DTEND;VALUE=DATE:${next}`);
    }
    if (e[0] !== "") lines.push(`SUMMARY:${e[0]}`);
    lines.push("END:VEVENT");
  });
  lines.push("END:VCALENDAR");
  return lines.join("\r\n");
}

const at = (day: number, h: number, m = 0) => new Date(2026, 2, day, h, m);
const cal = (id: string, url: string, extra: Partial<Calendar> = {}): Calendar => ({ id, name: id, url, color: "#3b5bdb", on: true, ...extra });

const texts: Record<string, string> = {
  "https://a/basic.ics": ics([
    ["Café", at(25, 8), 30],
    ["Réunion", at(25, 14), 60],
    ["Anniversaire", new Date(2026, 2, 25)],
    ["Dentiste", at(26, 9), 30],
    ["Cinéma", at(28, 20), 120],
    ["Hier soir", at(24, 22), 180],
    ["", at(30, 9), 60],
  ]),
  "https://b/basic.ics": ics([["Piscine", at(27, 18), 60]]),
};
const hostFetch = (url: string) => (url in texts ? Promise.resolve(texts[url]) : Promise.reject("The requested URL returned error: 404 (22)"));

function Harness({ initial, view: startView, fetch = hostFetch }: { initial: Calendar[]; view?: string; fetch?: (url: string) => Promise<string> }) {
  const [calendars, setCalendars] = useState(initial);
  const [view, setView] = useState(startView);
  return <AgendaWidget calendars={calendars} onChange={setCalendars} view={view} onView={setView} fetch={fetch} />;
}

const BACK = `.anav button[title="Revenir à aujourd'hui"]`;
const texts$ = (root: ParentNode, sel: string) => [...root.querySelectorAll(sel)].map((n) => n.textContent);

describe("agenda list", () => {
  it("groups the week by day: today's all-day first and what began yesterday, then tomorrow, then long dates", async () => {
    const { container } = render(<Harness initial={[cal("Moi", "https://a/basic.ics")]} />);
    expect(container.textContent).toContain("Chargement…");
    await waitFor(() => expect(container.querySelector(".aday")).not.toBeNull());
    expect(texts$(container, ".alabel")).toEqual(["Aujourd'hui", "Demain", "samedi 28 mars", "lundi 30 mars"]);
    const today = container.querySelector(".aday") as HTMLElement;
    expect(texts$(today, ".atitle")).toEqual(["Hier soir", "Anniversaire", "Café", "Réunion"]);
    expect(texts$(today, ".atime")).toEqual(["22:00", "journée", "08:00", "14:00"]);
    expect(texts$(container, ".atitle")).toContain("(sans titre)");
    expect(container.querySelector(".adot")).toBeNull();
  });

  it("shows a colour dot per row once two agendas are on, and each failure as an error line", async () => {
    const { container } = render(
      <Harness initial={[cal("Moi", "https://a/basic.ics"), cal("Elle", "https://b/basic.ics", { color: "#d6336c" }), cal("Perdu", "https://c/basic.ics")]} />,
    );
    await waitFor(() => expect(container.querySelector(".aday")).not.toBeNull());
    expect(container.querySelectorAll(".adot").length).toBe(container.querySelectorAll(".aev").length);
    expect(texts$(container, ".hint.err")).toEqual(["Erreur — Perdu : The requested URL returned error: 404 (22)"]);
    expect(container.querySelector('.aev[title="Elle"] .atitle')?.textContent).toBe("Piscine");
  });

  it("says so when nothing is planned, and a text that is not iCalendar is an error line", async () => {
    const fetch = (url: string) => Promise.resolve(url.includes("vide") ? ics([]) : "<html>404</html>");
    const { container } = render(<Harness initial={[cal("Vide", "https://vide/basic.ics")]} fetch={fetch} />);
    await waitFor(() => expect(container.textContent).toContain("Rien de prévu les 7 prochains jours."));
    cleanup();
    const other = render(<Harness initial={[cal("Page", "https://page/basic.ics")]} fetch={fetch} />);
    await waitFor(() => expect(other.container.querySelector(".hint.err")?.textContent).toMatch(/^Erreur — Page : ./));
    expect(other.container.textContent).not.toContain("Rien de prévu");
  });

  it("names a series read only in part instead of saying nothing is planned, and draws a crowded week in part", { timeout: 60_000 }, async () => {
    const counted = [
      "BEGIN:VCALENDAR",
      "BEGIN:VEVENT",
      "UID:count@essai",
      "DTSTART:20200101T070000Z",
      "RRULE:FREQ=DAILY;COUNT=5000",
      "SUMMARY:Relevé",
      "END:VEVENT",
      "END:VCALENDAR",
    ].join("\r\n");
    const crowd = ics(Array.from({ length: 260 }, (_, i): [string, Date, number] => [`Créneau ${String(i)}`, at(26, 8, i % 60), 5]));
    const fetch = (url: string) => Promise.resolve(url.includes("count") ? counted : crowd);
    const { container } = render(<Harness initial={[cal("Relevés", "https://count/basic.ics")]} fetch={fetch} />);
    await waitFor(() =>
      expect(texts$(container, ".hint.warn")).toEqual([
        "Relevés : la série « Relevé » a trop d'occurrences pour être lue en entier ; certaines de cette période peuvent manquer.",
      ]),
      // A bound for a loaded machine, not a measure: the cap's visits run in slices.
      { timeout: 30_000 },
    );
    expect(container.textContent).not.toContain("Rien de prévu");
    cleanup();
    const busy = render(<Harness initial={[cal("Foule", "https://crowd/basic.ics")]} fetch={fetch} />);
    await waitFor(() => expect(busy.container.querySelectorAll(".aev").length).toBe(200), { timeout: 30_000 });
    expect(busy.container.textContent).toContain("… et 60 autres");
  });

  it("drops a load that a newer one replaced, however late it answers", async () => {
    let answerOld: (text: string) => void = () => {};
    const fetch = (url: string) =>
      url === "https://old/basic.ics" ? new Promise<string>((resolve) => (answerOld = resolve)) : Promise.resolve(ics([["Nouveau", at(25, 15), 30]]));
    const first = [cal("Moi", "https://old/basic.ics")];
    const { container, rerender } = render(<AgendaWidget calendars={first} onChange={() => {}} fetch={fetch} />);
    rerender(<AgendaWidget calendars={[cal("Moi", "https://new/basic.ics")]} onChange={() => {}} fetch={fetch} />);
    await waitFor(() => expect(texts$(container, ".atitle")).toEqual(["Nouveau"]));
    expect(container.querySelector(".widget.agenda")?.getAttribute("aria-busy")).toBe("false");
    await act(async () => {
      answerOld(ics([["Ancien", at(25, 16), 30]]));
      await new Promise((r) => setTimeout(r, 30));
    });
    expect(texts$(container, ".atitle")).toEqual(["Nouveau"]);
  });
});

describe("agenda views", () => {
  it("day view: all-day first, ended events past, the now line before the first one still running", async () => {
    const { container } = render(<Harness initial={[cal("Moi", "https://a/basic.ics")]} view="day" />);
    await waitFor(() => expect(container.querySelector(".aday-big .aev")).not.toBeNull());
    const rows = [...container.querySelectorAll(".aev.big")];
    expect(rows.map((r) => r.querySelector(".atitle")?.firstChild?.textContent)).toEqual(["Anniversaire", "Hier soir", "Café", "Réunion"]);
    expect(rows.map((r) => r.classList.contains("past"))).toEqual([false, true, true, false]);
    expect(rows[3].querySelector(".atime")?.textContent).toBe("14:00–15:00");
    expect(rows[3].parentElement?.querySelector(".anow")?.textContent).toBe("10:00");
    expect(container.querySelector(BACK)?.textContent).toBe("mercredi 25 mars");
    fireEvent.click(container.querySelector(".anav button[title='Suivant']") as HTMLElement);
    await waitFor(() => expect(texts$(container, ".aev.big .atitle")).toEqual(["Dentiste"]));
    expect(container.querySelector(".anow")).toBeNull();
  });

  it("week view starts on Monday and pages by weeks; a new view starts back at offset 0", async () => {
    const { container } = render(<Harness initial={[cal("Moi", "https://a/basic.ics")]} view="week" />);
    await waitFor(() => expect(container.querySelectorAll(".acol").length).toBe(7));
    expect(container.querySelector(".acols")?.className).toBe("acols c7");
    expect(texts$(container, ".ach")).toEqual(["lun. 23", "mar. 24", "mer. 25", "jeu. 26", "ven. 27", "sam. 28", "dim. 29"]);
    expect(container.querySelector(".acol.today .ach")?.textContent).toBe("mer. 25");
    const back = container.querySelector(BACK) as HTMLButtonElement;
    expect([back.textContent, back.disabled]).toEqual(["23 mars – 29 mars", true]);
    fireEvent.click(container.querySelector(".anav button[title='Précédent']") as HTMLElement);
    await waitFor(() => expect(texts$(container, ".ach")[0]).toBe("lun. 16"));
    await waitFor(() => expect(container.querySelector(".widget.agenda")?.getAttribute("aria-busy")).toBe("false"));
    expect(back.disabled).toBe(false);
    fireEvent.click(container.querySelector('.vsw button[title="3 jours"]') as HTMLElement);
    await waitFor(() => expect(texts$(container, ".ach")).toEqual(["mer. 25", "jeu. 26", "ven. 27"]));
    expect(texts$(container, ".vsw button")).toEqual(["Liste", "Jour", "3 j", "Sem."]);
  });
});

describe("agenda management", () => {
  it("shows while there is no agenda; adds only https addresses, named and coloured in turn", () => {
    const onChange = vi.fn();
    const { container, rerender } = render(<AgendaWidget calendars={[]} onChange={onChange} fetch={hostFetch} />);
    const add = [...container.querySelectorAll("button")].find((b) => b.textContent === "Ajouter cet agenda") as HTMLButtonElement;
    const url = container.querySelector('input[type="url"]') as HTMLInputElement;
    fireEvent.change(url, { target: { value: "http://calendar.example/basic.ics" } });
    expect(add.disabled).toBe(true);
    fireEvent.change(url, { target: { value: "  https://calendar.example/basic.ics " } });
    expect(add.disabled).toBe(false);
    fireEvent.click(add);
    const [list] = onChange.mock.calls[0] as [Calendar[]];
    expect(list).toEqual([{ id: expect.stringMatching(/^[0-9a-z]{8}$/), name: "Agenda 1", url: "https://calendar.example/basic.ics", color: "#3b5bdb", on: true }]);
    expect(url.value).toBe("");
    rerender(<AgendaWidget calendars={list} onChange={onChange} fetch={hostFetch} />);
    expect(container.querySelector(".widget.agenda.manage")).toBeNull();
    fireEvent.click(container.querySelector('button[title="Gérer les agendas"]') as HTMLElement);
    fireEvent.change(container.querySelector('input[placeholder="Nom (ex. Moi, Elle)"]') as HTMLElement, { target: { value: " Elle " } });
    fireEvent.change(container.querySelector('input[type="url"]') as HTMLElement, { target: { value: "https://b/basic.ics" } });
    fireEvent.click([...container.querySelectorAll("button")].find((b) => b.textContent === "Ajouter cet agenda") as HTMLElement);
    expect((onChange.mock.calls[1] as [Calendar[]])[0][1]).toMatchObject({ name: "Elle", color: "#7048e8" });
    fireEvent.click(container.querySelector('.acal button[title="Retirer"]') as HTMLElement);
    expect(onChange.mock.calls[2]).toEqual([[]]);
  });
});
