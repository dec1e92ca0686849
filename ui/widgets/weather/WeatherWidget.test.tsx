import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataDocument, Panel } from "../../core/types";
import type { WeatherPlace } from "../../core/weather";
import { widgetBodies } from "../bodies";
import { CITY_NOT_FOUND, WeatherWidget, WEATHER_LOADING, WEATHER_UNAVAILABLE } from "./WeatherWidget";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const MENDE: WeatherPlace = { city: "Mende, Occitanie, France", lat: 44.5181, lon: 3.5 };

/** A week of forecast starting on Wednesday 17 June 2026, the place's time 14:20. */
function forecast(over: { hourly?: unknown; daily?: Record<string, unknown>; current?: Record<string, unknown> } = {}) {
  const days = ["2026-06-17", "2026-06-18", "2026-06-19", "2026-06-20", "2026-06-21", "2026-06-22", "2026-06-23"];
  const hours = Array.from({ length: 48 }, (_, i) => `2026-06-${17 + Math.floor(i / 24)}T${String(i % 24).padStart(2, "0")}:00`);
  return JSON.stringify({
    current: { time: "2026-06-17T14:15", temperature_2m: 21.6, apparent_temperature: 19.4, weather_code: 2, wind_speed_10m: 12.4, ...over.current },
    hourly:
      over.hourly === undefined
        ? {
            time: hours,
            temperature_2m: hours.map((_, i) => 10 + (i % 24)),
            precipitation_probability: hours.map((_, i) => (i === 15 ? null : i % 24 === 16 ? 100 : 40)),
            weather_code: hours.map(() => 61),
          }
        : over.hourly,
    daily: {
      time: days,
      weather_code: [2, 0, 3, 45, 81, 86, 99],
      temperature_2m_max: [24.4, 26, 18, 15, 14, 12.5, 22],
      temperature_2m_min: [11.2, 12, 12, 9, 8, 6, 22],
      sunrise: days.map((d) => `${d}T07:30`),
      sunset: days.map((d) => `${d}T23:30`),
      precipitation_probability_max: [30, null, 5, 60, 80, 10, 0],
      ...over.daily,
    },
  });
}

function answering(...answers: (string | Error | (() => Promise<string>))[]) {
  const urls: string[] = [];
  const fetch = vi.fn((url: string) => {
    urls.push(url);
    const next = answers.length > 1 ? answers.shift()! : answers[0];
    if (typeof next === "function") return next();
    return next instanceof Error ? Promise.reject(next.message) : Promise.resolve(next);
  });
  return { fetch, urls };
}

const text = (c: HTMLElement, sel: string) => c.querySelector(sel)?.textContent ?? null;
const texts = (c: HTMLElement, sel: string) => [...c.querySelectorAll(sel)].map((e) => e.textContent);

describe("weather compartment, place search", () => {
  function search(answer: string | Error, typed = "  Mende ") {
    const onChange = vi.fn();
    const { fetch, urls } = answering(answer);
    const view = render(<WeatherWidget onChange={onChange} fetch={fetch} geocodeBase="https://g.test" />);
    fireEvent.change(view.getByLabelText("Nom de la ville"), { target: { value: typed } });
    fireEvent.keyDown(view.getByLabelText("Nom de la ville"), { key: "Enter" });
    return { ...view, onChange, urls };
  }
  const place = (name: string, admin1 = "", country = "France") => ({ name, admin1, country, latitude: 1, longitude: 2 });

  it("asks for a town and searches nothing for a blank text", () => {
    const { container, urls } = search("{}", "   ");
    expect(container.querySelector(".widget.weather.setup")).not.toBeNull();
    expect(text(container, ".wask")).toBe("Quelle ville ?");
    expect((container.querySelector("input") as HTMLInputElement).placeholder).toBe("Ex. Mende");
    expect(urls).toEqual([]);
  });

  it("chooses a single place at once, without a list", async () => {
    const { container, onChange, urls } = search(JSON.stringify({ results: [place("Mende", "Occitanie")] }));
    await waitFor(() => expect(onChange).toHaveBeenCalledWith({ city: "Mende, Occitanie, France", lat: 1, lon: 2 }));
    expect(urls).toEqual(["https://g.test/v1/search?name=Mende&count=6&language=fr"]);
    expect(container.querySelectorAll(".wfound")).toHaveLength(0);
  });

  it("offers one button per place when there are several; a click chooses it", async () => {
    const { container, onChange, findAllByRole } = search(JSON.stringify({ results: [place("Paris"), place("Paris", "Texas", "États-Unis")] }));
    await findAllByRole("button", { name: /Paris/ });
    expect(texts(container, ".wfound")).toEqual(["Paris, France", "Paris, Texas, États-Unis"]);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(container.querySelectorAll(".wfound")[1]);
    expect(onChange).toHaveBeenCalledWith({ city: "Paris, Texas, États-Unis", lat: 1, lon: 2 });
  });

  it.each<[string, string | Error, string]>([
    ["no place", JSON.stringify({ results: [] }), CITY_NOT_FOUND],
    ["an answer without results", "{}", CITY_NOT_FOUND],
    ["a fetch failure, as its own text", new Error("curl: (6) Could not resolve host: g.test"), "curl: (6) Could not resolve host: g.test"],
    ["a page failure, as its name and message", "<html>", "SyntaxError: "],
  ])("shows %s in the error line", async (_what, answer, shown) => {
    const { container } = search(answer);
    await waitFor(() => expect(text(container, ".s-hint.s-error")).toContain(shown));
    expect((container.querySelector("button[aria-label=Chercher]") as HTMLButtonElement).disabled).toBe(false);
  });

  it("keeps the button disabled while a search runs", () => {
    const fetch = vi.fn(() => new Promise<string>(() => {}));
    const { getByLabelText } = render(<WeatherWidget onChange={() => {}} fetch={fetch} />);
    fireEvent.change(getByLabelText("Nom de la ville"), { target: { value: "Rodez" } });
    fireEvent.click(getByLabelText("Chercher"));
    expect((getByLabelText("Chercher") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(getByLabelText("Nom de la ville"), { key: "Enter" });
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});

describe("weather compartment, forecast", () => {
  const draw = (fetch: (url: string) => Promise<string>, view?: string, onView?: (id: string) => void) =>
    render(<WeatherWidget cfg={MENDE} onChange={() => {}} fetch={fetch} view={view} onView={onView} forecastBase="https://f.test" />);

  it("says it is loading, then draws today's view by default", async () => {
    const { fetch, urls } = answering(forecast());
    const { container } = draw(fetch);
    expect(text(container, ".widget.weather")).toBe(WEATHER_LOADING);
    await waitFor(() => expect(container.querySelector(".wtemp")).not.toBeNull());
    expect(urls[0]).toMatch(/^https:\/\/f\.test\/v1\/forecast\?latitude=44\.5181&longitude=3\.5&current=/);
    expect(text(container, ".wtemp")).toBe("22°");
    expect(text(container, ".wlabel")).toBe("Éclaircies");
    expect(text(container, ".wcity")).toBe("Mende · ressenti 19°");
    expect(texts(container, ".wmeta > span")).toEqual([" 12 km/h", " 30 %", " 07:30", " 23:30"]);
    expect(text(container, ".wgold")).toBe(" Heure dorée : 07:30–08:30 et 22:30–23:30");
    expect(container.querySelector(".wgold")?.getAttribute("title")).toBe("Les deux heures où la lumière est la plus douce");
    // Days 2 to 5: weekday, maximum in bold, minimum; the tooltip gives the range and the rain.
    expect(texts(container, ".wday")).toEqual(["jeu.26°12°", "ven.18°12°", "sam.15°9°", "dim.14°8°"]);
    expect([...container.querySelectorAll(".wday")].map((d) => d.getAttribute("title"))).toEqual([
      "12° à 26° · pluie 0 %",
      "12° à 18° · pluie 5 %",
      "9° à 15° · pluie 60 %",
      "8° à 14° · pluie 80 %",
    ]);
    expect(container.querySelector(".vsw")).toBeNull();
  });

  it("wraps the evening golden hour past midnight", async () => {
    const { container } = draw(answering(forecast({ daily: { sunset: ["2026-06-18T00:30"] } })).fetch);
    await waitFor(() => expect(text(container, ".wgold")).toBe(" Heure dorée : 07:30–08:30 et 23:30–00:30"));
  });

  it("draws 24 hours from the place's current hour, with rain bars", async () => {
    const { container } = draw(answering(forecast()).fetch, "hours");
    await waitFor(() => expect(container.querySelectorAll(".whour")).toHaveLength(24));
    const cells = [...container.querySelectorAll(".whour")];
    expect(text(container, ".wcity")).toBe("Mende · 22° maintenant");
    expect(container.querySelector(".wcity")?.getAttribute("title")).toBe(MENDE.city);
    expect(cells[0].getAttribute("title")).toBe("14:00 · pluie 40 %");
    expect(cells[1].getAttribute("title")).toBe("15:00 · pluie 0 %");
    expect(texts(container, ".whh").slice(0, 3)).toEqual(["14 h", "15 h", "16 h"]);
    expect(texts(container, ".wht")[0]).toBe("24°");
    expect(cells.slice(0, 3).map((c) => (c.querySelector(".wrain") as HTMLElement).style.height)).toEqual(["12px", "2px", "30px"]);
    expect(text(cells[23] as HTMLElement, ".whh")).toBe("13 h");
    expect(texts(container, ".wmeta > span")).toEqual([" 07:30", " 23:30", " 12 km/h"]);
  });

  it("draws as far as the hours go, and today's view without hourly data", async () => {
    const short = forecast({ hourly: { time: ["2026-06-17T22:00", "2026-06-17T23:00"], temperature_2m: [1, 2], precipitation_probability: [0, 0], weather_code: [0, 0] } });
    const { container } = draw(answering(short).fetch, "hours");
    await waitFor(() => expect(texts(container, ".whh")).toEqual(["22 h", "23 h"]));
    cleanup();
    const none = draw(answering(forecast({ hourly: null })).fetch, "hours");
    await waitFor(() => expect(none.container.querySelector(".wgold")).not.toBeNull());
    expect(none.container.querySelector(".whour")).toBeNull();
  });

  it("draws the week with bars over the week's range", async () => {
    const { container } = draw(answering(forecast()).fetch, "week");
    await waitFor(() => expect(container.querySelectorAll(".wwrow")).toHaveLength(7));
    expect(text(container, ".wcity")).toBe("Mende · 7 jours");
    expect(texts(container, ".wwrow .wdow")).toEqual(["Auj.", "jeu.", "ven.", "sam.", "dim.", "lun.", "mar."]);
    const bars = [...container.querySelectorAll(".wwbar > span")].map((b) => [(b as HTMLElement).style.left, (b as HTMLElement).style.width].map((v) => Math.round(parseFloat(v) * 1000) / 1000));
    // lo 6, hi 26, span 20; the last day's minimum equals its maximum: still 6 % wide.
    expect(bars[0]).toEqual([26, 66]);
    expect(bars[6]).toEqual([80, 6]);
    expect(texts(container, ".wwp")).toEqual([" 30%", " 0%", " 5%", " 60%", " 80%", " 10%", " 0%"]);
    expect(texts(container, ".wmin")[0]).toBe("11°");
    expect(texts(container, ".wmax")[0]).toBe("24°");
  });

  it("offers the view switcher when the compartment can change its view", async () => {
    const onView = vi.fn();
    const { container, getByRole } = draw(answering(forecast()).fetch, "bogus", onView);
    await waitFor(() => expect(container.querySelector(".wtemp")).not.toBeNull());
    expect(getByRole("radio", { name: "Aujourd'hui" }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(getByRole("radio", { name: "Semaine" }));
    expect(onView).toHaveBeenCalledWith("week");
  });

  it.each<[string, string | Error, string]>([
    [
      "the fetch's failure in French, its own text as the detail",
      new Error("curl: (22) The requested URL returned error: 404"),
      "Le serveur a refusé la demande (adresse erronée ou accès refusé). Détail : curl: (22) The requested URL returned error: 404",
    ],
    ["the service's reason", JSON.stringify({ error: true, reason: "Latitude must be in range" }), "Error: Latitude must be in range"],
    ["an incomplete answer", JSON.stringify({ current: {}, daily: {} }), "Error: réponse incomplète du service météo"],
  ])("shows %s before any forecast", async (_what, answer, shown) => {
    const { container } = draw(answering(answer).fetch);
    await waitFor(() => expect(text(container, ".widget.weather")).toBe(WEATHER_UNAVAILABLE + shown));
  });

  it("refreshes every 20 minutes, keeps the forecast when a refresh fails, and starts over on a new place", async () => {
    vi.useFakeTimers();
    const { fetch, urls } = answering(forecast(), new Error("pas de réponse en 30 s"), forecast({ current: { temperature_2m: 5 } }));
    const onChange = () => {};
    const view = render(<WeatherWidget cfg={MENDE} onChange={onChange} fetch={fetch} forecastBase="https://f.test" />);
    await act(async () => {});
    expect(text(view.container, ".wtemp")).toBe("22°");
    await act(async () => vi.advanceTimersByTime(1_199_999));
    expect(urls).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(urls).toHaveLength(2);
    expect(text(view.container, ".wtemp")).toBe("22°");
    await act(async () => vi.advanceTimersByTime(1_200_000));
    expect(text(view.container, ".wtemp")).toBe("5°");
    view.rerender(<WeatherWidget cfg={{ city: "Rodez", lat: 44.35, lon: 2.57 }} onChange={onChange} fetch={() => new Promise(() => {})} forecastBase="https://f.test" />);
    expect(text(view.container, ".widget.weather")).toBe(WEATHER_LOADING);
  });

  it("drops the answer of a place left meanwhile", async () => {
    let resolveOld: (s: string) => void = () => {};
    const old = () => new Promise<string>((r) => (resolveOld = r));
    const view = render(<WeatherWidget cfg={MENDE} onChange={() => {}} fetch={old} />);
    view.rerender(<WeatherWidget cfg={{ city: "Rodez", lat: 44.35, lon: 2.57 }} onChange={() => {}} fetch={() => new Promise(() => {})} />);
    await act(async () => resolveOld(forecast()));
    expect(text(view.container, ".widget.weather")).toBe(WEATHER_LOADING);
  });
});

describe("weather compartment body", () => {
  const panelWith = (over: Partial<Panel>): Panel => ({ id: "m", title: "", kind: "weather", x: 0, y: 0, w: 6, h: 6, ...over }) as Panel;

  it.each<[string, string, Partial<Panel>]>([
    ["names an untitled compartment « Météo »", "", { weather: { city: "Mende, Occitanie, France", lat: 1, lon: 2 }, title: "Météo" }],
    ["keeps a given title", "Chez moi", { weather: { city: "Mende, Occitanie, France", lat: 1, lon: 2 } }],
  ])("a chosen place %s", async (_what, title, want) => {
    const patch = vi.fn();
    const doc = { settings: { geocodeService: "https://geo.test/" } } as unknown as DataDocument;
    const fetch = vi.fn((_url: string) => Promise.resolve(JSON.stringify({ results: [{ name: "Mende", admin1: "Occitanie", country: "France", latitude: 1, longitude: 2 }] })));
    vi.stubGlobal("shell", { invoke: (_n: string, args: { url: string }) => fetch(args.url) });
    try {
      const { getByLabelText, findByLabelText } = render(<>{widgetBodies.weather!(panelWith({ title }), doc, patch)}</>);
      fireEvent.change(await findByLabelText("Nom de la ville"), { target: { value: "Mende" } });
      fireEvent.click(getByLabelText("Chercher"));
      await waitFor(() => expect(patch).toHaveBeenCalledWith(want));
      expect(fetch).toHaveBeenCalledWith("https://geo.test/v1/search?name=Mende&count=6&language=fr");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
