import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../core/testing/fixtures";
import { CityField, type Geocode, type WeatherPlace } from "./CityField";

afterEach(cleanup);

const paris: WeatherPlace = { city: "Paris, Île-de-France, France", lat: 48.85, lon: 2.35 };
const parisTexas: WeatherPlace = { city: "Paris, Texas, États-Unis", lat: 33.66, lon: -95.55 };

const input = () => screen.getByPlaceholderText("Taper un nom de ville") as HTMLInputElement;
const errorLine = (container: HTMLElement) => container.querySelector(".s-hint.s-error")?.textContent ?? null;

async function search(text: string, how: "button" | "enter" = "button") {
  fireEvent.change(input(), { target: { value: text } });
  await act(async () => {
    if (how === "button") fireEvent.click(screen.getByRole("button", { name: "Chercher" }));
    else fireEvent.keyDown(input(), { key: "Enter" });
  });
}

describe("CityField", () => {
  it("says the place search is not available when no search is given", async () => {
    const { container } = render(<CityField onPick={() => {}} />);
    await search("Lyon");
    expect(errorLine(container)).toBe("La recherche de villes n'est pas encore disponible dans cette version.");
  });

  it.each<[string, string | null, string[], Geocode]>([
    ["no place", "Ville introuvable.", [], async () => []],
    ["a failure", "Délai dépassé (os error 110)", [], () => Promise.reject("Délai dépassé (os error 110)")],
    ["a thrown failure", "hors ligne", [], () => { throw new Error("hors ligne"); }],
    ["two places", null, [paris.city, parisTexas.city], async () => [paris, parisTexas]],
  ])("%s: error %j, places %j", async (_name, error, places, geocode) => {
    const { container } = render(<CityField onPick={() => {}} geocode={geocode} />);
    await search("Paris");
    expect(errorLine(container)).toBe(error);
    expect([...container.querySelectorAll(".s-row:nth-of-type(2) button")].map((b) => b.textContent)).toEqual(places);
  });

  it("searches the trimmed text, on Enter too, and a new search clears the error line", async () => {
    const geocode = vi.fn<Geocode>().mockResolvedValueOnce([]).mockResolvedValueOnce([paris]);
    const { container } = render(<CityField onPick={() => {}} geocode={geocode} />);
    await search("  Pari ", "enter");
    expect(errorLine(container)).toBe("Ville introuvable.");
    await search("Paris ");
    expect(geocode.mock.calls).toEqual([["Pari"], ["Paris"]]);
    expect(errorLine(container)).toBeNull();
  });

  it("shows the chosen place in the label, marks it by latitude, and picks a clicked place", async () => {
    const onPick = vi.fn();
    const { container } = render(<CityField value={paris} onPick={onPick} geocode={async () => [parisTexas, { ...paris, city: "Paris (autre nom)" }]} />);
    expect(container.querySelector(".slabel")?.textContent).toBe("Ville : " + paris.city);
    expect(container.querySelector(".slabel b")?.textContent).toBe(paris.city);
    await search("Paris");
    const on = [...container.querySelectorAll("button.on")].map((b) => b.textContent);
    expect(on).toEqual(["Paris (autre nom)"]);
    fireEvent.click(screen.getByRole("button", { name: parisTexas.city }));
    expect(onPick).toHaveBeenCalledWith(parisTexas);
  });

  it("reads 'Ville' alone while no place is chosen", () => {
    const { container } = render(<CityField onPick={() => {}} />);
    expect(container.querySelector(".slabel")?.textContent).toBe("Ville ");
  });

  it("shows only the answer of the latest search", async () => {
    const first = deferred<WeatherPlace[]>();
    const second = deferred<WeatherPlace[]>();
    const geocode = vi.fn<Geocode>().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { container } = render(<CityField onPick={() => {}} geocode={geocode} />);
    await search("Par");
    await search("Paris");
    await act(async () => second.resolve([paris]));
    await act(async () => first.resolve([]));
    expect(errorLine(container)).toBeNull();
    expect(screen.getByRole("button", { name: paris.city })).toBeTruthy();
  });
});
