import { act, cleanup, renderHook } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DATA_STORAGE_KEY, normalizeData } from "./data";
import type { EventBus } from "./events";
import { readPage, type PageIdentity } from "./page";
import {
  LOCAL_SAVE_WARNING,
  SAVE_FALLBACK_WARNING,
  saveDelayMs,
  saveDocument,
  syncDelayMs,
  useDocumentStore,
  type StoreOptions,
} from "./store";
import { EventNet, installFakeShell, removeFakeShell } from "./testing/fakeShell";
import type { DataDocument } from "./types";

const mainPage = readPage("");
const screenPage = readPage("?screen=pos%3A1920%2C0");
const settingsPage = readPage("?view=settings");

function doc(label: string): DataDocument {
  return normalizeData({ groups: [label], futureKey: { from: label } });
}

function withGroup(d: DataDocument, group: string): DataDocument {
  return { ...d, groups: [...d.groups, group] };
}

/** Lets timers run and every pending message be delivered, inside act. */
async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function mount(initial: DataDocument, page: PageIdentity, bus: EventBus, extra: Partial<StoreOptions> = {}) {
  const saves: DataDocument[] = [];
  const hook = renderHook(() =>
    useDocumentStore(initial, { page, bus, save: (d) => saves.push(d), ...extra }),
  );
  return { hook, saves, data: () => hook.result.current.data, set: hook.result.current.setData };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeFakeShell();
  localStorage.clear();
});

describe("delayed save", () => {
  it("saves once, 400 ms after the last of ten changes 100 ms apart", async () => {
    const fake = installFakeShell({ commands: { save_data: null } });
    const net = new EventNet();
    const { hook } = mount(doc("A"), mainPage, net.endpoint("main"), { save: saveDocument });
    for (let i = 0; i < 10; i++) {
      act(() => hook.result.current.setData((d) => withGroup(d, `g${i}`)));
      await advance(100);
    }
    // The last change happened 100 ms ago.
    await advance(saveDelayMs - 100 - 1);
    expect(fake.calls("save_data")).toHaveLength(0);
    await advance(1);
    expect(fake.calls("save_data")).toHaveLength(1);
    const json = fake.calls("save_data")[0].args.json as string;
    expect(json).toBe(JSON.stringify(hook.result.current.data));
    expect(JSON.parse(json).groups).toHaveLength(11);
    expect(json).not.toMatch(/\n| {2}/);
    await advance(5000);
    expect(fake.calls("save_data")).toHaveLength(1);
  });

  it("saves the first render alone once, 400 ms later", async () => {
    const fake = installFakeShell({ commands: { save_data: null } });
    const initial = doc("A");
    renderHook(() => useDocumentStore(initial, { page: mainPage, bus: new EventNet().endpoint("main") }), {
      wrapper: ({ children }: { children: ReactNode }) => <StrictMode>{children}</StrictMode>,
    });
    await advance(saveDelayMs - 1);
    expect(fake.calls("save_data")).toHaveLength(0);
    await advance(1);
    expect(fake.calls("save_data").map((c) => c.args)).toEqual([{ json: JSON.stringify(initial) }]);
    await advance(10_000);
    expect(fake.calls("save_data")).toHaveLength(1);
  });

  it("keeps an unreadable data file until the user changes something", async () => {
    const { set, saves } = mount(doc("repli"), mainPage, new EventNet().endpoint("main"), {
      keepFileUntilChange: true,
    });
    await advance(10_000);
    expect(saves).toHaveLength(0);
    // The window's place, recorded by the program itself, is not a change of the user's.
    act(() => set((d) => ({ ...d, win: { x: 10, y: 20, w: 900, h: 600, max: false } })));
    await advance(10_000);
    expect(saves).toHaveLength(0);
    act(() => set((d) => withGroup(d, "nouveau")));
    await advance(saveDelayMs);
    expect(saves).toHaveLength(1);
    expect(saves[0].groups).toEqual(["repli", "nouveau"]);
    expect(saves[0].win).toEqual({ x: 10, y: 20, w: 900, h: 600, max: false });
    // From then on every change saves, the window's place too.
    act(() => set((d) => ({ ...d, win: { x: 0, y: 0, w: 900, h: 600, max: false } })));
    await advance(saveDelayMs);
    expect(saves).toHaveLength(2);
  });

  it("hands each change to the host at once, once per task: the main window all, a secondary window its own once it took part", async () => {
    const fake = installFakeShell({ commands: { save_data: null, hold_data: null } });
    const net = new EventNet();
    const { hook } = mount(doc("A"), mainPage, net.endpoint("main"), { save: saveDocument });
    expect(fake.calls("hold_data")).toHaveLength(0);
    act(() => {
      hook.result.current.setData((d) => withGroup(d, "x"));
      hook.result.current.setData((d) => withGroup(d, "y"));
    });
    await act(async () => {});
    const held = fake.calls("hold_data").map((c) => JSON.parse(c.args.json as string).groups);
    expect(held).toEqual([["A", "x", "y"]]);
    expect(fake.calls("save_data")).toHaveLength(0);

    // A secondary window takes the main window's document (nothing handed
    // over for it), then hands its own change over before it reaches the
    // main window, which hands it over again once it has it.
    const second = mount(doc("S"), settingsPage, net.endpoint("settings"));
    await advance(0);
    expect(second.data().groups).toEqual(["A", "x", "y"]);
    expect(fake.calls("hold_data")).toHaveLength(1);
    act(() => second.set((d) => withGroup(d, "z")));
    await act(async () => {});
    const heldNow = () => fake.calls("hold_data").map((c) => JSON.parse(c.args.json as string).groups);
    expect(heldNow()).toEqual([["A", "x", "y"], ["A", "x", "y", "z"]]);
    await advance(syncDelayMs);
    expect(heldNow()).toEqual([["A", "x", "y"], ["A", "x", "y", "z"], ["A", "x", "y", "z"]]);

    // One that never had the main window's document hands nothing over: its edits would be replaced.
    const alone = mount(doc("Seul"), screenPage, new EventNet().endpoint("pos:1920,0"));
    act(() => alone.set((d) => withGroup(d, "perdu d'avance")));
    await advance(syncDelayMs);
    expect(fake.calls("hold_data")).toHaveLength(3);
  });

  it("hands nothing over for an unreadable data file until the user changes something", async () => {
    const hold = vi.fn();
    const { set } = mount(doc("repli"), mainPage, new EventNet().endpoint("main"), { keepFileUntilChange: true, hold });
    act(() => set((d) => ({ ...d, win: { x: 1, y: 2, w: 900, h: 600, max: false } })));
    await act(async () => {});
    expect(hold).not.toHaveBeenCalled();
    act(() => set((d) => withGroup(d, "mien")));
    await act(async () => {});
    expect(hold).toHaveBeenCalledTimes(1);
  });

  it("never saves in a secondary window", async () => {
    const net = new EventNet();
    const { set, saves } = mount(doc("S"), screenPage, net.endpoint("screen"));
    act(() => set((d) => withGroup(d, "x")));
    await advance(10_000);
    expect(saves).toHaveLength(0);
  });

  describe("when save_data fails", () => {
    let warn: ReturnType<typeof vi.spyOn>;
    beforeEach(() => {
      warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      installFakeShell({
        commands: {
          save_data: () => {
            throw "Espace disque insuffisant (os error 28)";
          },
        },
      });
    });

    it("keeps the same JSON in local storage", async () => {
      const d = doc("local");
      await saveDocument(d);
      expect(localStorage.getItem(DATA_STORAGE_KEY)).toBe(JSON.stringify(d));
      expect(warn).toHaveBeenCalledTimes(1);
      expect(warn).toHaveBeenCalledWith(SAVE_FALLBACK_WARNING, "Espace disque insuffisant (os error 28)");
    });

    it("writes two warnings and does not fail when local storage is full too", async () => {
      const full = vi.spyOn(localStorage, "setItem").mockImplementation(() => {
        throw new DOMException("quota", "QuotaExceededError");
      });
      await expect(saveDocument(doc("plein"))).resolves.toEqual({ ok: false, error: "Espace disque insuffisant (os error 28)" });
      full.mockRestore();
      expect(warn.mock.calls.map((c: unknown[]) => c[0])).toEqual([SAVE_FALLBACK_WARNING, LOCAL_SAVE_WARNING]);
    });
  });
});

describe("window sync", () => {
  function threeWindows() {
    const net = new EventNet();
    const main = mount(doc("main"), mainPage, net.endpoint("main"));
    const screen = mount(doc("screen"), screenPage, net.endpoint("screen"));
    const settings = mount(doc("settings"), settingsPage, net.endpoint("settings"));
    return { net, main, screen, settings };
  }

  it("gives each secondary window the main window's document on hello, without echo", async () => {
    const { net, main, screen, settings } = threeWindows();
    await advance(0);
    // Every page says hello, signed; the secondary windows, still waiting
    // for a document when the main window's came, asked once more.
    expect(net.sent("nusk-hello").map((m) => [m.from, m.payload])).toEqual([
      ["main", { from: "main" }],
      ["screen", { from: "pos:1920,0" }],
      ["settings", { from: "settings:" }],
      ["screen", { from: "pos:1920,0" }],
      ["settings", { from: "settings:" }],
    ]);
    const answers = net.sent("nusk-sync");
    expect(new Set(answers.map((m) => m.from))).toEqual(new Set(["main"]));
    expect(screen.data()).toEqual(main.data());
    expect(settings.data()).toEqual(main.data());
    await advance(5000);
    // Nobody sent the received document on; only the main window saved.
    expect(net.sent("nusk-sync")).toHaveLength(answers.length);
    expect(main.saves).toHaveLength(1);
    expect(screen.saves).toHaveLength(0);
    expect(settings.saves).toHaveLength(0);
  });

  it("sends an edit to the others 80 ms after it, once, and the main window saves it", async () => {
    const { net, main, screen, settings } = threeWindows();
    await advance(1000);
    const before = net.log.length;
    const savesBefore = main.saves.length;

    act(() => screen.hook.result.current.setData((d) => withGroup(d, "depuis l'écran")));
    await advance(syncDelayMs - 1);
    expect(net.log.length).toBe(before);
    await advance(1);
    expect(net.log.slice(before).map((m) => [m.from, m.event])).toEqual([["screen", "nusk-sync"]]);
    const sent = net.log[before].payload as { from: string; data: DataDocument };
    expect(sent.from).toBe("pos:1920,0");
    expect(main.data().groups).toEqual(["main", "depuis l'écran"]);
    expect(settings.data().groups).toEqual(["main", "depuis l'écran"]);
    // The unknown key travelled whole.
    expect(settings.data().futureKey).toEqual({ from: "main" });

    await advance(saveDelayMs - 1);
    expect(main.saves.length).toBe(savesBefore);
    await advance(1);
    expect(main.saves.length).toBe(savesBefore + 1);
    expect(main.saves.at(-1)?.groups).toEqual(["main", "depuis l'écran"]);

    await advance(5000);
    expect(net.log.length).toBe(before + 1);
  });

  it("sends a burst of edits as one message with the last document", async () => {
    const { net, main, screen } = threeWindows();
    await advance(1000);
    const before = net.sent("nusk-sync").length;
    for (let i = 0; i < 5; i++) {
      act(() => main.hook.result.current.setData((d) => withGroup(d, `m${i}`)));
      await advance(50);
    }
    await advance(syncDelayMs);
    const syncs = net.sent("nusk-sync").slice(before);
    expect(syncs).toHaveLength(1);
    expect((syncs[0].payload as { data: DataDocument }).data.groups).toEqual(["main", "m0", "m1", "m2", "m3", "m4"]);
    expect(screen.data().groups).toEqual(["main", "m0", "m1", "m2", "m3", "m4"]);
  });

  it("lets the main window send nothing until another window said hello", async () => {
    const net = new EventNet();
    const main = mount(doc("main"), mainPage, net.endpoint("main"));
    await advance(1000);
    act(() => main.set((d) => withGroup(d, "seul")));
    await advance(5000);
    expect(net.sent("nusk-sync")).toHaveLength(0);
    expect(main.saves.at(-1)?.groups).toEqual(["main", "seul"]);

    const screen = mount(doc("screen"), screenPage, net.endpoint("screen"));
    await advance(0);
    expect(screen.data().groups).toEqual(["main", "seul"]);
    act(() => main.set((d) => withGroup(d, "à deux")));
    await advance(syncDelayMs);
    expect(net.sent("nusk-sync").map((m) => m.from)).toEqual(["main", "main"]);
    expect(screen.data().groups).toEqual(["main", "seul", "à deux"]);
  });

  it("lets a secondary window that edits before its first sync send nothing", async () => {
    const net = new EventNet();
    const screen = mount(doc("screen"), screenPage, net.endpoint("screen"));
    await advance(0);
    act(() => screen.set((d) => withGroup(d, "trop tôt")));
    await advance(5000);
    expect(net.log.map((m) => m.event)).toEqual(["nusk-hello"]);

    // The main window's answer arrives; the next edit goes out 80 ms later.
    const mainBus = net.endpoint("main");
    await act(async () => {
      await mainBus.emit("nusk-sync", { from: "main", data: doc("main") });
    });
    await advance(0);
    expect(screen.data().groups).toEqual(["main"]);
    await advance(1000);
    expect(net.sent("nusk-sync")).toHaveLength(1);

    act(() => screen.hook.result.current.setData((d) => withGroup(d, "après")));
    await advance(syncDelayMs);
    const syncs = net.sent("nusk-sync");
    expect(syncs).toHaveLength(2);
    expect(syncs[1].from).toBe("screen");
    expect((syncs[1].payload as { data: DataDocument }).data.groups).toEqual(["main", "après"]);
  });

  describe("after the main page reloads", () => {
    /** Main and screen in step, then two edits in the screen window the file has not seen yet. */
    async function screenAhead() {
      const net = new EventNet();
      const main = mount(doc("fichier"), mainPage, net.endpoint("main"));
      const screen = mount(doc("écran"), screenPage, net.endpoint("screen"));
      await advance(1000);
      act(() => screen.set((d) => withGroup(d, "e1")));
      await advance(syncDelayMs);
      act(() => screen.set((d) => withGroup(d, "e2")));
      await advance(syncDelayMs);
      expect(main.data().groups).toEqual(["fichier", "e1", "e2"]);
      // The main page goes away (its web process ends) and loads again from an older file.
      main.hook.unmount();
      const reloaded = mount(doc("fichier"), mainPage, net.endpoint("main"));
      return { net, screen, reloaded };
    }

    it("takes the open windows' document back, then sends its own edits, so no edit is lost", async () => {
      const { net, screen, reloaded } = await screenAhead();
      const before = net.log.length;
      await advance(0);
      expect(net.log.slice(before).map((m) => [m.from, m.event])).toEqual([
        ["main", "nusk-hello"],
        ["screen", "nusk-sync"],
      ]);
      expect(reloaded.data().groups).toEqual(["fichier", "e1", "e2"]);

      act(() => reloaded.set((d) => withGroup(d, "principale")));
      await advance(syncDelayMs);
      expect(screen.data().groups).toEqual(["fichier", "e1", "e2", "principale"]);
      act(() => screen.set((d) => withGroup(d, "e3")));
      await advance(syncDelayMs);
      expect(reloaded.data().groups).toEqual(["fichier", "e1", "e2", "principale", "e3"]);
      await advance(saveDelayMs);
      expect(reloaded.saves.at(-1)?.groups).toEqual(["fichier", "e1", "e2", "principale", "e3"]);
    });

    it("never lets its older document replace a newer one, even when it answers a new window first", async () => {
      const { net, screen, reloaded } = await screenAhead();
      // A settings window opens in the same moment: the reloaded main page
      // answers its hello with the file's document, which crosses the screen's answer.
      const settings = mount(doc("réglages"), settingsPage, net.endpoint("settings"));
      await advance(0);
      expect(net.sent("nusk-sync").some((m) => m.from === "main")).toBe(true);
      // Whatever the order, every window ends on the screen's newer document.
      for (const w of [screen, reloaded, settings]) expect(w.data().groups).toEqual(["fichier", "e1", "e2"]);
      await advance(saveDelayMs);
      expect(reloaded.saves.at(-1)?.groups).toEqual(["fichier", "e1", "e2"]);
    });

    it.each([
      ["counted lower than its own", 1, ["écran", "e1", "e2"]],
      ["counted as its own", 2, ["autre"]],
      ["counted higher", 7, ["autre"]],
      ["without a count, from a sender that does not count", undefined, ["autre"]],
    ])("a synced window given a document %s keeps what it should", async (_label, rev, groups) => {
      const net = new EventNet();
      const screen = mount(doc("écran"), screenPage, net.endpoint("screen"));
      await advance(0);
      const other = net.endpoint("main");
      await act(async () => {
        await other.emit("nusk-sync", { from: "main", data: doc("écran") });
      });
      act(() => screen.set((d) => withGroup(d, "e1")));
      await advance(syncDelayMs);
      act(() => screen.set((d) => withGroup(d, "e2")));
      await advance(syncDelayMs);
      await act(async () => {
        await other.emit("nusk-sync", { from: "main", data: doc("autre"), rev });
      });
      await advance(0);
      expect(screen.data().groups).toEqual(groups);
    });

    it("is asked again by a window whose own hello went while the main page was away", async () => {
      const net = new EventNet();
      const screen = mount(doc("écran"), screenPage, net.endpoint("screen"));
      await advance(1000);
      // Nobody answered: the screen window waits, and sends nothing of its own.
      act(() => screen.set((d) => withGroup(d, "trop tôt")));
      await advance(1000);
      expect(net.sent("nusk-sync")).toEqual([]);
      const main = mount(doc("fichier"), mainPage, net.endpoint("main"));
      await advance(0);
      expect(net.sent("nusk-hello").map((m) => m.from)).toEqual(["screen", "main", "screen"]);
      expect(screen.data().groups).toEqual(["fichier"]);
      act(() => screen.set((d) => withGroup(d, "après")));
      await advance(syncDelayMs);
      expect(main.data().groups).toEqual(["fichier", "après"]);
    });
  });

  it.each([
    ["from this window's own id", { from: "main", data: doc("moi") }],
    ["whose data is an array", { from: "settings:", data: [1, 2] }],
    ["whose data is null", { from: "settings:", data: null }],
    ["whose data is a text", { from: "settings:", data: "{}" }],
    ["that is not an object", "nusk"],
  ])("ignores a message %s", async (_label, payload) => {
    const net = new EventNet();
    const main = mount(doc("main"), mainPage, net.endpoint("main"));
    const before = main.data();
    const other = net.endpoint("other");
    await act(async () => {
      await other.emit("nusk-sync", payload);
    });
    await advance(1000);
    expect(main.data()).toBe(before);
  });

  it("takes a document from sync unchanged, without normalising it", async () => {
    const net = new EventNet();
    const screen = mount(doc("screen"), screenPage, net.endpoint("screen"));
    const raw = { groups: [], strange: 1 };
    await act(async () => {
      await net.endpoint("main").emit("nusk-sync", { from: "main", data: raw });
    });
    await advance(0);
    expect(screen.data()).toEqual(raw);
  });

  it("asks once and listens once per page under StrictMode", async () => {
    const fake = installFakeShell();
    const bus: EventBus = {
      emit: (e, p) => fake.shell.emit(e, p),
      listen: (e, h) => fake.shell.listen(e, (m) => h(m.payload)),
    };
    const initial = doc("screen");
    renderHook(() => useDocumentStore(initial, { page: screenPage, bus, save: () => {} }), {
      wrapper: ({ children }: { children: ReactNode }) => <StrictMode>{children}</StrictMode>,
    });
    await advance(1000);
    expect(fake.emitted.filter((m) => m.event === "nusk-hello")).toHaveLength(1);
    expect(fake.activeListeners("nusk-sync")).toBe(1);
    expect(fake.activeListeners("nusk-hello")).toBe(1);
    expect(fake.emitted.filter((m) => m.event === "nusk-sync")).toHaveLength(0);
  });

  it("stops listening when the root goes away", async () => {
    const fake = installFakeShell();
    const bus: EventBus = {
      emit: (e, p) => fake.shell.emit(e, p),
      listen: (e, h) => fake.shell.listen(e, (m) => h(m.payload)),
    };
    const { unmount } = renderHook(() => useDocumentStore(doc("m"), { page: mainPage, bus, save: () => {} }));
    await advance(0);
    expect(fake.activeListeners("nusk-sync")).toBe(1);
    unmount();
    expect(fake.activeListeners("nusk-sync")).toBe(0);
    expect(fake.activeListeners("nusk-hello")).toBe(0);
  });
});

describe("save failures reach the window", () => {
  function failingThenOk(outcomes: unknown[]) {
    let i = 0;
    return () => {
      const next = outcomes[Math.min(i++, outcomes.length - 1)];
      if (next instanceof Error) throw next;
      return Promise.resolve(next);
    };
  }

  it.each([
    ["a failed save", { ok: false, error: "Is a directory (os error 21)" }, "Is a directory (os error 21)"],
    ["a save that throws", new Error("Maximum call stack size exceeded"), "Maximum call stack size exceeded"],
  ])("shows %s once, until the next save succeeds", async (_label, failure, shown) => {
    const net = new EventNet();
    const { hook, set } = mount(doc("A"), mainPage, net.endpoint("main"), {
      save: failingThenOk([failure, failure, { ok: true }]),
    });
    await advance(saveDelayMs);
    expect(hook.result.current.saveError).toBe(shown);
    act(() => set((d) => withGroup(d, "b")));
    await advance(saveDelayMs);
    expect(hook.result.current.saveError).toBe(shown);
    act(() => set((d) => withGroup(d, "c")));
    await advance(saveDelayMs);
    expect(hook.result.current.saveError).toBeNull();
  });

  it("tries a failed save again after 1, 2, 4, then every 8 s, with the newest document, until one succeeds", async () => {
    const tried: { at: number; groups: string[] }[] = [];
    let full = true;
    const net = new EventNet();
    const start = Date.now();
    const { hook, set } = mount(doc("A"), mainPage, net.endpoint("main"), {
      save: (d) => {
        tried.push({ at: Date.now() - start, groups: d.groups });
        return Promise.resolve(full ? { ok: false, error: "No space left on device (os error 28)" } : { ok: true });
      },
    });
    await advance(saveDelayMs + 1000 + 2000 + 4000 + 8000 + 8000);
    expect(tried.map((t) => t.at)).toEqual([400, 1400, 3400, 7400, 15400, 23400]);
    // A change in between saves 400 ms later and the series goes on from there, with it.
    act(() => set((d) => withGroup(d, "b")));
    await advance(saveDelayMs + 8000);
    expect(tried.slice(6).map((t) => [t.at, t.groups])).toEqual([
      [23800, ["A", "b"]],
      [31800, ["A", "b"]],
    ]);
    expect(hook.result.current.saveError).toBe("No space left on device (os error 28)");
    // Room again on the disk: the next try writes it, nothing more is tried.
    full = false;
    await advance(8000 * 3);
    expect(tried).toHaveLength(9);
    expect(hook.result.current.saveError).toBeNull();
  });

  it("keeps each change in the browser copy at once while saves fail, and no longer once one succeeds", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    let full = true;
    installFakeShell({
      commands: {
        hold_data: null,
        save_data: () => {
          if (full) throw "No space left on device (os error 28)";
          return null;
        },
      },
    });
    const { set } = mount(doc("A"), mainPage, new EventNet().endpoint("main"), { save: saveDocument });
    const copied = () => JSON.parse(localStorage.getItem(DATA_STORAGE_KEY) ?? "null")?.groups;
    act(() => set((d) => withGroup(d, "b")));
    await advance(saveDelayMs + 10);
    expect(copied()).toEqual(["A", "b"]);
    act(() => set((d) => withGroup(d, "c")));
    await act(async () => {});
    expect(copied()).toEqual(["A", "b", "c"]);
    full = false;
    await advance(saveDelayMs + 10);
    act(() => set((d) => withGroup(d, "d")));
    await act(async () => {});
    expect(copied()).toEqual(["A", "b", "c"]);
  });

  it("does not try a document the engine cannot encode again", async () => {
    let tries = 0;
    const net = new EventNet();
    mount(doc("A"), mainPage, net.endpoint("main"), {
      save: () => {
        tries++;
        return Promise.resolve({ ok: false, error: "Maximum call stack size exceeded", final: true });
      },
    });
    await advance(saveDelayMs + 30_000);
    expect(tries).toBe(1);
  });

  it("reports a document the engine cannot encode, and writes nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const fake = installFakeShell({ commands: { save_data: null } });
    let deep: unknown[] = [];
    for (let i = 0; i < 200_000; i++) deep = [deep];
    const outcome = await saveDocument({ ...doc("profond"), deep });
    expect(outcome.ok).toBe(false);
    expect(fake.calls("save_data")).toEqual([]);
    expect(localStorage.getItem(DATA_STORAGE_KEY)).toBeNull();
    expect(warn).toHaveBeenCalledTimes(1);
    warn.mockRestore();
  });
});
