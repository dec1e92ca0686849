import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Layout } from "../core/types";
import { closeAppWindow, mountAppWindow } from "./testing/appWindow";

beforeEach(() => {
  window.alert = vi.fn();
  window.confirm = vi.fn(() => false);
});
afterEach(closeAppWindow);

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

const layouts = [
  { id: "L", name: "Principale", panels: [] },
  { id: "S", name: "Second", panels: [] },
];

describe("zones in the composed window", () => {
  it("measures, moves and tints nothing while the window is hidden, and starts when it is shown", async () => {
    let state: DocumentVisibilityState = "hidden";
    const visibility = vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
    try {
      const screenInfo = { key: "pos:0,0", device: "", name: "Écran 1", width: window.innerWidth, height: window.innerHeight, x: 0, y: 0, scale: 1, primary: true };
      const zpx = { x: 40, y: 60, w: 300, h: 200, hh: 44 };
      const zone = { id: "z", title: "Zone", kind: "zone", x: 1, y: 1, w: 6, h: 5, zmem: ["a"], ztint: 18, zpx };
      const { fake, doc } = mountAppWindow(
        { welcomed: true, boardOn: true, desktopMode: true, veilScreens: ["*"], zonesAuto: true, layouts: [{ id: "L", name: "Principale", panels: [zone] }], activeLayout: "L" },
        {
          ops: { "window.inner_position": { x: 0, y: 0 } },
          commands: {
            list_screens: [screenInfo],
            set_desktop_mode: null,
            sync_screens: null,
            set_input_region: null,
            set_tray_layouts: null,
            sync_zone_tints: null,
            desktop_icons: { icons: [{ name: "a", x: 0, y: 0 }], cell_w: 75, cell_h: 100, auto_arrange: false, snap_grid: false },
          },
        },
      );
      await waitFor(() => expect(fake.calls("list_screens")).toHaveLength(1));
      await act(() => new Promise<void>((resolve) => setTimeout(resolve, 600)));
      expect(doc().layouts).toEqual([{ id: "L", name: "Principale", panels: [zone] }]);
      expect(fake.calls("desktop_icons")).toEqual([]);
      expect(fake.calls("sync_zone_tints").every((c) => (c.args.specs as unknown[]).length === 0)).toBe(true);

      state = "visible";
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
      await waitFor(() => expect(doc().layouts[0].panels[0].zpx).not.toEqual(zpx));
      await waitFor(() => expect((fake.calls("sync_zone_tints").at(-1)?.args.specs as unknown[]).length).toBe(1));
    } finally {
      visibility.mockRestore();
    }
  });

  it("creates a zone asked for a screen without a window in that screen's layout", async () => {
    const { net, doc } = mountAppWindow({ welcomed: true, boardOn: true, screen: "A", layouts, activeLayout: "L", screenLayout: { B: "S" } });
    await settle();
    await act(() => net.endpoint("settings").emit("new-zone", { name: "Photos", types: ["img"], screen: "B" }));
    await waitFor(() => expect((doc().layouts as Layout[])[1].panels).toHaveLength(1));
    const [main, second] = doc().layouts as Layout[];
    expect(main.panels).toEqual([]);
    expect(second.panels).toMatchObject([{ kind: "zone", title: "Photos", zrule: { types: ["img"], sort: "name", flow: "cols" } }]);
  });

  it("leaves a request for another screen's window to that window", async () => {
    const { net, doc } = mountAppWindow({
      welcomed: true,
      screen: "A",
      layouts,
      activeLayout: "L",
      desktopMode: true,
      extra: ["B"],
      screenLayout: { A: "L", B: "S" },
    });
    await settle();
    await act(() => net.endpoint("settings").emit("new-zone", { name: "Photos", types: [], screen: "B" }));
    await settle();
    expect((doc().layouts as Layout[]).every((l) => l.panels.length === 0)).toBe(true);
  });

  it("shows the rule editor for a new zone in the compartment editor and stores its rule", async () => {
    const { doc } = mountAppWindow({ welcomed: true, boardOn: true, iconVer: 2, layouts, activeLayout: "L" });
    fireEvent.click(within(screen.getByRole("navigation", { name: "Compartiments" })).getByTitle("Nouveau compartiment"));
    fireEvent.click(within(screen.getByRole("dialog", { name: "Nouveau compartiment" })).getByText("Zone du bureau"));
    const form = within(screen.getByRole("dialog", { name: "Nouveau compartiment" }));
    fireEvent.click(form.getByRole("button", { name: "Images" }));
    fireEvent.click(form.getByText("Ajouter"));
    await waitFor(() => expect((doc().layouts as Layout[])[0].panels).toHaveLength(1));
    expect((doc().layouts as Layout[])[0].panels).toMatchObject([{ kind: "zone", zrule: { types: ["img"], sort: "name", flow: "cols" } }]);
  });
});
