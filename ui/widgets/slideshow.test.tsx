import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DirEntry } from "../core/commands";
import { fileUrl } from "../core/fileUrl";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { slidePictures, slideSeconds } from "./slideshow";
import { SlideshowWidget } from "./SlideshowWidget";

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

const entry = (name: string, is_dir = false): DirEntry => ({ name, path: `/photos/${name}`, is_dir, modified: 0, size: 1 });
const folder = ["img10.JPG", "img2.jpeg", "notes.txt", "Été.png", "album.webp", "sous-dossier.png", "b.avif", "c.bmp", "d.gif", "e.tiff"].map(
  (n) => entry(n, n === "sous-dossier.png"),
);
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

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

describe("SlideshowWidget", () => {
  const current = (root: HTMLElement) => root.querySelector(".sl-img.in")?.getAttribute("src");

  it("turns every 3 s at the least, cyclically, fading the previous picture out", async () => {
    vi.useFakeTimers();
    const fake = installFakeShell({ commands: { allow_dir: null, list_dir: [entry("1.png"), entry("2.png")] } });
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
    let listing: () => unknown = () => [entry("seule.jpg")];
    installFakeShell({ commands: { allow_dir: null, list_dir: () => listing() } });
    const view = render(<SlideshowWidget cfg={{ path: "/photos", random: false }} />);
    await advance(60_000);
    expect(view.container.querySelectorAll(".sl-img")).toHaveLength(1);
    view.unmount();
    for (const [next, text] of [
      [() => [entry("notes.txt")], "Aucune image dans ce dossier."],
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
});
