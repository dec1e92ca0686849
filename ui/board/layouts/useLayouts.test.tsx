import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { useCallback, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { normalizeData } from "../../core/data";
import { defaultSettings, storedSettings } from "../../core/settings";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import type { DataDocument, DataUpdate, Layout } from "../../core/types";
import { useLayouts } from "./useLayouts";

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.restoreAllMocks();
});

const layout = (id: string, fields: Partial<Layout> = {}): Layout => ({ id, name: id.toUpperCase(), panels: [], ...fields });

/** The hook over a document held in state, as the root holds it. */
function mount(fields: Record<string, unknown>) {
  const fake = installFakeShell({ commands: { set_tray_layouts: null } });
  const startOrganising = vi.fn();
  const hook = renderHook(() => {
    const [data, setDoc] = useState<DataDocument>(() => normalizeData(fields));
    const setData = useCallback((u: DataUpdate) => setDoc((d) => (typeof u === "function" ? u(d) : u)), []);
    const patchSettings = useCallback(
      (patch: Record<string, unknown>) =>
        setData((d) => ({ ...d, settings: { ...defaultSettings, ...storedSettings(d.settings), ...patch } })),
      [setData],
    );
    const api = useLayouts({ data, setData, patchSettings, screenKey: "", isMain: true, startOrganising, render: (n) => "data:image/jpeg;base64," + btoa(n) });
    return { data, setData, api };
  });
  return { fake, hook, now: () => hook.result.current, startOrganising };
}

describe("the tray's layout items", () => {
  it("are sent once per change of the pairs or of the shown layout, not for other edits", async () => {
    const { fake, now } = mount({ layouts: [layout("a"), layout("b")], activeLayout: "a" });
    const sent = () => fake.calls("set_tray_layouts").map((c) => c.args);
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect(sent()[0]).toEqual({ items: [["a", "A"], ["b", "B"]], active: "a" });

    act(() => now().setData((d) => ({ ...d, tiles: [{ id: "t", name: "Tuile", target: "x", group: "Bureau" } as never], layouts: d.layouts.map((l) => ({ ...l, panels: [] })) })));
    act(() => now().api.chooseLayout("b"));
    act(() => now().setData((d) => ({ ...d, layouts: d.layouts.map((l) => (l.id === "a" ? { ...l, name: "Travail" } : l)) })));
    await waitFor(() => expect(sent()).toHaveLength(3));
    expect(sent()[1]).toEqual({ items: [["a", "A"], ["b", "B"]], active: "b" });
    expect(sent()[2]).toEqual({ items: [["a", "Travail"], ["b", "B"]], active: "b" });
  });

  it("shows the layout chosen in the tray with the board on, without its look", async () => {
    const { fake, now } = mount({
      layouts: [layout("a"), layout("b", { look: { s: { palette: "ocean" } } })],
      activeLayout: "a",
      settings: { palette: "nuit" },
    });
    await waitFor(() => expect(fake.activeListeners("layout-selected")).toBe(1));
    act(() => fake.deliver("layout-selected", "b"));
    expect(now().data.activeLayout).toBe("b");
    expect(now().data.boardOn).toBe(true);
    expect((now().data.settings as Record<string, unknown>).palette).toBe("nuit");
  });
});

describe("choosing a layout", () => {
  it("brings its linked look back, each update starting from the latest document", () => {
    const { now } = mount({ layouts: [layout("a"), layout("b")], activeLayout: "a", settings: { palette: "ocean" } });
    act(() => now().api.toggleLayoutLook());
    act(() => now().setData((d) => ({ ...d, settings: { ...storedSettings(d.settings), palette: "sable" } })));
    act(() => {
      // An edit made in the same turn as the choice is not lost.
      now().setData((d) => ({ ...d, notes: "gardée" }));
      now().api.chooseLayout("a");
    });
    expect((now().data.settings as Record<string, unknown>).palette).toBe("ocean");
    expect(now().data.notes).toBe("gardée");
    expect(now().data.activeLayout).toBe("a");
  });
});

describe("the prompts and boxes", () => {
  it("does nothing for a cancelled name and keeps the menu open", async () => {
    window.prompt = vi.fn(() => "   ");
    const { now, startOrganising } = mount({ layouts: [layout("a")], activeLayout: "a" });
    act(() => now().api.setMenuOpen(true));
    await act(() => now().api.addLayout(false));
    expect(now().data.layouts).toHaveLength(1);
    expect(now().api.menuOpen).toBe(true);
    expect(startOrganising).not.toHaveBeenCalled();
  });

  it("adds a named empty layout in organising mode", async () => {
    window.prompt = vi.fn(() => "  Soir ");
    const { now, startOrganising } = mount({ layouts: [layout("a")], activeLayout: "a" });
    await act(() => now().api.addLayout(false));
    expect(now().data.layouts.map((l) => l.name)).toEqual(["A", "Soir"]);
    expect(now().data.activeLayout).toBe(now().data.layouts[1].id);
    expect(startOrganising).toHaveBeenCalledOnce();
  });

  it.each([
    [false, ["a", "b"]],
    [true, ["b"]],
  ])("deletes only after OK (answer %s)", async (ok, left) => {
    const confirm = vi.fn(() => ok);
    window.confirm = confirm;
    const { now } = mount({ layouts: [layout("a"), layout("b")], activeLayout: "a" });
    await act(() => now().api.deleteLayout());
    expect(confirm).toHaveBeenCalledWith("Supprimer la disposition « A » ?");
    expect(now().data.layouts.map((l) => l.id)).toEqual(left);
  });
});
