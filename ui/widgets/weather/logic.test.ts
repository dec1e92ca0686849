import { describe, expect, it } from "vitest";
import {
  failureText,
  firstHourIndex,
  goldenHours,
  INCOMPLETE_FORECAST,
  parseForecast,
  shiftClock,
  weatherCodeInfo,
  weekBar,
} from "./logic";

describe("weatherCodeInfo", () => {
  it.each([
    [0, "sun", "Ciel dégagé"],
    [1, "cloud-sun", "Éclaircies"],
    [3, "cloud", "Couvert"],
    [48, "cloud-fog", "Brouillard"],
    [57, "cloud-drizzle", "Bruine"],
    [81, "cloud-rain", "Pluie"],
    [86, "snowflake", "Neige"],
    [99, "cloud-lightning", "Orage"],
    [4, "cloud", "Nuageux"],
    [68, "cloud", "Nuageux"],
  ])("code %i", (code, icon, label) => {
    expect(weatherCodeInfo(code)).toEqual({ icon, label });
  });
});

describe("clock arithmetic", () => {
  it("wraps golden hours within the day", () => {
    expect(goldenHours("07:30", "23:30")).toBe("07:30–08:30 et 22:30–23:30");
    expect(goldenHours("07:30", "00:30")).toBe("07:30–08:30 et 23:30–00:30");
    expect(shiftClock("23:30", 60)).toBe("00:30");
    expect(shiftClock("00:10", -1470)).toBe("23:40");
  });

  it("starts the hours at the place's current hour, else at the first", () => {
    const hours = ["2026-06-01T13:00", "2026-06-01T14:00", "2026-06-01T15:00"];
    expect(firstHourIndex(hours, "2026-06-01T14:45")).toBe(1);
    expect(firstHourIndex(hours, "2026-06-01T14:00")).toBe(1);
    expect(firstHourIndex(hours, "2026-06-02T09:00")).toBe(0);
  });

  it("keeps a week bar at least 6 % wide", () => {
    expect(weekBar(10, 10, 5, 25)).toEqual({ left: 25, width: 6 });
    expect(weekBar(5, 25, 5, 25)).toEqual({ left: 0, width: 100 });
    expect(weekBar(3, 3, 3, 3)).toEqual({ left: 0, width: 6 });
  });
});

describe("parseForecast", () => {
  const complete = { current: { time: "2026-06-01T14:15" }, daily: { sunrise: ["2026-06-01T06:01"] } };

  it("accepts an answer with current data and a sunrise", () => {
    expect(parseForecast(JSON.stringify(complete)).current.time).toBe("2026-06-01T14:15");
  });

  it.each([
    [{ reason: "Latitude must be in range" }, "Error: Latitude must be in range"],
    [{ current: {} }, `Error: ${INCOMPLETE_FORECAST}`],
    [{ daily: { sunrise: ["x"] }, reason: "" }, `Error: ${INCOMPLETE_FORECAST}`],
  ])("fails on %j", (answer, text) => {
    let caught: unknown;
    try {
      parseForecast(JSON.stringify(answer));
    } catch (e) {
      caught = e;
    }
    expect(failureText(caught)).toBe(text);
  });

  it("shows a command's failure as a French sentence, the tool's own text after it", () => {
    expect(failureText("curl: (22) The requested URL returned error: 404")).toBe(
      "Le serveur a refusé la demande (adresse erronée ou accès refusé). Détail : curl: (22) The requested URL returned error: 404",
    );
    expect(failureText("réponse incomplète du service météo")).toBe("réponse incomplète du service météo");
  });
});
