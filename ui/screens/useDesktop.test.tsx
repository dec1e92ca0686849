import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { closeAppWindow, mountAppWindow } from "../app/testing/appWindow";
import type { ScreenInfo } from "../core/commands";
import { geometryDelayMs, geometryToStore } from "./useDesktop";

afterEach(() => {
  vi.useRealTimers();
  closeAppWindow();
});

const PRIMARY: ScreenInfo = { key: "pos:0,0", device: "DUMMY0", name: "Écran 1", width: 1920, height: 1080, x: 0, y: 0, scale: 1, primary: true };
const SIDE: ScreenInfo = { key: "pos:1920,0", device: "DUMMY1", name: "Écran 2", width: 1280, height: 1024, x: 1920, y: 0, scale: 1, primary: false };
const HOST = { list_screens: [PRIMARY, SIDE], set_desktop_mode: null, sync_screens: null, window_geometry: null, set_input_region: null };

describe("the push of desktop mode", () => {
  it("is sent twice at start, the second time with the primary screen's transparency", async () => {
    const { fake } = mountAppWindow({ desktopMode: true, veilScreens: ["pos:0,0"], win: { x: 1, y: 2, w: 800, h: 600, max: false } }, { commands: HOST });
    await waitFor(() => expect(fake.calls("set_desktop_mode")).toHaveLength(2));
    const win = { x: 1, y: 2, w: 800, h: 600, max: false };
    expect(fake.calls("set_desktop_mode").map((c) => c.args)).toEqual([
      { on: true, screen: null, win, veil: false },
      { on: true, screen: null, win, veil: true },
    ]);
  });

  it("is sent once for an ordinary window: the screens known, a second push would only undo a move", async () => {
    const win = { x: 1, y: 2, w: 800, h: 600, max: false };
    const { fake } = mountAppWindow({ veilScreens: ["pos:0,0"], win }, { commands: HOST });
    await waitFor(() => expect(fake.calls("sync_screens").at(-1)?.args).toEqual({ screens: [], veilScreens: ["pos:0,0"] }));
    await act(async () => {});
    expect(fake.calls("set_desktop_mode").map((c) => c.args)).toEqual([{ on: false, screen: null, win, veil: false }]);
  });

  it("follows the corner menu's Mode bureau and the host's toggle-desktop, and asks for the extra screens", async () => {
    const { fake, net, doc } = mountAppWindow({ extra: ["pos:1920,0", "pos:0,0"] }, { commands: HOST });
    await waitFor(() => expect(fake.calls("list_screens")).toHaveLength(1));
    await act(async () => {});
    await act(() => net.endpoint("host").emit("toggle-desktop", null));
    await waitFor(() => expect(fake.calls("set_desktop_mode").at(-1)?.args.on).toBe(true));
    expect(fake.calls("sync_screens").at(-1)?.args).toEqual({ screens: ["pos:1920,0"], veilScreens: [] });
    // The extra screen got a layout of its own.
    await waitFor(() => expect(doc().desktopMode).toBe(true));
    expect(doc().screenLayout?.["pos:1920,0"]).toBe(doc().layouts.at(-1)?.id);
    await act(() => net.endpoint("host").emit("toggle-desktop", null));
    await waitFor(() => expect(fake.calls("sync_screens").at(-1)?.args).toEqual({ screens: [], veilScreens: [] }));
  });

  it("gives the extra screen a layout of its own after the tray's choice removed every screen's entry, made once for every choice", async () => {
    const layouts = [{ id: "a", name: "A", panels: [] }, { id: "b", name: "B", panels: [] }];
    const { fake, net, doc } = mountAppWindow(
      { desktopMode: true, extra: ["pos:1920,0"], layouts, activeLayout: "a", screenLayout: { "pos:0,0": "a", "pos:1920,0": "b" } },
      { commands: { ...HOST, set_tray_layouts: null } },
    );
    // The screens are known.
    await waitFor(() => expect(fake.calls("set_desktop_mode")).toHaveLength(2));
    await act(async () => {});
    await act(() => net.endpoint("host").emit("layout-selected", "b"));
    await waitFor(() => expect(doc().layouts).toHaveLength(3));
    const added = doc().layouts[2];
    expect(added).toMatchObject({ name: "Écran 2", panels: [] });
    expect(doc().activeLayout).toBe("b");
    expect(doc().screenLayout).toEqual({ "pos:0,0": "b", "pos:1920,0": added.id });
    // Two more choices from the tray: the screen gets back the same layout,
    // and the tray goes on listing it once.
    for (const id of ["a", "b"]) {
      await act(() => net.endpoint("host").emit("layout-selected", id));
      await waitFor(() => expect(doc().screenLayout).toEqual({ "pos:0,0": id, "pos:1920,0": added.id }));
    }
    expect(doc().layouts.map((l) => l.name)).toEqual(["A", "B", "Écran 2"]);
    await waitFor(() =>
      expect(fake.calls("set_tray_layouts").at(-1)?.args.items).toEqual([["a", "A"], ["b", "B"], [added.id, "Écran 2"]]),
    );
  });

  it("lists the screens again when the host says the monitors changed, and asks for the screen windows again", async () => {
    let listed = [PRIMARY, SIDE];
    const { fake, net } = mountAppWindow(
      { desktopMode: true, extra: ["pos:1920,0"], veilScreens: ["*"] },
      { commands: { ...HOST, list_screens: () => listed } },
    );
    await waitFor(() => expect(fake.calls("sync_screens").at(-1)?.args).toEqual({ screens: ["pos:1920,0"], veilScreens: ["pos:0,0", "pos:1920,0"] }));
    listed = [PRIMARY];
    await act(() => net.endpoint("host").emit("screens-changed", null));
    await waitFor(() => expect(fake.calls("sync_screens").at(-1)?.args).toEqual({ screens: ["pos:1920,0"], veilScreens: ["pos:0,0"] }));
    expect(fake.calls("list_screens")).toHaveLength(2);
  });

  it("is never sent by a screen window, which still lists the screens", async () => {
    const { fake } = mountAppWindow({ desktopMode: true }, { query: "?screen=pos%3A1920%2C0", commands: HOST });
    await waitFor(() => expect(fake.calls("list_screens")).toHaveLength(1));
    await act(async () => {});
    expect(fake.calls("set_desktop_mode")).toEqual([]);
    expect(fake.calls("sync_screens")).toEqual([]);
  });

  it("rewrites an old device name once the screens are listed", async () => {
    const { doc } = mountAppWindow(
      { extra: ["\\\\.\\DISPLAY2"] },
      { commands: { ...HOST, list_screens: [{ ...PRIMARY, device: "\\\\.\\DISPLAY1" }, { ...SIDE, device: "\\\\.\\DISPLAY2" }] } },
    );
    await waitFor(() => expect(doc().extra).toEqual(["pos:1920,0"]));
  });
});

describe("geometry recording", () => {
  it.each([
    ["a normal window", { x: 5, y: 6, w: 800, h: 600, max: false }, undefined, true],
    ["exactly 300 wide", { x: 5, y: 6, w: 300, h: 600, max: false }, undefined, false],
    ["exactly 200 high", { x: 5, y: 6, w: 800, h: 200, max: false }, undefined, false],
    ["the stored value again", { x: 5, y: 6, w: 800, h: 600, max: false }, { x: 5, y: 6, w: 800, h: 600, max: false }, false],
    ["no answer", null, undefined, false],
  ])("keeps %s: %s", (_label, found, stored, kept) => {
    expect(geometryToStore(found, stored) !== null).toBe(kept);
  });

  it("asks 700 ms after the last move and stores the answer", async () => {
    const geo = { x: 40, y: 50, w: 900, h: 700, max: true };
    const { fake, net, doc } = mountAppWindow({}, { commands: { ...HOST, window_geometry: geo } });
    const host = net.endpoint("host");
    // The page's own clock: a loaded machine must not stretch the 250 ms margins.
    vi.useFakeTimers();
    const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    await act(() => host.emit("shell-window-geometry", null));
    await wait(geometryDelayMs - 250);
    await act(() => host.emit("shell-window-geometry", null));
    await wait(geometryDelayMs - 250);
    expect(fake.calls("window_geometry")).toEqual([]);
    await wait(300);
    expect(fake.calls("window_geometry")).toHaveLength(1);
    await wait(2000);
    expect(doc().win).toEqual(geo);
  });

  it("never asks in desktop mode", async () => {
    const { fake, net } = mountAppWindow({ desktopMode: true }, { commands: HOST });
    vi.useFakeTimers();
    await act(() => net.endpoint("host").emit("shell-window-geometry", null));
    await act(() => vi.advanceTimersByTimeAsync(geometryDelayMs + 1000));
    expect(fake.calls("window_geometry")).toEqual([]);
  });
});

describe("keys and focus", () => {
  it("Escape clears the search first, then sends the board back in desktop mode", async () => {
    const { fake } = mountAppWindow({ desktopMode: true, welcomed: true }, { commands: HOST });
    const field = screen.getByRole("searchbox", { name: "Rechercher" });
    fireEvent.change(field, { target: { value: "note" } });
    fireEvent.keyDown(window, { key: "Escape" });
    expect((field as HTMLInputElement).value).toBe("");
    expect(fake.calls("desktop_front")).toEqual([]);
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(fake.calls("desktop_front").map((c) => c.args)).toEqual([{ front: false }]));
    fireEvent.blur(window);
    await waitFor(() => expect(fake.calls("desktop_front")).toHaveLength(2));
    expect(fake.ops.filter((o) => o.name === "window.hide")).toEqual([]);
  });

  it("Escape hides the window outside desktop mode when escHides is on, and only then", async () => {
    const { fake } = mountAppWindow({ welcomed: true, settings: { escHides: true } }, { commands: HOST, ops: { "window.hide": null } });
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.blur(window);
    await waitFor(() => expect(fake.ops.filter((o) => o.name === "window.hide")).toHaveLength(1));
    expect(fake.calls("desktop_front")).toEqual([]);
    closeAppWindow();
    const again = mountAppWindow({ welcomed: true, settings: { escHides: false } }, { commands: HOST, ops: { "window.hide": null } });
    fireEvent.keyDown(window, { key: "Escape" });
    await act(async () => {});
    expect(again.fake.ops.filter((o) => o.name === "window.hide")).toEqual([]);
  });

  it("Escape closes what is open first and leaves a text field's typing alone; hides only from the empty search", async () => {
    const { fake } = mountAppWindow({ welcomed: true, settings: { escHides: true } }, { commands: HOST, ops: { "window.hide": null } });
    const hides = () => fake.ops.filter((o) => o.name === "window.hide").length;
    // A menu open: Escape closes it and goes no further.
    fireEvent.click(screen.getByRole("button", { name: /Nouveau/ }));
    expect(screen.getByRole("menu", { name: "Nouveau" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu", { name: "Nouveau" })).toBeNull();
    // A text field of a widget has the focus: the window stays.
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    fireEvent.keyDown(field, { key: "Escape" });
    // An unregistered modal dialog (the tour) is open: the window stays too.
    field.remove();
    const tour = document.createElement("div");
    tour.setAttribute("role", "dialog");
    tour.setAttribute("aria-modal", "true");
    document.body.append(tour);
    fireEvent.keyDown(window, { key: "Escape" });
    tour.remove();
    await act(async () => {});
    expect(hides()).toBe(0);
    // The empty search field has the focus: Escape hides, as with nothing focused.
    screen.getByRole("searchbox", { name: "Rechercher" }).focus();
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(hides()).toBe(1));
  });

  it("Escape on the board closes an open alert first: it hides once none is left, in desktop mode it sends the board back", async () => {
    let alerts = 1;
    const close_alert = () => (alerts > 0 ? (alerts--, true) : false);
    const { fake } = mountAppWindow({ welcomed: true, settings: { escHides: true } }, { commands: { ...HOST, close_alert }, ops: { "window.hide": null } });
    const hides = () => fake.ops.filter((o) => o.name === "window.hide").length;
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(fake.calls("close_alert")).toHaveLength(1));
    await act(async () => {});
    expect([alerts, hides()]).toEqual([0, 0]);
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(hides()).toBe(1));
    closeAppWindow();
    alerts = 1;
    const desk = mountAppWindow({ desktopMode: true, welcomed: true }, { commands: { ...HOST, close_alert } });
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(desk.fake.calls("close_alert")).toHaveLength(1));
    await act(async () => {});
    expect(desk.fake.calls("desktop_front")).toEqual([]);
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(desk.fake.calls("desktop_front").map((c) => c.args)).toEqual([{ front: false }]));
  });

  it("Enter in the search field launches the first tile found", async () => {
    const { fake } = mountAppWindow(
      {
        groups: ["Bureau"],
        tiles: [
          { id: "a", name: "Agenda", target: "C:\\agenda.exe", group: "Bureau" },
          { id: "n", name: "Notes", target: "C:\\notes.exe", group: "Bureau" },
        ],
      },
      { commands: { ...HOST, launch: null } },
    );
    const field = screen.getByRole("searchbox", { name: "Rechercher" });
    fireEvent.change(field, { target: { value: "not" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(fake.calls("launch").map((c) => c.args.target)).toEqual(["C:\\notes.exe"]));
    fireEvent.change(field, { target: { value: "zzz" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await act(async () => {});
    expect(fake.calls("launch")).toHaveLength(1);
  });
});
