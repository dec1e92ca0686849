// The widgets as the application root draws them: compartment bodies on the
// board, the simple page's column, and the editor's view chips.
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { closeAppWindow, mountAppWindow } from "./testing/appWindow";
import { viewVariantChoices } from "../board/editors";
import type { Panel } from "../core/types";

afterEach(closeAppWindow);

/** The element once it is drawn: each kind's body, and the column, are loaded when first shown. */
const shown = (w: { q: (sel: string) => Element | null }, sel: string) =>
  waitFor(() => {
    const el = w.q(sel);
    if (el === null) throw new Error(`${sel} n'est pas dessiné`);
    return el;
  });

const panel = (id: string, kind: string, extra: Partial<Panel> = {}): Panel => ({ id, title: id, kind, x: 0, y: 0, w: 6, h: 4, ...extra });
const board = (panels: Panel[], extra: Record<string, unknown> = {}) => ({
  boardOn: true,
  welcomed: true,
  activeLayout: "L",
  layouts: [{ id: "L", name: "Principale", panels }],
  ...extra,
});

describe("widget compartments", () => {
  it("an empty layout's hint names the buttons the top bar really has", () => {
    const w = mountAppWindow(board([]));
    expect(w.q("p.empty")?.textContent).toContain("clique sur « Nouveau » puis « Compartiment… »");
    fireEvent.click(screen.getByRole("button", { name: /Nouveau/ }));
    expect(screen.getByRole("menuitem", { name: "Compartiment…" })).toBeTruthy();
  });

  it("a notes compartment without its own shows the document's, then keeps its own after an edit", async () => {
    const w = mountAppWindow(board([panel("n", "notes")], { notes: "liste du document" }));
    // Each kind's body is loaded when first drawn.
    const area = (await shown(w, '[data-panel="n"] textarea')) as HTMLTextAreaElement;
    expect(area.value).toBe("liste du document");
    act(() => {
      fireEvent.change(area, { target: { value: "à moi" } });
    });
    await waitFor(() => expect(w.doc().layouts[0].panels[0].notes).toBe("à moi"));
    expect(w.doc().notes).toBe("liste du document");
    expect(area.value).toBe("à moi");
    // The compartment's header names it: the widget adds no second title.
    expect(w.q('[data-panel="n"] .wtitle')).toBeNull();
  });

  it("a todo compartment forks the document's tasks on its first change", async () => {
    const todos = [{ id: "t1", text: "Appeler", done: false }];
    const w = mountAppWindow(board([panel("t", "todo")], { todos }));
    const box = await shown(w, '[data-panel="t"] input[type=checkbox]');
    act(() => {
      fireEvent.click(box);
    });
    await waitFor(() => expect(w.doc().layouts[0].panels[0].todos).toEqual([{ id: "t1", text: "Appeler", done: true }]));
    expect(w.doc().todos).toEqual(todos);
  });

  it("draws a clock with its options and a system compartment measuring", async () => {
    const w = mountAppWindow(board([panel("c", "clock", { clock: { size: 3, align: "right" } }), panel("m", "system", { x: 8 })]));
    const clock = (await shown(w, '[data-panel="c"] .widget.clock')) as HTMLElement;
    expect([clock.dataset.size, clock.dataset.align, clock.dataset.valign]).toEqual(["3", "right", "middle"]);
    await waitFor(() => expect(w.q('[data-panel="m"] .pbody .widget.sys')?.textContent).toBe("Mesure en cours…"));
  });

  it("a weather compartment fetches from the configured service and writes its view", async () => {
    const forecast = JSON.stringify({
      current: { time: "2026-06-17T14:15", temperature_2m: 21.6, apparent_temperature: 19.4, weather_code: 0, wind_speed_10m: 3 },
      daily: { time: ["2026-06-17"], weather_code: [0], temperature_2m_max: [25], temperature_2m_min: [12], sunrise: ["2026-06-17T06:00"], sunset: ["2026-06-17T21:40"], precipitation_probability_max: [0] },
    });
    const w = mountAppWindow(
      board([panel("m", "weather", { weather: { city: "Mende, France", lat: 44.5, lon: 3.5 } })], { settings: { weatherService: "https://meteo.test" } }),
      { commands: { fetch_text: () => forecast } },
    );
    await waitFor(() => expect(w.q('[data-panel="m"] .wgold')?.textContent).toBe(" Heure dorée : 06:00–07:00 et 20:40–21:40"));
    expect(String(w.fake.calls("fetch_text")[0].args.url)).toMatch(/^https:\/\/meteo\.test\/v1\/forecast\?latitude=44\.5&longitude=3\.5&/);
    act(() => {
      fireEvent.click(w.q('[data-panel="m"] .vsw button[title="Semaine"]') as HTMLElement);
    });
    await waitFor(() => expect(w.doc().layouts[0].panels[0].vw).toBe("week"));
    expect(w.q('[data-panel="m"] .wcity')?.textContent).toBe("Mende · 7 jours");
  });

  it("hands the views to the compartment editor", () => {
    expect(viewVariantChoices.weather?.map((v) => v.id)).toEqual(["now", "hours", "week"]);
  });
});

describe("the simple page's column", () => {
  it("holds the widgets that are on, in order, and writes the document's notes and tasks", async () => {
    const w = mountAppWindow({
      welcomed: true,
      settings: { widgetClock: true, widgetAgenda: true, widgetNotes: true, widgetTodo: true },
    });
    // The column is loaded when the frame first shows it.
    const column = (await shown(w, ".widgets")) as HTMLElement;
    expect([...column.children].map((c) => c.className)).toEqual(["widget clock", "widget agenda manage", "widget notes", "widget todo"]);
    expect(column.querySelector(".notes .wtitle")?.textContent).toBe("Notes rapides");
    act(() => {
      fireEvent.change(column.querySelector("textarea") as HTMLElement, { target: { value: "courses" } });
    });
    const field = column.querySelector(".todo input[type=text]") as HTMLInputElement;
    act(() => {
      fireEvent.change(field, { target: { value: "pain" } });
      fireEvent.keyDown(field, { key: "Enter" });
    });
    await waitFor(() => expect(w.doc().notes).toBe("courses"));
    expect((w.doc().todos as { text: string }[]).map((t) => t.text)).toEqual(["pain"]);
  });
});
