// The weather compartment's reading of the forecast: the answer's checks, the
// weather-code table, the clock arithmetic of the golden hours and the bars.

import { failureSentence } from "../../core/failures";
import { isPlainObject } from "../../core/json";

export const weatherRefreshMs = 1_200_000;
export const INCOMPLETE_FORECAST = "réponse incomplète du service météo";

export interface Forecast {
  current: {
    time: string;
    temperature_2m: number;
    apparent_temperature: number;
    weather_code: number;
    wind_speed_10m: number;
  };
  hourly?: {
    time: string[];
    temperature_2m: number[];
    precipitation_probability: (number | null)[];
    weather_code: number[];
  };
  daily: {
    time: string[];
    weather_code: number[];
    temperature_2m_max: number[];
    temperature_2m_min: number[];
    sunrise: string[];
    sunset: string[];
    precipitation_probability_max: (number | null)[];
  };
}

/** The forecast of an answer's text; throws the service's reason, or the incomplete-answer text, when it lacks current data or a sunrise. */
export function parseForecast(body: string): Forecast {
  const answer: unknown = JSON.parse(body);
  const obj = isPlainObject(answer) ? answer : {};
  const daily = isPlainObject(obj.daily) ? obj.daily : undefined;
  const sunrise = daily && Array.isArray(daily.sunrise) ? daily.sunrise : [];
  if (!isPlainObject(obj.current) || typeof sunrise[0] !== "string") {
    throw new Error(typeof obj.reason === "string" && obj.reason !== "" ? obj.reason : INCOMPLETE_FORECAST);
  }
  return obj as unknown as Forecast;
}

export interface CodeInfo {
  icon: string;
  label: string;
}

export function weatherCodeInfo(code: number): CodeInfo {
  const row = (icon: string, label: string): CodeInfo => ({ icon, label });
  if (code === 0) return row("sun", "Ciel dégagé");
  if (code <= 2) return row("cloud-sun", "Éclaircies");
  if (code === 3) return row("cloud", "Couvert");
  if (code === 45 || code === 48) return row("cloud-fog", "Brouillard");
  if (code >= 51 && code <= 57) return row("cloud-drizzle", "Bruine");
  if ((code >= 61 && code <= 67) || (code >= 80 && code <= 82)) return row("cloud-rain", "Pluie");
  if ((code >= 71 && code <= 77) || code === 85 || code === 86) return row("snowflake", "Neige");
  if (code >= 95) return row("cloud-lightning", "Orage");
  return row("cloud", "Nuageux");
}

const two = (n: number) => String(n).padStart(2, "0");

/** A HH:MM time of day moved by some minutes, wrapping within the day. */
export function shiftClock(hhmm: string, minutes: number): string {
  const [h, m] = hhmm.split(":").map(Number);
  const total = (((h * 60 + m + minutes) % 1440) + 1440) % 1440;
  return `${two(Math.floor(total / 60))}:${two(total % 60)}`;
}

/** The HH:MM of a YYYY-MM-DDTHH:MM time. */
export function clockOf(time: string): string {
  return time.slice(11, 16);
}

/** The golden-hour line's two ranges for a sunrise and a sunset (HH:MM). */
export function goldenHours(sunrise: string, sunset: string): string {
  return `${sunrise}–${shiftClock(sunrise, 60)} et ${shiftClock(sunset, -60)}–${sunset}`;
}

/** The first hourly index not earlier than the current time cut to its hour, else 0. */
export function firstHourIndex(hours: readonly string[], currentTime: string): number {
  const cut = currentTime.slice(0, 13);
  const i = hours.findIndex((t) => t.slice(0, 13) >= cut);
  return i < 0 ? 0 : i;
}

/** The bar of a week row: where it starts and how wide it is, in per cent of the week's range. */
export function weekBar(min: number, max: number, lo: number, hi: number): { left: number; width: number } {
  const span = Math.max(1, hi - lo);
  return { left: ((min - lo) / span) * 100, width: Math.max(6, ((max - min) / span) * 100) };
}

/** The short French weekday of a YYYY-MM-DD date, taken at noon. */
export function shortWeekday(date: string): string {
  return new Date(`${date}T12:00:00`).toLocaleDateString("fr-FR", { weekday: "short" });
}

/** The text a failure shows: a page error as its name and message, a command's failure as its own text. */
export function failureText(reason: unknown): string {
  if (reason instanceof Error) return `${reason.name}: ${reason.message}`;
  return typeof reason === "string" ? failureSentence(reason) : String(reason);
}
