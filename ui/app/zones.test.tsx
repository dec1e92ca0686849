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
