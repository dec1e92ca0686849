import { describe, expect, it } from "vitest";
import { forecastUrl, geocodeCity, searchUrl, weatherServicesOf } from "./weather";

describe("weather requests", () => {
  it("builds both addresses in the service's order", () => {
    expect(searchUrl("https://g.test", "Saint-Étienne & co")).toBe(
      "https://g.test/v1/search?name=Saint-%C3%89tienne%20%26%20co&count=6&language=fr",
    );
    expect(forecastUrl("https://f.test", 44.5181, -3.5)).toBe(
      "https://f.test/v1/forecast?latitude=44.5181&longitude=-3.5" +
        "&current=temperature_2m,apparent_temperature,weather_code,wind_speed_10m,precipitation" +
        "&hourly=temperature_2m,precipitation_probability,weather_code" +
        "&daily=weather_code,temperature_2m_max,temperature_2m_min,sunrise,sunset,precipitation_probability_max" +
        "&timezone=auto&forecast_days=7",
    );
  });

  it("takes the base addresses from the settings only when they are https://", () => {
    expect(weatherServicesOf({ weatherService: "https://w.test/", geocodeService: "http://g.test" })).toEqual({
      forecast: "https://w.test",
      geocode: "https://geocoding-api.open-meteo.com",
    });
  });
});

describe("geocodeCity", () => {
  it("maps results, skipping empty parts, and reads no results as none", async () => {
    const urls: string[] = [];
    const answer = JSON.stringify({
      results: [
        { name: "Mende", admin1: "Occitanie", country: "France", latitude: 44.5, longitude: 3.5 },
        { name: "Mende", admin1: "", country: "Iran", latitude: 33, longitude: 50 },
      ],
    });
    const places = await geocodeCity("Mende", "https://g.test", async (url) => {
      urls.push(url);
      return answer;
    });
    expect(urls).toEqual(["https://g.test/v1/search?name=Mende&count=6&language=fr"]);
    expect(places).toEqual([
      { city: "Mende, Occitanie, France", lat: 44.5, lon: 3.5 },
      { city: "Mende, Iran", lat: 33, lon: 50 },
    ]);
    await expect(geocodeCity("x", "https://g.test", async () => "{}")).resolves.toEqual([]);
  });

  it("rejects with the fetch's text or the parse error", async () => {
    await expect(geocodeCity("x", "https://g.test", () => Promise.reject("curl: (6) hôte inconnu"))).rejects.toBe(
      "curl: (6) hôte inconnu",
    );
    await expect(geocodeCity("x", "https://g.test", async () => "<html>")).rejects.toBeInstanceOf(SyntaxError);
  });
});
