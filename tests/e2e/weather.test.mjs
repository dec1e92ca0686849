// The weather compartment in the real program, through the host's text fetch:
// the program's curl reaches a loopback HTTPS server of the test (a throw-away
// certificate in its CURL_CA_BUNDLE), which serves one place's forecast and
// answers 404 for another.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startHttpsServer, startOnDocument, waitFor } from "./harness.mjs";

const DAYS = ["2026-06-17", "2026-06-18", "2026-06-19", "2026-06-20", "2026-06-21", "2026-06-22", "2026-06-23"];
const FORECAST = {
  current: { time: "2026-06-17T14:15", temperature_2m: 21.6, apparent_temperature: 19.4, weather_code: 2, wind_speed_10m: 12.4 },
  daily: {
    time: DAYS,
    weather_code: [2, 0, 3, 45, 81, 86, 99],
    temperature_2m_max: [24, 26, 18, 15, 14, 12, 22],
    temperature_2m_min: [11, 12, 12, 9, 8, 6, 20],
    sunrise: DAYS.map((d) => `${d}T06:05`),
    sunset: DAYS.map((d) => `${d}T21:42`),
    precipitation_probability_max: [30, 0, 5, 60, 80, 10, 0],
  },
};

describe("weather compartment", () => {
  let app;
  let base;
  let https;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-weather-"));
    https = await startHttpsServer(base, (req, res) => {
      const url = new URL(req.url, "https://127.0.0.1");
      if (url.pathname === "/v1/forecast" && url.searchParams.get("latitude") === "44.5181") {
        res.writeHead(200, { "content-type": "application/json" });
        res.end(JSON.stringify(FORECAST));
      } else {
        res.writeHead(404, { "content-type": "text/html" });
        res.end("<html>introuvable</html>");
      }
    });
    const panel = (id, x, weather) => ({ id, title: "Météo", kind: "weather", x, y: 0, w: 8, h: 8, weather });
    const doc = {
      v: 2,
      groups: ["Général"],
      tiles: [],
      boardOn: true,
      welcomed: true,
      activeLayout: "L",
      settings: { weatherService: `https://127.0.0.1:${https.port}` },
      layouts: [
        {
          id: "L",
          name: "Principale",
          panels: [panel("mende", 0, { city: "Mende, Occitanie, France", lat: 44.5181, lon: 3.5 }), panel("ailleurs", 8, { city: "Nulle part", lat: 1, lon: 2 })],
        },
      ],
    };
    ({ app } = await startOnDocument(doc, { env: { CURL_CA_BUNDLE: https.ca } }));
  });
  after(async () => {
    await app?.stop();
    await https?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const textOf = (css) => app.driver.executeScript(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`);

  it("draws today's forecast with its golden hours", async () => {
    const gold = await waitFor("the golden-hour line", async () => textOf('[data-panel="mende"] .wgold'));
    assert.equal(gold, " Heure dorée : 06:05–07:05 et 20:42–21:42");
    assert.equal(await textOf('[data-panel="mende"] .wtemp'), "22°");
    assert.equal(await textOf('[data-panel="mende"] .wcity'), "Mende · ressenti 19°");
    const asked = https.requests.find((u) => u.includes("latitude=44.5181"));
    assert.match(asked, /^\/v1\/forecast\?latitude=44\.5181&longitude=3\.5&current=temperature_2m,/);
    assert.match(asked, /&timezone=auto&forecast_days=7$/);
  });

  it("says in French what an HTTP error means, curl's own text after it", async () => {
    const shown = await waitFor("the failure", async () => {
      const t = await textOf('[data-panel="ailleurs"] .widget.weather');
      return t?.startsWith("Météo indisponible") ? t : null;
    });
    assert.match(
      shown,
      /^Météo indisponible : Le serveur a refusé la demande \(adresse erronée ou accès refusé\)\. Détail : curl: \(22\) The requested URL returned error: 404/,
    );
  });
});
