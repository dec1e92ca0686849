import { cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { countdownLabel, daysUntil, type CountdownItem } from "./countdown";
import { CountdownWidget } from "./CountdownWidget";
import { localZone, lookupZone, offeredZones, offsetText, timeZoneIds, zoneName, zoneClock, zoneOffset, type WorldClockItem } from "./worldclock";
import { WorldClockWidget } from "./WorldClockWidget";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("countdowns", () => {
  // Local dates on purpose: the suite also runs far from UTC.
  const now = new Date(2026, 2, 29, 23, 30); // the night of a clock change in Europe
  it.each<[string, number, string]>([
    ["2026-03-29", 0, "Aujourd'hui"],
    ["2026-03-28", -1, "+1 j"],
    ["2026-04-08", 10, "J-10"],
    ["2027-03-29", 365, "J-365"],
  ])("%s is %d days away: %s", (date, n, label) => {
    expect(daysUntil(date, now)).toBe(n);
    expect(countdownLabel(n)).toBe(label);
  });

  it("adds a trimmed date in arrangement mode and lists them by date with their state", () => {
    function Harness() {
      const [items, setItems] = useState<CountdownItem[]>([{ id: "a", label: "Hier", date: "2000-01-01" }]);
      return <CountdownWidget items={items} onChange={setItems} editing />;
    }
    const view = render(<Harness />);
    const name = view.getByLabelText("Nom de l'événement") as HTMLInputElement;
    const date = view.getByLabelText("Date") as HTMLInputElement;
    const add = view.getByText("Ajouter").closest("button") as HTMLButtonElement;
    fireEvent.change(name, { target: { value: "   " } });
    fireEvent.change(date, { target: { value: "1999-12-31" } });
    expect(add.disabled).toBe(true);
    fireEvent.change(name, { target: { value: "  Réveillon " } });
    fireEvent.click(add);
    expect([name.value, date.value]).toEqual(["", ""]);
    const rows = [...view.container.querySelectorAll(".cd-row")];
    expect(rows.map((r) => [r.className, r.querySelector(".cd-t")?.firstChild?.textContent])).toEqual([
      ["cd-row past", "Réveillon"],
      ["cd-row past", "Hier"],
    ]);
    fireEvent.click(view.getByLabelText("Retirer Hier"));
    expect(view.container.querySelectorAll(".cd-row")).toHaveLength(1);
  });
});

describe("world clock zones", () => {
  it.each<[number, string]>([
    [0, "même heure qu'ici"],
    [330, "+5 h30 par rapport à ici"],
    [-180, "\u22123 h par rapport à ici"],
    [-570, "\u22129 h30 par rapport à ici"],
  ])("offset %d → %s", (minutes, text) => expect(offsetText(minutes)).toBe(text));

  it("measures the offset from whole date-times, across a change of date", () => {
    // 23:00 UTC: already the next morning in Tokyo, still the afternoon in Honolulu.
    const moment = new Date(Date.UTC(2026, 0, 1, 23, 0));
    const local = -moment.getTimezoneOffset();
    expect(zoneOffset(moment, "Asia/Tokyo")).toBe(540 - local);
    expect(zoneOffset(moment, "Asia/Kolkata")).toBe(330 - local);
    expect(zoneOffset(moment, localZone())).toBe(0);
    expect(zoneClock(moment, "Asia/Tokyo")).toEqual({ hours: 8, minutes: 0 });
  });

  it("lists zones under their current names", () => {
    expect(timeZoneIds).toContain("Asia/Kolkata");
    expect(timeZoneIds).toContain("Europe/Kyiv");
    expect(timeZoneIds).not.toContain("Asia/Calcutta");
  });

  it.each<[string, string | null]>([
    ["tokyo", "Asia/Tokyo"],
    ["asia/kolkata", "Asia/Kolkata"],
    ["  MONTRÉAL ", "America/Toronto"],
    ["kolkata", "Asia/Kolkata"],
    ["buenos aires", "America/Argentina/Buenos_Aires"],
    ["atlantide", null],
    ["", null],
  ])("%j names %s", (text, tz) => expect(lookupZone(text)).toBe(tz));

  it("offers each place once, under its French name, and no zone that names no place", () => {
    const zones = ["America/Montreal", "America/Toronto", "Africa/Cairo", "Europe/Moscow", "Asia/Tokyo", "Antarctica/DumontDUrville", "UTC", "EST5EDT", "Etc/GMT+5"];
    expect(offeredZones(zones).map(zoneName)).toEqual(["Montréal", "Le Caire", "Moscou", "Tokyo", "Dumont-d'Urville"]);
    expect(lookupZone("le caire", zones)).toBe("Africa/Cairo");
    expect(lookupZone("cairo", zones)).toBe("Africa/Cairo");
  });

  function Harness({ initial }: { initial?: WorldClockItem[] }) {
    const [items, setItems] = useState(initial);
    return (
      <>
        <WorldClockWidget items={items} onChange={setItems} editing />
        <output>{JSON.stringify(items ?? null)}</output>
      </>
    );
  }

  it("adds a recognised city at once, keeping the default Paris, and never a listed zone twice", () => {
    const view = render(<Harness />);
    const field = view.getByLabelText("Ajouter une ville") as HTMLInputElement;
    const stored = () => JSON.parse(view.container.querySelector("output")!.textContent!) as WorldClockItem[] | null;
    fireEvent.change(field, { target: { value: "pari" } });
    expect(stored()).toBeNull();
    fireEvent.change(field, { target: { value: "paris" } });
    expect([stored(), field.value]).toEqual([null, ""]);
    fireEvent.change(field, { target: { value: "asia/kolkata" } });
    expect(stored()?.map((i) => [i.label, i.tz, i.id.length])).toEqual([
      ["Paris", "Europe/Paris", 5],
      ["Kolkata", "Asia/Kolkata", 7],
    ]);
    expect(field.value).toBe("");
    fireEvent.change(field, { target: { value: "Kolkata" } });
    expect(stored()).toHaveLength(2);
    expect(view.container.querySelector('#nusk-tz option[value="Kolkata"]')).toBeNull();
    expect(view.container.querySelector('#nusk-tz option[value="Tokyo"]')).not.toBeNull();
  });

  it("adds typed letters only on Enter, and Enter never a suggestion it did not type", () => {
    const view = render(<Harness initial={[{ id: "p", label: "Paris", tz: "Europe/Paris" }]} />);
    const field = view.getByLabelText("Ajouter une ville") as HTMLInputElement;
    const labels = () => (JSON.parse(view.container.querySelector("output")!.textContent!) as WorldClockItem[]).map((i) => i.label);
    const typed = (value: string) => fireEvent.input(field, { target: { value }, inputType: "insertText" });
    // "Lima" on the way to something longer is no city yet.
    typed("lima");
    expect([labels(), field.value]).toEqual([["Paris"], "lima"]);
    fireEvent.keyDown(field, { key: "Enter" });
    expect([labels(), field.value]).toEqual([["Paris", "Lima"], ""]);
    // Enter on nothing typed adds nothing, nor the suggestion the list fills in with it.
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.input(field, { target: { value: "Tokyo" }, inputType: "insertReplacementText" });
    expect(labels()).toEqual(["Paris", "Lima"]);
    typed("atlantide");
    fireEvent.keyDown(field, { key: "Enter" });
    expect([labels(), field.value]).toEqual([["Paris", "Lima"], "atlantide"]);
  });

  it("lets a zone the engine does not know fail the compartment", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<WorldClockWidget items={[{ id: "x", label: "Nulle part", tz: "Mars/Olympus" }]} onChange={() => {}} editing={false} />)).toThrow(
      RangeError,
    );
  });
});
