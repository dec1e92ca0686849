import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RootProvider, type RootApi } from "../../core/root";
import { defaultSettings } from "../../core/settings";
import type { Tile } from "../../core/types";
import { NEAR_VIEW_MARGIN, TileGrid } from "./TileGrid";
import { TilesContext, type TilesApi } from "./useTiles";

// What a grid draws, and when: its tiles once it comes near the view, and
// each tile's action icons once the pointer or the focus comes onto it.

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const tiles: Tile[] = [
  { id: "b", name: "Bloc", target: "C:\\Bloc.exe", group: "Outils" },
  { id: "a", name: "Atelier", target: "C:\\Atelier.exe", group: "Outils", fav: true },
];

function mountGrid() {
  const api = { selecting: false, selection: [], dragging: null, overTile: null, activateTile: vi.fn(), pressTile: vi.fn(), patchTile: vi.fn(), removeTile: vi.fn() };
  const root = { settings: { ...defaultSettings, showLabels: true } } as unknown as RootApi;
  const view = render(
    <RootProvider value={root}>
      <TilesContext.Provider value={api as unknown as TilesApi}>
        <TileGrid tiles={tiles} group="Outils" />
      </TilesContext.Provider>
    </RootProvider>,
  );
  const shown = () => [...view.container.querySelectorAll("[data-tile]")].map((t) => t.getAttribute("data-tile"));
  return { api, view, shown };
}

/** An observer that reports only when the test says so. */
class FakeObserver {
  static made: FakeObserver[] = [];
  targets: Element[] = [];
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    FakeObserver.made.push(this);
  }
  observe(el: Element) {
    this.targets.push(el);
  }
  unobserve() {}
  disconnect() {
    this.disconnected = true;
  }
  takeRecords() {
    return [];
  }
  report(isIntersecting: boolean) {
    const entries = this.targets.map((target) => ({ target, isIntersecting }) as IntersectionObserverEntry);
    act(() => this.callback(entries, this as unknown as IntersectionObserver));
  }
}

/** Where the grid element stands, in a window of 1000 x 800. */
function placeGrid(rect: { top: number; height: number } | null) {
  vi.stubGlobal("innerWidth", 1000);
  vi.stubGlobal("innerHeight", 800);
  const real = HTMLElement.prototype.getBoundingClientRect;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (!this.classList.contains("grid")) return real.call(this);
    const r = rect ?? { top: 0, height: 0 };
    const width = rect ? 400 : 0;
    return { x: 0, y: r.top, left: 0, top: r.top, right: width, bottom: r.top + r.height, width, height: r.height, toJSON: () => ({}) } as DOMRect;
  });
}

describe("a grid draws its tiles once it comes near the view", () => {
  it.each([
    { name: "in sight", rect: { top: 300, height: 200 }, observer: true, atOnce: true },
    { name: "within a screen below the view", rect: { top: 1500, height: 200 }, observer: true, atOnce: true },
    { name: "without a box yet (hidden or not laid out)", rect: null, observer: true, atOnce: true },
    { name: "far below the view, where nothing can watch it", rect: { top: 5000, height: 200 }, observer: false, atOnce: true },
    { name: "far below the view", rect: { top: 5000, height: 200 }, observer: true, atOnce: false },
    { name: "far above the view", rect: { top: -3000, height: 200 }, observer: true, atOnce: false },
  ])("$name: drawn at once = $atOnce", ({ rect, observer, atOnce }) => {
    FakeObserver.made = [];
    vi.stubGlobal("IntersectionObserver", observer ? FakeObserver : undefined);
    placeGrid(rect);
    const t = mountGrid();
    expect(t.view.container.querySelector(".grid")?.getAttribute("data-pgroup")).toBe("Outils");
    expect(t.shown()).toEqual(atOnce ? ["b", "a"] : []);
    expect(FakeObserver.made).toHaveLength(atOnce ? 0 : 1);
    if (atOnce) return;
    const watch = FakeObserver.made[0];
    expect(watch.options.rootMargin).toBe(NEAR_VIEW_MARGIN);
    watch.report(false);
    expect(t.shown()).toEqual([]);
    watch.report(true);
    expect(t.shown()).toEqual(["b", "a"]);
    expect(watch.disconnected).toBe(true);
  });
});

describe("the action buttons of a tile", () => {
  const icons = (tile: Element) => tile.querySelectorAll(".acts svg").length;

  it.each([
    { name: "the pointer comes onto the tile", come: (tile: Element) => fireEvent.pointerEnter(tile) },
    { name: "the focus comes onto the tile", come: (tile: Element) => fireEvent.focus(tile) },
    { name: "the focus comes onto one of its buttons", come: (tile: Element) => fireEvent.focus(tile.querySelector(".acts button")!) },
  ])("are there from the start and get their icons once $name", ({ come }) => {
    vi.stubGlobal("IntersectionObserver", undefined);
    const t = mountGrid();
    const [first, second] = [...t.view.container.querySelectorAll("[data-tile]")];
    const labels = [...first.querySelectorAll(".acts button")].map((b) => b.getAttribute("aria-label"));
    expect(labels).toEqual(["Favori", "Modifier", "Supprimer"]);
    expect([icons(first), icons(second)]).toEqual([0, 0]);
    expect(first.classList.contains("armed")).toBe(false);
    come(first);
    expect([icons(first), icons(second)]).toEqual([3, 0]);
    expect(first.classList.contains("armed")).toBe(true);
  });

  it("work before their icons are drawn", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    const t = mountGrid();
    const second = t.view.container.querySelectorAll("[data-tile]")[1];
    fireEvent.click(second.querySelector('button[aria-label="Favori"]')!);
    expect(t.api.patchTile).toHaveBeenCalledWith("a", { fav: false });
    expect(t.api.activateTile).not.toHaveBeenCalled();
  });
});
