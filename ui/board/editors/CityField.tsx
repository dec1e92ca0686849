// The town field of weather compartments: a place search whose answers are
// offered as buttons; a click on one picks it.

import { useEffect, useRef, useState } from "react";
import { failureForUser } from "../../core/failures";
import type { WeatherPlace } from "../../core/weather";

export type { WeatherPlace };

export type Geocode = (text: string) => Promise<WeatherPlace[]>;

export const GEOCODE_UNAVAILABLE = "La recherche de villes n'est pas encore disponible dans cette version.";
export const CITY_NOT_FOUND = "Ville introuvable.";

/** The search used until the weather service is part of the program. */
export const geocodeUnavailable: Geocode = () => Promise.reject(GEOCODE_UNAVAILABLE);

export interface CityFieldProps {
  value?: WeatherPlace;
  onPick: (place: WeatherPlace) => void;
  /** The place search; rejects with its failure text. */
  geocode?: Geocode;
}

export function CityField({ value, onPick, geocode = geocodeUnavailable }: CityFieldProps) {
  const [query, setQuery] = useState("");
  const [places, setPlaces] = useState<WeatherPlace[]>([]);
  const [error, setError] = useState("");
  // Only the latest search may show its answer; an answer after the field is gone is dropped.
  const round = useRef(0);
  useEffect(
    () => () => {
      round.current += 1;
    },
    [],
  );

  const search = () => {
    const mine = ++round.current;
    setError("");
    let pending: Promise<WeatherPlace[]>;
    try {
      pending = geocode(query.trim());
    } catch (reason) {
      pending = Promise.reject(reason);
    }
    pending.then(
      (found) => {
        if (mine !== round.current) return;
        const list = Array.isArray(found) ? found : [];
        setPlaces(list);
        if (list.length === 0) setError(CITY_NOT_FOUND);
      },
      (reason: unknown) => {
        if (mine !== round.current) return;
        setError(failureForUser(reason));
      },
    );
  };

  return (
    <div className="srow">
      <span className="slabel">
        {"Ville "}
        {value ? (
          <>
            {": "}
            <b>{value.city}</b>
          </>
        ) : null}
      </span>
      <div className="s-row">
        <input
          placeholder="Taper un nom de ville"
          aria-label="Ville"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              search();
            }
          }}
        />
        <button type="button" className="s-btn" onClick={search}>
          Chercher
        </button>
      </div>
      {places.length > 0 ? (
        <div className="s-row">
          {places.map((place, i) => (
            <button
              key={`${i}:${place.city}`}
              type="button"
              className={value !== undefined && place.lat === value.lat ? "on" : undefined}
              onClick={() => onPick(place)}
            >
              {place.city}
            </button>
          ))}
        </div>
      ) : null}
      {error !== "" ? <p className="s-hint s-error">{error}</p> : null}
    </div>
  );
}
