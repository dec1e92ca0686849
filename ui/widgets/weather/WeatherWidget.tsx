// The weather compartment: a place search until a place is chosen, then the
// forecast of that place, fetched through the host at once and every 20
// minutes, drawn as today, the next 24 hours or the week.

import {
  Camera,
  Cloud,
  CloudDrizzle,
  CloudFog,
  CloudLightning,
  CloudRain,
  CloudSun,
  Droplets,
  Search,
  Snowflake,
  Sun,
  Sunrise,
  Sunset,
  Wind,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useRef, useState } from "react";
import {
  DEFAULT_GEOCODE_SERVICE,
  DEFAULT_WEATHER_SERVICE,
  fetchText,
  forecastUrl,
  geocodeCity,
  type FetchText,
  type WeatherPlace,
} from "../../core/weather";
import { resolveView, ViewSwitcher } from "../views";
import {
  clockOf,
  failureText,
  firstHourIndex,
  goldenHours,
  parseForecast,
  shortWeekday,
  weatherCodeInfo,
  weatherRefreshMs,
  weekBar,
  type Forecast,
} from "./logic";
import "./weather.css";

export const CITY_QUESTION = "Quelle ville ?";
export const CITY_NOT_FOUND = "Ville introuvable.";
export const WEATHER_LOADING = "Chargement de la météo…";
export const WEATHER_UNAVAILABLE = "Météo indisponible : ";

const ICONS: Readonly<Record<string, LucideIcon>> = {
  sun: Sun,
  "cloud-sun": CloudSun,
  cloud: Cloud,
  "cloud-fog": CloudFog,
  "cloud-drizzle": CloudDrizzle,
  "cloud-rain": CloudRain,
  snowflake: Snowflake,
  "cloud-lightning": CloudLightning,
};

function CodeIcon({ code, size }: { code: number; size: number }) {
  const Icon = ICONS[weatherCodeInfo(code).icon] ?? Cloud;
  return <Icon size={size} aria-hidden="true" />;
}

const deg = (n: number) => `${Math.round(n)}°`;
const rain = (p: number | null | undefined) => (typeof p === "number" ? p : 0);

/** A chosen place with usable numbers, else none. */
export function placeOf(cfg: unknown): WeatherPlace | undefined {
  if (typeof cfg !== "object" || cfg === null) return undefined;
  const { lat, lon, city } = cfg as Record<string, unknown>;
  if (typeof lat !== "number" || typeof lon !== "number" || !Number.isFinite(lat) || !Number.isFinite(lon)) return undefined;
  return { ...(cfg as WeatherPlace), city: typeof city === "string" ? city : "" };
}

export interface WeatherWidgetProps {
  /** The compartment's place; none until the user picks one. */
  cfg?: WeatherPlace;
  onChange: (place: WeatherPlace) => void;
  /** The compartment's `vw`. */
  view?: unknown;
  onView?: (id: string) => void;
  /** Base addresses of the forecast and the place search. */
  forecastBase?: string;
  geocodeBase?: string;
  /** The host's text fetch (tests give their own). */
  fetch?: FetchText;
}

export function WeatherWidget({
  cfg,
  onChange,
  view,
  onView,
  forecastBase = DEFAULT_WEATHER_SERVICE,
  geocodeBase = DEFAULT_GEOCODE_SERVICE,
  fetch = fetchText,
}: WeatherWidgetProps) {
  const place = placeOf(cfg);
  const lat = place?.lat;
  const lon = place?.lon;
  const [forecast, setForecast] = useState<Forecast | null>(null);
  const [error, setError] = useState("");

  useEffect(() => {
    setForecast(null);
    setError("");
    if (lat === undefined || lon === undefined) return undefined;
    let live = true;
    const load = () => {
      fetch(forecastUrl(forecastBase, lat, lon))
        .then(parseForecast)
        .then(
          (f) => {
            if (!live) return;
            setForecast(f);
            setError("");
          },
          (reason: unknown) => {
            if (live) setError(failureText(reason));
          },
        );
    };
    load();
    const timer = setInterval(load, weatherRefreshMs);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [lat, lon, forecastBase, fetch]);

  if (place === undefined) return <PlaceSearch onChange={onChange} geocodeBase={geocodeBase} fetch={fetch} />;
  if (forecast === null) {
    return (
      <div className="widget weather">
        <p className="wwait">{error !== "" ? WEATHER_UNAVAILABLE + error : WEATHER_LOADING}</p>
      </div>
    );
  }
  const shown = resolveView("weather", view);
  const hasHours = Array.isArray(forecast.hourly?.time) && forecast.hourly.time.length > 0;
  const name = place.city.split(",")[0];
  return (
    <div className="widget weather">
      {onView !== undefined && <ViewSwitcher kind="weather" value={shown} onChange={onView} />}
      {shown === "week" ? (
        <WeekView forecast={forecast} name={name} />
      ) : shown === "hours" && hasHours ? (
        <HoursView forecast={forecast} name={name} city={place.city} />
      ) : (
        <NowView forecast={forecast} name={name} />
      )}
    </div>
  );
}

function sunTimes(f: Forecast): { sunrise: string; sunset: string } {
  return { sunrise: clockOf(f.daily.sunrise[0] ?? ""), sunset: clockOf(f.daily.sunset?.[0] ?? "") };
}

function SunMeta({ f }: { f: Forecast }) {
  const { sunrise, sunset } = sunTimes(f);
  return (
    <>
      <span title="Lever du soleil">
        <Sunrise size={14} aria-hidden="true" /> {sunrise}
      </span>
      <span title="Coucher du soleil">
        <Sunset size={14} aria-hidden="true" /> {sunset}
      </span>
    </>
  );
}

function WindMeta({ f }: { f: Forecast }) {
  return (
    <span title="Vent">
      <Wind size={14} aria-hidden="true" /> {`${Math.round(f.current.wind_speed_10m)} km/h`}
    </span>
  );
}

function NowView({ forecast: f, name }: { forecast: Forecast; name: string }) {
  const { sunrise, sunset } = sunTimes(f);
  const d = f.daily;
  const days = [1, 2, 3, 4].filter((i) => i < (d.time?.length ?? 0));
  return (
    <>
      <div className="wnow">
        <CodeIcon code={f.current.weather_code} size={46} />
        <div>
          <div className="wtemp">{deg(f.current.temperature_2m)}</div>
          <div className="wlabel">{weatherCodeInfo(f.current.weather_code).label}</div>
        </div>
      </div>
      <div className="wcity">{`${name} · ressenti ${deg(f.current.apparent_temperature)}`}</div>
      <div className="wmeta">
        <WindMeta f={f} />
        <span title="Probabilité de pluie aujourd'hui">
          <Droplets size={14} aria-hidden="true" /> {`${rain(d.precipitation_probability_max?.[0])} %`}
        </span>
        <SunMeta f={f} />
      </div>
      <div className="wgold" title="Les deux heures où la lumière est la plus douce">
        <Camera size={14} aria-hidden="true" />
        {` Heure dorée : ${goldenHours(sunrise, sunset)}`}
      </div>
      <div className="wdays">
        {days.map((i) => (
          <div
            key={d.time[i]}
            className="wday"
            title={`${deg(d.temperature_2m_min[i])} à ${deg(d.temperature_2m_max[i])} · pluie ${rain(d.precipitation_probability_max?.[i])} %`}
          >
            <span className="wdow">{shortWeekday(d.time[i])}</span>
            <CodeIcon code={d.weather_code[i]} size={20} />
            <b>{deg(d.temperature_2m_max[i])}</b>
            <span className="wmin">{deg(d.temperature_2m_min[i])}</span>
          </div>
        ))}
      </div>
    </>
  );
}

function HoursView({ forecast: f, name, city }: { forecast: Forecast; name: string; city: string }) {
  const h = f.hourly!;
  const first = firstHourIndex(h.time, f.current.time);
  const hours = h.time.slice(first, first + 24).map((_time, j) => first + j);
  return (
    <>
      <div className="wcity" title={city}>{`${name} · ${deg(f.current.temperature_2m)} maintenant`}</div>
      <div className="whours">
        {hours.map((i) => {
          const p = rain(h.precipitation_probability?.[i]);
          return (
            <div key={h.time[i]} className="whour" title={`${clockOf(h.time[i])} · pluie ${p} %`}>
              <span className="whh">{`${h.time[i].slice(11, 13)} h`}</span>
              <CodeIcon code={h.weather_code[i]} size={18} />
              <span className="wht">{deg(h.temperature_2m[i])}</span>
              <span className="wrain" style={{ height: `${Math.max(2, p * 0.3)}px` }} />
              <span className="whp">{`${p}%`}</span>
            </div>
          );
        })}
      </div>
      <div className="wmeta">
        <SunMeta f={f} />
        <WindMeta f={f} />
      </div>
    </>
  );
}

function WeekView({ forecast: f, name }: { forecast: Forecast; name: string }) {
  const d = f.daily;
  const lo = Math.min(...d.temperature_2m_min);
  const hi = Math.max(...d.temperature_2m_max);
  return (
    <>
      <div className="wcity">{`${name} · 7 jours`}</div>
      <div className="wweek">
        {d.time.map((date, i) => {
          const bar = weekBar(d.temperature_2m_min[i], d.temperature_2m_max[i], lo, hi);
          return (
            <div key={date} className="wwrow">
              <span className="wdow">{i === 0 ? "Auj." : shortWeekday(date)}</span>
              <CodeIcon code={d.weather_code[i]} size={18} />
              <span className="wmin">{deg(d.temperature_2m_min[i])}</span>
              <span className="wwbar">
                <span style={{ left: `${bar.left}%`, width: `${bar.width}%` }} />
              </span>
              <span className="wmax">{deg(d.temperature_2m_max[i])}</span>
              <span className="wwp">
                <span title="Probabilité de pluie">
                  <Droplets size={11} aria-hidden="true" />
                </span>
                {` ${rain(d.precipitation_probability_max?.[i])}%`}
              </span>
            </div>
          );
        })}
      </div>
    </>
  );
}

function PlaceSearch({ onChange, geocodeBase, fetch }: { onChange: (p: WeatherPlace) => void; geocodeBase: string; fetch: FetchText }) {
  const [query, setQuery] = useState("");
  const [found, setFound] = useState<WeatherPlace[]>([]);
  const [error, setError] = useState("");
  const [searching, setSearching] = useState(false);
  // Only the latest search answers, and none once the widget is gone.
  const round = useRef(0);
  useEffect(
    () => () => {
      round.current += 1;
    },
    [],
  );

  const search = () => {
    const text = query.trim();
    if (text === "" || searching) return;
    const mine = ++round.current;
    setSearching(true);
    setError("");
    geocodeCity(text, geocodeBase, fetch).then(
      (places) => {
        if (mine !== round.current) return;
        setSearching(false);
        setFound(places);
        if (places.length === 0) setError(CITY_NOT_FOUND);
        else if (places.length === 1) onChange(places[0]);
      },
      (reason: unknown) => {
        if (mine !== round.current) return;
        setSearching(false);
        setFound([]);
        setError(failureText(reason));
      },
    );
  };

  return (
    <div className="widget weather setup">
      <p className="wask">{CITY_QUESTION}</p>
      <div className="wsearch">
        <input
          type="text"
          placeholder="Ex. Mende"
          aria-label="Nom de la ville"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") search();
          }}
        />
        <button type="button" aria-label="Chercher" title="Chercher" disabled={searching} onClick={search}>
          <Search size={16} aria-hidden="true" />
        </button>
      </div>
      {found.length > 1 &&
        found.map((p, i) => (
          <button type="button" key={`${i}-${p.city}`} className="wfound" onClick={() => onChange(p)}>
            {p.city}
          </button>
        ))}
      {error !== "" && <p className="s-hint s-error">{error}</p>}
    </div>
  );
}
