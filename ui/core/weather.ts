// The weather services' requests and the place search. The page never
// reaches the network itself: every request goes through the host's text
// fetch. Shared by the weather compartment and the compartment editor.

import { command } from "./commands";
import { isPlainObject } from "./json";

/** A place of the weather forecast: its name with region and country, and its position in degrees. */
export interface WeatherPlace {
  city: string;
  lat: number;
  lon: number;
  [key: string]: unknown;
}

export const DEFAULT_WEATHER_SERVICE = "https://api.open-meteo.com";
export const DEFAULT_GEOCODE_SERVICE = "https://geocoding-api.open-meteo.com";

/** The two base addresses, from the `weatherService` and `geocodeService` settings when they are https:// addresses. */
export interface WeatherServices {
  forecast: string;
  geocode: string;
}

function httpsSetting(value: unknown, fallback: string): string {
  return typeof value === "string" && value.startsWith("https://") ? value.replace(/\/+$/, "") : fallback;
}

export function weatherServicesOf(settings: Record<string, unknown>): WeatherServices {
  return {
    forecast: httpsSetting(settings.weatherService, DEFAULT_WEATHER_SERVICE),
    geocode: httpsSetting(settings.geocodeService, DEFAULT_GEOCODE_SERVICE),
  };
}

export function searchUrl(base: string, text: string): string {
  return `${base}/v1/search?name=${encodeURIComponent(text)}&count=6&language=fr`;
}

export function forecastUrl(base: string, lat: number, lon: number): string {
  return (
    `${base}/v1/forecast?latitude=${String(lat)}&longitude=${String(lon)}` +
    "&current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,precipitation" +
    "&hourly=temperature_2m,precipitation_probability,weather_code" +
    "&daily=weather_code,temperature_2m_max,temperature_2m_min,sunrise,sunset,precipitation_probability_max" +
    "&timezone=auto&forecast_days=7"
  );
}

export type FetchText = (url: string) => Promise<string>;
export const fetchText: FetchText = (url) => command("fetch_text", { url });

function text(v: unknown): string {
  return typeof v === "string" ? v : "";
}

/** The place search: rejects with the fetch's failure or the JSON parse error. */
export async function geocodeCity(
  query: string,
  base: string = DEFAULT_GEOCODE_SERVICE,
  fetch: FetchText = fetchText,
): Promise<WeatherPlace[]> {
  const answer: unknown = JSON.parse(await fetch(searchUrl(base, query)));
  const results = isPlainObject(answer) && Array.isArray(answer.results) ? answer.results : [];
  return results.filter(isPlainObject).map((r) => ({
    city: [text(r.name), text(r.admin1), text(r.country)].filter((s) => s !== "").join(", "),
    lat: Number(r.latitude),
    lon: Number(r.longitude),
  }));
}
