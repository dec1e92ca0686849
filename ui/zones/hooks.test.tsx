import { act, renderHook } from "@testing-library/react";
import { useCallback, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DesktopIcon, IconMove } from "../core/commands";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import type { Panel } from "../core/types";
import type { ZoneRect } from "./arrange";
import {
  autoArrangePollMs,
  type MeasureFit,
  placedOnScreen,
  usePendingZone,
  useScreenOffset,
  useZoneMeasure,
  useZoneRelayout,
  zoneMeasureDelayMs,
  zoneRelayoutDelayMs,
} from "./hooks";

const px: ZoneRect = { x: 300, y: 100, w: 235, h: 410, hh: 44 };

function zonePanel(extra: Partial<Panel> = {}): Panel {
  return { id: "z", title: "Zone", kind: "zone", x: 0, y: 0, w: 6, h: 10, zmem: ["a"], ...extra };
}

let fake: FakeShell;
let desk: DesktopIcon[];
let iconsFailure: string | null;
let inner: { x: number; y: number };
let monitors: unknown;
beforeEach(() => {
  monitors = undefined;
  vi.useFakeTimers();
  localStorage.clear();
  desk = [{ name: "a", x: 21, y: 702 }];
  iconsFailure = null;
  inner = { x: 1000, y: 20 };
  fake = installFakeShell({
    commands: {
      desktop_icons: () => {
        if (iconsFailure !== null) throw new Error(iconsFailure);
        return { icons: desk, cell_w: 75, cell_h: 100, auto_arrange: false, snap_grid: false };
      },
      desktop_dir: "/bureau",
      list_dir: () => {
        const entries = desk.map((i) => ({ name: i.name + ".txt", path: "/bureau/" + i.name, is_dir: false, modified: 0, size: 0 }));
        return { entries, folders: 0, files: entries.length, counted_all: true };
      },
      list_screens: [{ key: "pos:0,0", device: "", name: "Écran 1", width: 1920, height: 1080, x: 0, y: 0, scale: 1, primary: true }],
      desktop_icons_place: (args: Record<string, unknown>) => (args.moves as IconMove[]).length,
    },
    ops: {
      "window.inner_position": () => inner,
      "window.available_monitors": () => {
        if (monitors === undefined) throw new Error("pas de moniteurs");
        return monitors;
      },
    },
  });
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeShell();
  document.body.innerHTML = "";
});

async function flush(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("useZoneRelayout", () => {
  it("moves nothing on first sight and re-arranges a zone moved by one column after the delay", async () => {
    const patch = vi.fn();
    const { rerender } = renderHook(({ zones }) => useZoneRelayout(zones, true, false, patch), {
      initialProps: { zones: [zonePanel({ zpx: px })] },
    });
    await flush(1000);
    expect(fake.calls("desktop_icons_place")).toHaveLength(0);

    rerender({ zones: [zonePanel({ zpx: { ...px, x: px.x + 75 } })] });
    await flush(zoneRelayoutDelayMs - 50);
    expect(fake.calls("desktop_icons_place")).toHaveLength(0);
    await flush(100);
    expect(fake.calls("desktop_icons_place").map((c) => c.args.moves)).toEqual([[["a", 396, 202]]]);
    expect(patch).toHaveBeenCalledWith("z", { zmem: ["a"] });
  });

  it("moves nothing when the rectangle comes back within the delay, and counts a later change from the one arranged for", async () => {
    const patch = vi.fn();
    const moved = { ...px, x: px.x - 107, w: 224 };
    const { rerender } = renderHook(({ zones }) => useZoneRelayout(zones, true, false, patch), {
      initialProps: { zones: [zonePanel({ zpx: px })] },
    });
    rerender({ zones: [zonePanel({ zpx: moved })] });
    await flush(zoneRelayoutDelayMs - 100);
    rerender({ zones: [zonePanel({ zpx: px })] });
    await flush(1000);
    expect(fake.calls("desktop_icons_place")).toHaveLength(0);

    rerender({ zones: [zonePanel({ zpx: moved })] });
    await flush(zoneRelayoutDelayMs + 10);
    expect(fake.calls("desktop_icons_place")).toHaveLength(1);
    rerender({ zones: [zonePanel({ zpx: px })] });
    await flush(zoneRelayoutDelayMs + 10);
    expect(fake.calls("desktop_icons_place")).toHaveLength(2);
  });

  it("places new icons on a later tick only, and records them in zmem", async () => {
    const patch = vi.fn();
    renderHook(() => useZoneRelayout([zonePanel({ zpx: px, zmem: [] })], true, true, patch));
    await flush(0);
    expect(fake.calls("desktop_icons")).toHaveLength(1);
    expect(fake.calls("desktop_icons_place")).toHaveLength(0);

    desk = [...desk, { name: "neuf", x: 96, y: 702 }];
    await flush(autoArrangePollMs);
    expect(fake.calls("desktop_icons_place").map((c) => c.args.moves)).toEqual([[["neuf", 321, 202]]]);
    expect(patch).toHaveBeenCalledWith("z", { zmem: ["neuf"] });
  });
});

describe("useZoneMeasure", () => {
  // Two frames of the page and then some.
  const FRAMES_MS = 60;

  function mountZone() {
    document.body.innerHTML = `<div class="panel" data-panel="z"><div class="phead"></div></div>`;
    const el = document.querySelector(".panel") as HTMLElement;
    el.getBoundingClientRect = () => ({ left: 10.5, top: 40, width: 200, height: 300 }) as DOMRect;
    (el.querySelector(".phead") as HTMLElement).getBoundingClientRect = () => ({ height: 30 }) as DOMRect;
  }

  const fit = () => ({ width: window.innerWidth, height: window.innerHeight, x: 1000, y: 20 });

  it("measures after the delay, again after a resize, and only what changed", async () => {
    mountZone();
    const patch = vi.fn();
    renderHook(() => useZoneMeasure([zonePanel()], true, patch, fit()));
    await flush(zoneMeasureDelayMs - 10);
    expect(patch).not.toHaveBeenCalled();
    // The measure reads the page two frames after its timer.
    await flush(FRAMES_MS);
    expect(patch).toHaveBeenCalledWith("z", { zpx: { x: 1011, y: 60, w: 200, h: 300, hh: 38 } });

    patch.mockClear();
    window.dispatchEvent(new Event("resize"));
    await flush(zoneMeasureDelayMs + FRAMES_MS);
    expect(patch).toHaveBeenCalledTimes(1);
  });

  it("measures nothing while the window is not yet the size of its screen, nor without a screen", async () => {
    mountZone();
    const patch = vi.fn();
    const { rerender } = renderHook(({ f }) => useZoneMeasure([zonePanel()], true, patch, f), {
      initialProps: { f: { ...fit(), width: window.innerWidth + 896, height: window.innerHeight + 312 } as MeasureFit | null },
    });
    await flush(1000);
    rerender({ f: null });
    await flush(1000);
    expect(patch).not.toHaveBeenCalled();
    // Placed on its screen, one row short as the host leaves a board window: the next trigger measures.
    rerender({ f: { ...fit(), height: window.innerHeight + 1 } });
    await flush(zoneMeasureDelayMs + FRAMES_MS);
    expect(patch).toHaveBeenCalledTimes(1);
  });

  it("waits, at its screen's size, for the window to reach its screen's corner, and measures once the move is announced", async () => {
    mountZone();
    // Mapped where the window manager put it; the shell moves it to the corner next.
    inner = { x: 670, y: 304 };
    const patch = vi.fn();
    renderHook(() => useZoneMeasure([zonePanel()], true, patch, fit()));
    await flush(1000);
    expect(patch).not.toHaveBeenCalled();
    inner = { x: 1000, y: 20 };
    act(() => fake.deliver("shell-window-geometry", null));
    await flush(zoneMeasureDelayMs + FRAMES_MS);
    expect(patch.mock.calls).toEqual([["z", { zpx: { x: 1011, y: 60, w: 200, h: 300, hh: 38 } }]]);
  });

  it("measures where the window manager keeps the window, below a top panel's strip", async () => {
    mountZone();
    // The screen is 27 rows higher than the window; its work area starts below the panel.
    const screen = { ...fit(), height: window.innerHeight + 27 };
    monitors = [
      { position: { x: 0, y: 0 }, workArea: { position: { x: 0, y: 27 }, size: { width: 999, height: 500 } } },
      { position: { x: 1000, y: 20 }, workArea: { position: { x: 1000, y: 47 }, size: { width: window.innerWidth, height: window.innerHeight } } },
    ];
    inner = { x: 1000, y: 47 };
    const patch = vi.fn();
    renderHook(() => useZoneMeasure([zonePanel()], true, patch, screen));
    await flush(zoneMeasureDelayMs + FRAMES_MS);
    expect(patch.mock.calls).toEqual([["z", { zpx: { x: 1011, y: 87, w: 200, h: 300, hh: 38 } }]]);
  });
});

describe("placedOnScreen", () => {
  const screen = { x: 1280, y: 0, width: 1024, height: 768 };
  it.each([
    ["at the corner, one row short", null, { x: 1280, y: 0, width: 1024, height: 767 }, true],
    ["below a top panel's strip, over the work area", { x: 1280, y: 27, width: 1024, height: 741 }, { x: 1280, y: 27, width: 1024, height: 741 }, true],
    ["over a bottom dock's strip (a veil covers it)", { x: 1280, y: 0, width: 1024, height: 700 }, { x: 1280, y: 0, width: 1024, height: 767 }, true],
    ["below the strip yet still an ordinary window's size", { x: 1280, y: 27, width: 1024, height: 741 }, { x: 1280, y: 27, width: 900, height: 600 }, false],
    ["pushed down by the strip at the screen's size, past its bottom", { x: 1280, y: 27, width: 1024, height: 741 }, { x: 1280, y: 27, width: 1024, height: 767 }, true],
    ["at the screen's size where the window manager first mapped it", { x: 1280, y: 27, width: 1024, height: 741 }, { x: 1500, y: 304, width: 1024, height: 767 }, false],
    ["on the neighbouring screen", null, { x: 0, y: 0, width: 1024, height: 767 }, false],
    ["starting below the work area's top", null, { x: 1280, y: 27, width: 1024, height: 741 }, false],
  ])("%s: %s", (_name, work, win, placed) => {
    expect(placedOnScreen(screen, work, win, 1)).toBe(placed);
  });
});

describe("useScreenOffset", () => {
  const screen = { x: 1000, y: 20, width: 1920, height: 1080 };
  it("follows the window's corner from the screen's, and counts a window off its screen as at the corner", async () => {
    inner = { x: 1000, y: 47 };
    const { result } = renderHook(() => useScreenOffset(true, screen));
    await flush(0);
    expect(result.current).toEqual({ x: 0, y: 27 });
    inner = { x: 40, y: 40 };
    act(() => fake.deliver("shell-window-geometry", null));
    await flush(0);
    expect(result.current).toEqual({ x: 0, y: 0 });
  });
});

describe("usePendingZone", () => {
  // The root's pending id as state, so that clearing it renders again as in the root.
  function usePending(zones: Panel[], patch: (id: string, p: Partial<Panel>) => void) {
    const [pending, setPending] = useState<string | null>("z");
    const clear = useCallback(() => setPending(null), []);
    usePendingZone(pending, clear, zones, patch);
    return pending;
  }

  it("waits for the measure, then arranges the new zone once and takes its icons from the other zones", async () => {
    const patch = vi.fn();
    const other = zonePanel({ id: "y", zpx: { ...px, x: 900 }, zmem: ["a", "b"] });
    const { result, rerender } = renderHook(({ zones }) => usePending(zones, patch), {
      initialProps: { zones: [zonePanel({ zmem: [] }), other] },
    });
    await flush(1000);
    expect(result.current).toBe("z");
    expect(fake.calls("desktop_icons")).toHaveLength(0);

    rerender({ zones: [zonePanel({ zmem: [], zpx: px }), other] });
    await flush(0);
    expect(result.current).toBeNull();
    expect(fake.calls("desktop_icons_place").map((c) => c.args.moves)).toEqual([[["a", 321, 202]]]);
    expect(patch.mock.calls).toEqual([
      ["z", { zmem: ["a"] }],
      ["y", { zmem: ["b"] }],
    ]);

    // Measured again (moved): no second arrangement from this hook.
    rerender({ zones: [zonePanel({ zmem: ["a"], zpx: { ...px, x: 375 } }), other] });
    await flush(1000);
    expect(fake.calls("desktop_icons")).toHaveLength(1);
  });

  it("says a failed arrangement in a notice and is not pending any more", async () => {
    iconsFailure = "Icônes du bureau introuvables";
    window.alert = vi.fn();
    const patch = vi.fn();
    const { result } = renderHook(() => usePending([zonePanel({ zpx: px })], patch));
    await flush(0);
    expect(result.current).toBeNull();
    expect(window.alert).toHaveBeenCalledWith("Icônes du bureau introuvables");
    expect(patch).not.toHaveBeenCalled();
  });
});
