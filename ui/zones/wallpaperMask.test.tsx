import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MaskTileImage, WallpaperTiles } from "../core/commands";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import type { Panel } from "../core/types";
import { maskSignature, useWallpaperMask } from "./wallpaperMask";
import { WallpaperReshotButton } from "./WallpaperReshotButton";

const rolled: Panel = { id: "z", title: "Zone", kind: "zone", x: 0, y: 0, w: 6, h: 10, collapsed: true };
const open: Panel = { ...rolled, collapsed: false };

// A Base64 text of n characters whose middle and end depend on the seed.
function b64(seed: string, n = 400): string {
  return btoa(seed.repeat(Math.ceil((n * 3) / 4 / seed.length))).slice(0, n - (n % 4));
}
function tile(x: number, seed: string, w = 1920): MaskTileImage {
  return { x, y: 0, w, h: 1080, b64: b64(seed) };
}
function tiles(...t: MaskTileImage[]): WallpaperTiles {
  return { tiles: t, fresh: false };
}

describe("useWallpaperMask", () => {
  let fake: FakeShell;
  let answers: WallpaperTiles[];
  let stamp: string;
  let made: string[];
  let revoked: string[];

  beforeEach(() => {
    vi.useFakeTimers();
    answers = [tiles(tile(0, "aaa"), tile(1920, "bbb"))];
    stamp = "C:\\fond.jpg|1000|5";
    made = [];
    revoked = [];
    vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
      const url = `blob:${made.length}`;
      made.push(url);
      return url;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((u) => void revoked.push(u));
    fake = installFakeShell({
      commands: {
        desktop_wallpaper: () => answers[Math.min(fake.calls("desktop_wallpaper").length - 1, answers.length - 1)],
        desktop_wallpaper_stamp: () => stamp,
      },
    });
  });
  afterEach(() => {
    removeFakeShell();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const loads = () => fake.calls("desktop_wallpaper").length;
  const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  it("holds this screen's tile, never remade for the same signature, and asks nothing while inactive", async () => {
    const { result, rerender } = renderHook(({ panels, on, pos }) => useWallpaperMask(panels, on, pos), {
      initialProps: { panels: [open], on: true, pos: { x: 1920, y: 0 } as { x: number; y: number } | null },
    });
    await advance(100);
    expect(loads()).toBe(0);   // no rolled zone
    rerender({ panels: [rolled], on: false, pos: { x: 1920, y: 0 } });
    await advance(100);
    expect(loads()).toBe(0);
    rerender({ panels: [rolled], on: true, pos: null });
    await advance(100);
    expect(loads()).toBe(0);

    rerender({ panels: [rolled], on: true, pos: { x: 1920, y: 0 } });
    await advance(0);
    expect(loads()).toBe(1);
    expect(result.current.mask).toEqual({ url: "blob:0", w: 1920, h: 1080, sig: maskSignature(tile(1920, "bbb")) });
    await advance(60000);   // the minute's reload: same signature, no new address
    expect(loads()).toBe(2);
    expect(made).toEqual(["blob:0"]);

    rerender({ panels: [rolled], on: true, pos: { x: 5, y: 0 } });   // no tile there
    await advance(0);
    expect(result.current.mask).toBeNull();
    expect(result.current.error).not.toBeNull();
    expect(revoked).toEqual(["blob:0"]);
  });

  it("clears at once on a new wallpaper and reloads 900 ms later; a transcoded copy alone reloads after 1500 ms", async () => {
    const { result } = renderHook(() => useWallpaperMask([rolled], true, { x: 0, y: 0 }));
    await advance(0);
    expect(result.current.mask?.url).toBe("blob:0");
    answers = [tiles(tile(0, "ccc"))];

    stamp = "C:\\autre.jpg|2000|5";
    await advance(2000);
    expect(result.current.mask).toBeNull();
    expect(revoked).toEqual(["blob:0"]);
    const before = loads();
    await advance(899);
    expect(loads()).toBe(before);
    await advance(1);
    expect(loads()).toBe(before + 1);
    expect(result.current.mask?.sig).toBe(maskSignature(tile(0, "ccc")));

    answers = [tiles(tile(0, "ddd"))];
    stamp = "C:\\autre.jpg|2000|9";
    await advance(1100);   // the next poll, at 4000 ms
    expect(result.current.mask?.sig).toBe(maskSignature(tile(0, "ccc")));   // kept meanwhile
    const then = loads();
    await advance(1499);
    expect(loads()).toBe(then);
    await advance(1);
    expect(loads()).toBe(then + 1);
    expect(result.current.mask?.sig).toBe(maskSignature(tile(0, "ddd")));
  });

  it("takes a change of only a secondary monitor's own picture for a new wallpaper", async () => {
    stamp = "/fond.jpg|1000|0|DUMMY0=/fond.jpg:1000;DUMMY1=/second.jpg:1000";
    const { result } = renderHook(() => useWallpaperMask([rolled], true, { x: 1920, y: 0 }));
    await advance(2100);
    expect(result.current.mask?.url).toBe("blob:0");
    answers = [tiles(tile(0, "aaa"), tile(1920, "eee"))];
    stamp = "/fond.jpg|1000|0|DUMMY0=/fond.jpg:1000;DUMMY1=/second.jpg:3000";
    await advance(2000);
    expect(result.current.mask).toBeNull();
    await advance(900);
    expect(result.current.mask?.sig).toBe(maskSignature(tile(1920, "eee")));
  });

  it("queues a load asked while one runs and drops the answer of one begun before the wallpaper changed", async () => {
    let release: ((v: WallpaperTiles) => void) | null = null;
    const slow = new Promise<WallpaperTiles>((r) => (release = r));
    let first = true;
    removeFakeShell();
    fake = installFakeShell({
      commands: {
        desktop_wallpaper: () => {
          if (first) {
            first = false;
            return slow;
          }
          return tiles(tile(0, "new"));
        },
        desktop_wallpaper_stamp: () => stamp,
      },
    });
    const { result } = renderHook(() => useWallpaperMask([rolled], true, { x: 0, y: 0 }));
    await advance(0);
    expect(loads()).toBe(1);
    stamp = "C:\\autre.jpg|2000|5";
    await advance(2000 + 900);   // the change, then its reload, while the first still runs
    expect(loads()).toBe(1);     // waiting, not a second one at once
    await act(async () => release?.(tiles(tile(0, "old"))));
    await advance(0);
    expect(loads()).toBe(2);     // the queued load ran
    expect(result.current.mask?.sig).toBe(maskSignature(tile(0, "new")));
    expect(made).toHaveLength(1);   // the old photograph was never shown
  });
});

describe("WallpaperReshotButton", () => {
  afterEach(() => {
    cleanup();
    removeFakeShell();
  });

  it("forces a photograph, says busy meanwhile, then the sizes", async () => {
    let release: ((v: WallpaperTiles) => void) | null = null;
    const fake = installFakeShell({
      commands: { desktop_wallpaper: () => new Promise<WallpaperTiles>((r) => (release = r)) },
    });
    render(<WallpaperReshotButton />);
    fireEvent.click(screen.getByRole("button"));
    expect(screen.getByRole("button").textContent).toBe("Photo en cours…");
    expect((screen.getByRole("button") as HTMLButtonElement).disabled).toBe(true);
    expect(fake.calls("desktop_wallpaper")[0].args).toEqual({ force: true });
    await act(async () => release?.({ tiles: [tile(0, "a"), tile(1920, "b", 1280)], fresh: true }));
    expect(screen.getByText(/^Photo du fond/).textContent).toBe(
      "Photo du fond d'écran prise pour 2 écran(s) (1920 × 1080 et 1280 × 1080 pixels). " +
        "Les icônes ont clignoté un instant : c'est normal.",
    );
    expect(screen.getByRole("button").textContent).toBe("Refaire la photo du fond d'écran");
  });

  it("shows the failure as an error hint, cleared by the next click", async () => {
    installFakeShell({ commands: { desktop_wallpaper: () => Promise.reject("Icônes du bureau introuvables") } });
    const { container } = render(<WallpaperReshotButton />);
    await act(async () => fireEvent.click(screen.getByRole("button")));
    expect(container.querySelector(".s-hint.s-error")?.textContent).toBe("Icônes du bureau introuvables");
    fireEvent.click(screen.getByRole("button"));
    expect(container.querySelector(".s-hint")).toBeNull();
  });
});
