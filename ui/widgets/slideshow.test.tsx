import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DirEntry } from "../core/commands";
import { fileUrl } from "../core/fileUrl";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { drawnPart, drawnSize, scaledPicture, slidePictures, slideSeconds } from "./slideshow";
import { SlideshowWidget } from "./SlideshowWidget";

// The drawn copies: the engine's canvas is not here, so a copy is the file's
// address behind "blob:", made when asked.
vi.mock("./slideshow", async (original) => ({
  ...(await original<typeof import("./slideshow")>()),
  scaledPicture: vi.fn((url: string) => Promise.reject(new Error(`pas de dessin pour ${url}`))),
}));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  removeFakeShell();
  vi.useRealTimers();
});

const entry = (name: string, is_dir = false): DirEntry => ({ name, path: `/photos/${name}`, is_dir, modified: 0, size: 1 });
const folder = ["img10.JPG", "img2.jpeg", "notes.txt", "Été.png", "album.webp", "sous-dossier.png", "b.avif", "c.bmp", "d.gif", "e.tiff"].map(
  (n) => entry(n, n === "sous-dossier.png"),
);
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

/** The host's answer for a folder of pictures it lists whole. */
const whole = (entries: unknown[]) => ({ entries, folders: 0, files: entries.length, counted_all: true });

describe("slideshow pictures", () => {
  it("keeps the folder's own pictures in French order with numbers compared as numbers", () => {
    expect(slidePictures(folder, false).map((p) => p.slice(8))).toEqual([
      "album.webp",
      "b.avif",
      "c.bmp",
      "d.gif",
      "Été.png",
      "img2.jpeg",
      "img10.JPG",
    ]);
  });

  it("shuffles the same pictures when random", () => {
    const shuffled = slidePictures(folder, true, () => 0);
    expect(shuffled).not.toEqual(slidePictures(folder, false));
    expect([...shuffled].sort()).toEqual([...slidePictures(folder, false)].sort());
  });

  it.each<[unknown, number]>([
    [1, 3],
    [3, 3],
    [15, 15],
    [undefined, 15],
    ["10", 15],
  ])("every %j → %d s", (every, seconds) => expect(slideSeconds(every)).toBe(seconds));
});

describe("the drawn copy of a picture", () => {
  it("is drawn at the frame's device pixels in steps of 64", () => {
    expect(drawnSize(300, 250, 1)).toEqual({ w: 320, h: 256 });
    expect(drawnSize(300, 250, 2)).toEqual({ w: 640, h: 512 });
    expect(drawnSize(10, 0, 1)).toEqual({ w: 64, h: 64 });
  });

  it.each([
    // a wide photograph in a squarer frame: cover cuts its sides, contain keeps it whole
    ["cover", 2560, 1429, 320, 256, { sx: 387, sy: 0, sw: 1786, sh: 1429, cw: 320, ch: 256 }],
    ["contain", 2560, 1429, 320, 256, { sx: 0, sy: 0, sw: 2560, sh: 1429, cw: 320, ch: 179 }],
    // a picture smaller than its frame is never enlarged
    ["cover", 200, 100, 320, 256, { sx: 38, sy: 0, sw: 125, sh: 100, cw: 125, ch: 100 }],
    ["contain", 200, 100, 320, 256, { sx: 0, sy: 0, sw: 200, sh: 100, cw: 200, ch: 100 }],
  ] as const)("%s %d x %d in %d x %d", (fit, iw, ih, w, h, part) => {
    const got = drawnPart(iw, ih, w, h, fit);
    expect({ ...got, sx: Math.round(got.sx), sy: Math.round(got.sy), sw: Math.round(got.sw), sh: Math.round(got.sh) }).toEqual(part);
  });
});

describe("SlideshowWidget", () => {
  const current = (root: HTMLElement) => root.querySelector(".sl-img.in")?.getAttribute("src");

  it("turns every 3 s at the least, cyclically, fading the previous picture out", async () => {
    vi.useFakeTimers();
    const fake = installFakeShell({ commands: { allow_dir: null, list_dir: whole([entry("1.png"), entry("2.png")]) } });
    const view = render(<SlideshowWidget cfg={{ path: "/photos", every: 1, random: false, caption: true }} />);
    await advance(0);
    expect(fake.invokes.map((c) => c.name)).toEqual(["allow_dir", "list_dir"]);
    expect(current(view.container)).toBe(fileUrl("/photos/1.png"));
    expect(view.container.querySelector(".sl-img.out")).toBeNull();
    expect(view.container.querySelector(".sl-cap")?.textContent).toBe("1.png");
    await advance(2999);
    expect(current(view.container)).toBe(fileUrl("/photos/1.png"));
    await advance(1);
    expect(current(view.container)).toBe(fileUrl("/photos/2.png"));
    expect(view.container.querySelector(".sl-img.out")?.getAttribute("src")).toBe(fileUrl("/photos/1.png"));
    await advance(3000);
    expect(current(view.container)).toBe(fileUrl("/photos/1.png"));
  });

  it("shows a single picture without turning, and says what is missing otherwise", async () => {
    vi.useFakeTimers();
    let listing: () => unknown = () => whole([entry("seule.jpg")]);
    installFakeShell({ commands: { allow_dir: null, list_dir: () => listing() } });
    const view = render(<SlideshowWidget cfg={{ path: "/photos", random: false }} />);
    await advance(60_000);
    expect(view.container.querySelectorAll(".sl-img")).toHaveLength(1);
    view.unmount();
    for (const [next, text] of [
      [() => whole([entry("notes.txt")]), "Aucune image dans ce dossier."],
      [() => Promise.reject("Dossier introuvable"), "Dossier introuvable"],
    ] as const) {
      listing = next;
      const again = render(<SlideshowWidget cfg={{ path: "/ailleurs" }} />);
      await advance(0);
      expect(again.container.querySelector(".widget.slide.empty")?.textContent).toBe(text);
      again.unmount();
    }
    expect(render(<SlideshowWidget />).container.textContent).toBe("Choisis un dossier de photos dans « Modifier le compartiment ».");
  });

  it("shows the previous, current and next pictures drawn at the frame's size once made, and gives back the others", async () => {
    vi.useFakeTimers();
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width: 300, height: 250 } as DOMRect);
    vi.mocked(scaledPicture).mockImplementation((url, w, h, fit) => Promise.resolve(`blob:${w}x${h}:${fit}:${url}`));
    const revoked = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    installFakeShell({ commands: { allow_dir: null, list_dir: whole(["1.png", "2.png", "3.png", "4.png"].map((n) => entry(n))) } });
    const view = render(<SlideshowWidget cfg={{ path: "/photos", every: 3, random: false, fit: "contain" }} />);
    await advance(0);
    const copy = (name: string) => `blob:320x256:contain:${fileUrl(`/photos/${name}`)}`;
    expect(current(view.container)).toBe(copy("1.png"));
    expect(vi.mocked(scaledPicture).mock.calls.map((c) => c[0])).toEqual([fileUrl("/photos/1.png"), fileUrl("/photos/2.png")]);
    await advance(3000);
    expect(current(view.container)).toBe(copy("2.png"));
    expect(view.container.querySelector(".sl-img.out")?.getAttribute("src")).toBe(copy("1.png"));
    expect(revoked).not.toHaveBeenCalled();
    await advance(3000);
    expect(current(view.container)).toBe(copy("3.png"));
    // 1.png is neither previous, current nor next any more.
    expect(revoked.mock.calls).toEqual([[copy("1.png")]]);
    view.unmount();
    expect(revoked.mock.calls.map((c) => c[0]).sort()).toEqual(["1.png", "2.png", "3.png", "4.png"].map(copy));
  });
});
