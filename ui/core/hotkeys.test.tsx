import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useHotkeys } from "./hotkeys";
import { readPage } from "./page";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";
import type { DataDocument } from "./types";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

function mount(doc: Partial<DataDocument>, search = "", commands: Record<string, unknown> = {}) {
  const fake = installFakeShell({ commands: { set_hotkey: null, set_desktop_hotkey: null, ...commands } });
  const page = readPage(search);
  const hook = renderHook(() => {
    const [data, setData] = useState(doc as DataDocument);
    return { data, ...useHotkeys({ page, data, setData }) };
  });
  return { fake, hook };
}

describe("registration at start", () => {
  it.each([
    { doc: {}, hotkey: [], desk: [] },
    { doc: { hotkey: "Ctrl+Shift+Space" }, hotkey: [], desk: [] },
    { doc: { hotkey: "Alt+F5", deskHotkey: "" }, hotkey: ["Alt+F5"], desk: [""] },
    { doc: { deskHotkey: "Ctrl+Alt+X" }, hotkey: [], desk: ["Ctrl+Alt+X"] },
  ])("main window with $doc", async ({ doc, hotkey, desk }) => {
    const { fake, hook } = mount(doc);
    await act(async () => {});
    hook.rerender();
    expect(fake.calls("set_hotkey").map((c) => c.args.combo)).toEqual(hotkey);
    expect(fake.calls("set_desktop_hotkey").map((c) => c.args.combo)).toEqual(desk);
  });

  it("secondary windows register nothing", async () => {
    const { fake } = mount({ hotkey: "Alt+F5", deskHotkey: "" }, "?screen=1");
    await act(async () => {});
    expect(fake.invokes).toEqual([]);
  });

  it("a refused stored combination keeps the document as it is and warns on the console", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const refusal = "Raccourci invalide : un raccourci global demande Ctrl, Alt ou la touche Windows (seules F1 à F24 vont sans) : « Return »";
    const { hook } = mount({ hotkey: "Return", deskHotkey: "Ctrl+Alt+X" }, "", {
      set_hotkey: () => {
        throw refusal;
      },
    });
    await act(async () => {});
    expect(hook.result.current.data.hotkey).toBe("Return");
    expect(warn).toHaveBeenCalledTimes(1);
    expect(String(warn.mock.calls[0][0])).toContain("« Return »");
    expect(String(warn.mock.calls[0][0])).toContain(refusal);
    warn.mockRestore();
  });
});

describe("the setters", () => {
  it("store the combination only once the host accepted it", async () => {
    let refuse = false;
    const { hook } = mount({}, "", {
      set_desktop_hotkey: () => {
        if (refuse) throw "Ce raccourci sert déjà à afficher / masquer Ombrelune.";
        return null;
      },
    });
    await act(() => hook.result.current.onHotkey("Ctrl+Alt+K"));
    await act(() => hook.result.current.onDeskHotkey(""));
    expect(hook.result.current.data).toMatchObject({ hotkey: "Ctrl+Alt+K", deskHotkey: "" });

    refuse = true;
    await expect(hook.result.current.onDeskHotkey("Ctrl+Alt+K")).rejects.toBe(
      "Ce raccourci sert déjà à afficher / masquer Ombrelune.",
    );
    await waitFor(() => expect(hook.result.current.data.deskHotkey).toBe(""));
  });
});
