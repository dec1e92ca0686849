import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import { inputRegion, REGION_POLL_MS, useInputRegion } from "./useInputRegion";

/** Adds an element drawn at (x, y) with that size, CSS pixels. */
function place(parent: Element, cls: string, x: number, y: number, w: number, h: number, style = ""): HTMLElement {
  const el = document.createElement("div");
  el.className = cls;
  el.setAttribute("style", style);
  el.getBoundingClientRect = () => new DOMRect(x, y, w, h);
  parent.appendChild(el);
  return el;
}

function board(): HTMLElement {
  return place(document.body, "board", 0, 0, 1000, 800);
}

afterEach(() => {
  document.body.innerHTML = "";
});

describe("inputRegion", () => {
  it("scales all five numbers by the pixel ratio and rounds them", () => {
    place(board(), "panel kind-tiles", 10, 20, 100, 50, "border-top-left-radius: 12px");
    expect(inputRegion(document, 1.5)).toEqual([[15, 30, 150, 75, 18]]);
  });

  it("gives a zone its title strip and three borders, the inside left to click through", () => {
    const zone = place(board(), "panel kind-zone", 100, 50, 300, 200, "border-top-left-radius: 8px");
    place(zone, "phead", 100, 50, 300, 30);
    expect(inputRegion(document, 1)).toEqual([
      [100, 50, 300, 36, 8],
      [100, 50, 8, 200, 0],
      [392, 50, 8, 200, 0],
      [100, 242, 300, 8, 0],
    ]);
  });

  it("takes a 42 px title strip for a zone without a header element", () => {
    place(board(), "panel kind-zone", 0, 0, 300, 200);
    expect(inputRegion(document, 1)[0]).toEqual([0, 0, 300, 42, 0]);
  });

  it("adds wallpaper masks, then the displayed top bar and its open menus, skipping specks", () => {
    const b = board();
    place(b, "panel kind-tiles", 5, 5, 1, 40);
    place(b, "zmask", 10, 10, 50, 50, "border-top-left-radius: 4px");
    const bar = place(document.body, "bar", 0, 0, 800, 56);
    place(bar, "lmenu right", 600, 56, 180, 120);
    expect(inputRegion(document, 1)).toEqual([
      [10, 10, 50, 50, 4],
      [0, 0, 800, 56, 12],
      [600, 56, 180, 120, 10],
    ]);
  });

  it("sends a single pixel when nothing takes input, a hidden bar included", () => {
    board();
    place(document.body, "bar", 0, 0, 800, 56, "display: none");
    expect(inputRegion(document, 2)).toEqual([[0, 0, 1, 1, 0]]);
  });

  it.each(["overlay center", "dialog", "modal", "pmove", "lclose", "ctxmenu"])(
    "gives the whole window to an open %s",
    (cls) => {
      place(board(), "panel kind-tiles", 10, 20, 100, 50);
      place(document.body, cls, 0, 0, 200, 100);
      expect(inputRegion(document, 1)).toEqual([]);
    },
  );
});

describe("useInputRegion", () => {
  let fake: FakeShell;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "requestAnimationFrame", "cancelAnimationFrame"] });
    fake = installFakeShell({ ops: { "window.label": "nusk-3" }, commands: { set_input_region: null } });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    removeFakeShell();
  });

  const sent = () => fake.calls("set_input_region").map((c) => c.args);
  const frames = async (ms = 20) => {
    // The observer reports after a microtask; the send awaits the label.
    await act(async () => {
      await Promise.resolve();
      vi.advanceTimersByTime(ms);
      for (let i = 0; i < 5; i++) await Promise.resolve();
    });
  };

  it("sends the list on its own window, again only when it changes, and [] when it stops", async () => {
    const b = board();
    const panel = place(b, "panel kind-tiles", 10, 20, 100, 50);
    const hook = renderHook(({ on }) => useInputRegion(on), { initialProps: { on: true } });
    await frames();
    expect(sent()).toEqual([{ label: "nusk-3", rects: [[10, 20, 100, 50, 0]] }]);

    await frames(REGION_POLL_MS * 3);
    expect(sent()).toHaveLength(1);

    panel.getBoundingClientRect = () => new DOMRect(30, 20, 100, 50);
    panel.setAttribute("style", "left: 30px");
    await frames();
    expect(sent().at(-1)).toEqual({ label: "nusk-3", rects: [[30, 20, 100, 50, 0]] });

    place(document.body, "overlay", 0, 0, 10, 10);
    await frames();
    expect(sent().at(-1)?.rects).toEqual([]);
    document.querySelector(".overlay")?.remove();
    await frames();
    expect(sent().at(-1)?.rects).toEqual([[30, 20, 100, 50, 0]]);

    const before = sent().length;
    hook.rerender({ on: false });
    await frames();
    expect(sent().slice(before)).toEqual([{ label: "nusk-3", rects: [] }]);
    await frames(REGION_POLL_MS * 2);
    expect(sent()).toHaveLength(before + 1);
  });

  it.each<[string, (panel: HTMLElement, b: HTMLElement) => void]>([
    ["its style attribute", (panel) => panel.setAttribute("style", "left: 40px")],
    ["its class", (panel) => panel.classList.add("moved")],
    ["a text inside it", (panel) => panel.append("x")],
    ["a compartment added beside it", (_panel, b) => void place(b, "note", 0, 0, 1, 1)],
    ["a scroll of the board", (_panel, b) => b.dispatchEvent(new Event("scroll"))],
    ["a resize of the window", () => window.dispatchEvent(new Event("resize"))],
    ["the end of its transition", (panel) => panel.dispatchEvent(new Event("transitionend", { bubbles: true }))],
    ["the end of its animation", (panel) => panel.dispatchEvent(new Event("animationend", { bubbles: true }))],
    ["the pointer coming over it", (panel) => panel.dispatchEvent(new Event("pointerover", { bubbles: true }))],
    ["the focus moving into it", (panel) => panel.dispatchEvent(new Event("focusin", { bubbles: true }))],
  ])("sends the new rectangle in the frame after %s changes", async (_what, change) => {
    const b = board();
    const panel = place(b, "panel kind-tiles", 10, 20, 100, 50);
    renderHook(() => useInputRegion(true));
    await frames();
    panel.getBoundingClientRect = () => new DOMRect(40, 20, 100, 50);
    change(panel, b);
    await frames();
    expect(sent().at(-1)?.rects).toEqual([[40, 20, 100, 50, 0]]);
  });

  it("reads no rectangle, asks for no frame and runs no timer at rest", async () => {
    const b = board();
    const panel = place(b, "panel kind-tiles", 10, 20, 100, 50);
    const read = vi.fn(() => new DOMRect(10, 20, 100, 50));
    panel.getBoundingClientRect = read;
    renderHook(() => useInputRegion(true));
    await frames();
    const reads = read.mock.calls.length;
    expect(reads).toBeGreaterThan(0);
    const asked = vi.spyOn(window, "requestAnimationFrame");
    await frames(REGION_POLL_MS * 6);
    expect(read.mock.calls.length).toBe(reads);
    expect(asked).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
    expect(sent()).toHaveLength(1);
  });

  it("follows the pixel ratio when its media query says it changed", async () => {
    const queries: { media: string; listener: (() => void) | null }[] = [];
    vi.spyOn(window, "matchMedia").mockImplementation((media: string) => {
      const q = { media, listener: null as (() => void) | null };
      queries.push(q);
      return {
        media,
        matches: true,
        addEventListener: (_: string, l: () => void) => (q.listener = l),
        removeEventListener: () => (q.listener = null),
      } as unknown as MediaQueryList;
    });
    place(board(), "panel kind-tiles", 10, 20, 100, 50);
    renderHook(() => useInputRegion(true));
    await frames();
    expect(queries.at(-1)?.media).toBe("(resolution: 1dppx)");
    Object.defineProperty(window, "devicePixelRatio", { value: 2, configurable: true });
    try {
      queries.at(-1)?.listener?.();
      await frames();
      expect(sent().at(-1)?.rects).toEqual([[20, 40, 200, 100, 0]]);
      expect(queries.at(-1)?.media).toBe("(resolution: 2dppx)");
    } finally {
      Object.defineProperty(window, "devicePixelRatio", { value: 1, configurable: true });
    }
  });

  it("reads the rectangles at every poll while a compartment moves, and stops when it has arrived", async () => {
    const b = board();
    const panel = place(b, "panel kind-tiles", 10, 20, 100, 50);
    const inner = place(panel, "spinner", 12, 22, 8, 8);
    renderHook(() => useInputRegion(true));
    await frames();
    const asked = vi.spyOn(window, "requestAnimationFrame");

    // An animation inside a compartment moves nothing of the region.
    const readInner = vi.spyOn(panel, "getBoundingClientRect");
    inner.dispatchEvent(new Event("animationstart", { bubbles: true }));
    await frames(REGION_POLL_MS * 2);
    expect(readInner).not.toHaveBeenCalled();

    // Two properties transitioned on the board, which holds the compartment.
    b.dispatchEvent(new Event("transitionrun", { bubbles: true }));
    b.dispatchEvent(new Event("transitionrun", { bubbles: true }));
    for (const x of [20, 30]) {
      panel.getBoundingClientRect = () => new DOMRect(x, 20, 100, 50);
      await frames(REGION_POLL_MS);
      expect(sent().at(-1)?.rects).toEqual([[x, 20, 100, 50, 0]]);
    }
    expect(asked).not.toHaveBeenCalled();
    b.dispatchEvent(new Event("transitionend", { bubbles: true }));
    panel.getBoundingClientRect = () => new DOMRect(35, 20, 100, 50);
    await frames(REGION_POLL_MS);
    expect(sent().at(-1)?.rects).toEqual([[35, 20, 100, 50, 0]]);

    b.dispatchEvent(new Event("transitionend", { bubbles: true }));
    await frames();
    expect(vi.getTimerCount()).toBe(0);
    const read = vi.fn(() => new DOMRect(40, 20, 100, 50));
    panel.getBoundingClientRect = read;
    await frames(REGION_POLL_MS * 3);
    expect(read).not.toHaveBeenCalled();
  });

  it("sends [] once and watches nothing while inactive", async () => {
    place(board(), "panel kind-tiles", 10, 20, 100, 50);
    renderHook(() => useInputRegion(false));
    await frames(REGION_POLL_MS * 2);
    expect(sent()).toEqual([{ label: "nusk-3", rects: [] }]);
  });
});
