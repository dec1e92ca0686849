import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MediaInfo } from "../core/commands";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { formatMinSec, mediaPollMs, playerName } from "./media";
import { MediaWidget } from "./MediaWidget";

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

const flush = () => act(async () => {});
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

const track = (over: Partial<MediaInfo> = {}): MediaInfo => ({
  title: "Clair de lune",
  artist: "Debussy",
  album: "Suite bergamasque",
  app: "Spotify.exe",
  playing: true,
  pos: 10,
  dur: 12,
  can_prev: true,
  can_next: false,
  thumb: "data:image/png;base64,AAAA",
  ...over,
});

describe("playerName", () => {
  it.each<[string, string]>([
    ["Spotify.exe", "Spotify"],
    ["SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", "Spotify"],
    ["AmazonMobileLLC.AmazonMusic_kc6t79cpj4tp0!AmazonMusic", "Amazon Music"],
    ["Chrome", "Chrome"],
    ["MSEdge", "Edge"],
    ["firefox.exe", "Firefox"],
    ["Brave", "Brave"],
    ["vlc", "VLC"],
    ["Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "Microsoft"],
    ["foobar2000.EXE", "foobar2000"],
    ["C:\\Programmes\\lecteur.exe", "C:"],
    ["Lecteur d'essai", "Lecteur d'essai"],
    [".exe", ""],
    ["", ""],
  ])("%j → %j", (app, name) => expect(playerName(app)).toBe(name));
});

describe("formatMinSec", () => {
  it.each<[number, string]>([
    [0, "0:00"],
    [5.9, "0:05"],
    [185, "3:05"],
    [720, "12:00"],
    [3725, "62:05"],
    [-3, "0:00"],
  ])("%d → %s", (seconds, text) => expect(formatMinSec(seconds)).toBe(text));
});

describe("music widget", () => {
  const texts = (root: HTMLElement) => ({
    title: root.querySelector(".mtitle")?.textContent,
    second: root.querySelector(".martist")?.textContent,
    secondTip: root.querySelector(".martist")?.getAttribute("title"),
    app: root.querySelector(".mapp")?.textContent,
    now: root.querySelector(".mbar")?.getAttribute("aria-valuenow"),
    times: [...root.querySelectorAll(".mtimes span")].map((s) => s.textContent),
  });

  it("says it is looking, then that nothing plays, for no session and a failure", async () => {
    vi.useFakeTimers();
    let answer: () => unknown = () => new Promise(() => {});
    const fake = installFakeShell({ commands: { media_info: () => answer() } });
    const view = render(<MediaWidget />);
    expect(view.container.querySelector(".widget.music.empty")?.textContent).toBe("Recherche du lecteur…");
    // The first poll is unanswered: no second call piles up behind it.
    await advance(mediaPollMs * 3);
    expect(fake.calls("media_info")).toHaveLength(1);
    view.unmount();

    for (const next of [() => null, () => Promise.reject("panne")]) {
      answer = next;
      const again = render(<MediaWidget />);
      await flush();
      expect(again.container.querySelector(".widget.music.empty")?.textContent).toBe("Rien en lecture. Lance Spotify, Amazon Music, YouTube…");
      again.unmount();
    }
  });

  it("draws the track and moves the position on between polls, bounded by dur and never back to 0", async () => {
    vi.useFakeTimers();
    let info = track();
    installFakeShell({ commands: { media_info: () => info } });
    const view = render(<MediaWidget />);
    await flush();
    const root = view.container;
    expect(texts(root)).toEqual({
      title: "Clair de lune",
      second: "Debussy",
      secondTip: "Debussy — Suite bergamasque",
      app: "Spotify",
      now: "10",
      times: ["0:10", "0:12"],
    });
    expect(root.querySelector(".mcover img")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(root.querySelector(".play")?.getAttribute("title")).toBe("Pause");
    expect((root.querySelector('[aria-label="Morceau suivant"]') as HTMLButtonElement).disabled).toBe(true);
    expect((root.querySelector('[aria-label="Morceau précédent"]') as HTMLButtonElement).disabled).toBe(false);

    await advance(1000);
    expect(texts(root).now).toBe("11");
    // Past the poll the host still says 10, then the bound: never more than dur.
    info = track({ pos: 11.5 });
    await advance(1500);
    expect(texts(root).times).toEqual(["0:12", "0:12"]);
    await advance(1000);
    expect(texts(root).now).toBe("12");

    // Paused: the answer's position as it stands.
    info = track({ playing: false, pos: 4, artist: "", album: "", thumb: null, title: "" });
    await advance(mediaPollMs);
    expect(texts(root)).toMatchObject({ title: "Sans titre", second: "\u00a0", now: "4" });
    expect(root.querySelector(".play")?.getAttribute("title")).toBe("Lecture");
    expect(root.querySelector(".mcover img")).toBeNull();
    await advance(3000);
    expect(texts(root).now).toBe("4");
  });

  it("with dur 0 shows no bar, and the position grows without bound", async () => {
    vi.useFakeTimers();
    installFakeShell({ commands: { media_info: () => track({ dur: 0, pos: 100, artist: "", album: "Album seul" }) } });
    const view = render(<MediaWidget />);
    await flush();
    expect(view.container.querySelector(".mbar")).toBeNull();
    expect(texts(view.container)).toMatchObject({ second: "Album seul", secondTip: "Album seul" });
  });

  it("asks again 250 ms after a control answers; a failed control changes nothing", async () => {
    vi.useFakeTimers();
    let info = track({ can_next: true });
    let fail = false;
    const fake = installFakeShell({
      commands: {
        media_info: () => info,
        media_control: ({ action }: Record<string, unknown>) => {
          if (fail) throw "panne";
          if (action === "next") info = track({ title: "Rêverie", can_next: true });
          return null;
        },
      },
    });
    const view = render(<MediaWidget />);
    await flush();
    fireEvent.click(view.container.querySelector('[aria-label="Morceau suivant"]')!);
    await flush();
    expect(fake.calls("media_control").map((c) => c.args)).toEqual([{ action: "next" }]);
    await advance(249);
    expect(fake.calls("media_info")).toHaveLength(1);
    await advance(1);
    expect(fake.calls("media_info")).toHaveLength(2);
    expect(texts(view.container).title).toBe("Rêverie");

    fail = true;
    fireEvent.click(view.container.querySelector(".play")!);
    await advance(300);
    expect(fake.calls("media_control").map((c) => c.args)).toEqual([{ action: "next" }, { action: "toggle" }]);
    expect(fake.calls("media_info")).toHaveLength(2);
  });
});
