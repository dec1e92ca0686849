import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { ClipboardWidget, clipboardPollMs, CUT_TEXT } from "./ClipboardWidget";
import { clipLine, quickActions, shownActions } from "./quickActions";
import { QuickActionsWidget } from "./QuickActionsWidget";

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () => act(async () => {});
const entry = (text: string, cut = false) => ({ text, cut });

describe("clipboard widget", () => {
  it("shows the entries on one line, copies one back and clears", async () => {
    vi.useFakeTimers();
    let list: unknown = [entry("  a\n\tb  c "), entry("x".repeat(200))];
    const fake = installFakeShell({
      commands: { clipboard_history: () => list, clipboard_set: null, clipboard_clear: null },
    });
    const view = render(<ClipboardWidget />);
    await flush();
    expect(view.container.querySelector(".clip-head .s-hint")?.textContent).toBe("2 copie(s) récente(s)");
    const items = [...view.container.querySelectorAll(".clip-item")];
    expect(items.map((b) => b.textContent)).toEqual([" a b c ", "x".repeat(160)]);

    fireEvent.click(items[0]);
    await flush();
    expect(fake.calls("clipboard_set").map((c) => c.args)).toEqual([{ text: "  a\n\tb  c " }]);
    expect(items[0].querySelector(".clip-copied")?.textContent).toBe("Copié");
    await act(async () => void vi.advanceTimersByTime(1200));
    expect(view.container.querySelector(".clip-copied")).toBeNull();

    fireEvent.click(view.container.querySelector(".clip-clear")!);
    expect(fake.calls("clipboard_clear")).toHaveLength(1);
    expect(view.container.querySelector(".clip-head .s-hint")?.textContent).toBe("Rien de copié pour l'instant : copie un texte.");
    expect(view.container.querySelector(".clip-clear")).toBeNull();

    // A failed poll counts as an empty list; polls follow every 1.5 s.
    list = [entry("nouveau")];
    await act(async () => void vi.advanceTimersByTime(clipboardPollMs));
    expect(view.container.querySelectorAll(".clip-item")).toHaveLength(1);
    fake.shell.invoke = async () => Promise.reject("panne");
    await act(async () => void vi.advanceTimersByTime(clipboardPollMs));
    expect(view.container.querySelectorAll(".clip-item")).toHaveLength(0);
  });

  it("keeps the elements of the entries already drawn when a poll brings the same list or a new copy on top", async () => {
    vi.useFakeTimers();
    let list = [entry("deux"), entry("un")];
    installFakeShell({ commands: { clipboard_history: () => list } });
    const view = render(<ClipboardWidget />);
    await flush();
    const before = [...view.container.querySelectorAll(".clip-item")];
    await act(async () => void vi.advanceTimersByTime(clipboardPollMs));
    expect([...view.container.querySelectorAll(".clip-item")]).toEqual(before);
    list = [entry("trois"), entry("deux"), entry("un")];
    await act(async () => void vi.advanceTimersByTime(clipboardPollMs));
    const after = [...view.container.querySelectorAll(".clip-item")];
    expect(after.map((b) => b.textContent)).toEqual(["trois", "deux", "un"]);
    expect(after[1]).toBe(before[0]);
    expect(after[2]).toBe(before[1]);
  });

  it("says which entries were cut at the entry's bound, and leaves out what is no entry", async () => {
    installFakeShell({
      commands: { clipboard_history: () => [entry("y".repeat(2000), true), "ancien texte", { text: 3 }, entry("court")] },
    });
    const view = render(<ClipboardWidget />);
    await flush();
    const items = [...view.container.querySelectorAll(".clip-item")];
    expect(items.map((b) => [b.querySelector(".clip-cut")?.textContent ?? null, b.getAttribute("title")])).toEqual([
      ["coupé", `Cliquer pour recopier (${CUT_TEXT})`],
      [null, "Cliquer pour recopier"],
    ]);
  });

  it.each<[string, string]>([
    ["a\r\nb", "a b"],
    ["   ", " "],
    ["😀".repeat(170), "😀".repeat(160)],
  ])("clipLine(%j)", (text, line) => expect(clipLine(text)).toBe(line));
});

describe("quick actions", () => {
  it.each<[string, unknown, string[]]>([
    ["absent: all eight", undefined, quickActions.map((a) => a.label)],
    ["table order whatever qa's order", ["settings", "lock"], ["Verrouiller", "Paramètres Windows"]],
    ["unknown ids are left out", ["LOCK", "mute"], ["Couper le son"]],
  ])("%s", (_what, shown, labels) => {
    expect(shownActions(shown).map((a) => a.label)).toEqual(labels);
    installFakeShell();
    const view = render(<QuickActionsWidget shown={shown} />);
    expect([...view.container.querySelectorAll(".qa-btn")].map((b) => b.getAttribute("title"))).toEqual(labels);
  });

  it("shows the hint with no button", () => {
    installFakeShell();
    const view = render(<QuickActionsWidget shown={[]} />);
    expect(view.container.querySelector(".qa-btn")).toBeNull();
    expect(view.container.textContent).toBe("Aucune action choisie : « Modifier le compartiment ».");
  });

  it("asks before emptying the bin: Cancel starts nothing, OK starts it; errors show until the next success", async () => {
    let fail = true;
    const fake = installFakeShell({
      commands: {
        quick_action: ({ action }: Record<string, unknown>) => {
          if (action === "lock" && fail) throw "Permission denied (os error 13)";
          return null;
        },
      },
    });
    const confirm = vi.fn((_question?: string) => true);
    window.confirm = confirm;
    const view = render(<QuickActionsWidget />);
    const button = (label: string) => view.container.querySelector(`.qa-btn[title="${label}"]`)!;

    fireEvent.click(button("Verrouiller"));
    await flush();
    expect(view.container.querySelector(".s-error")?.textContent).toBe("Permission denied (os error 13)");
    // Above the buttons, where a compartment too small for all of them still shows it.
    expect(view.container.querySelector(".widget.qa")?.firstElementChild?.className).toBe("s-hint s-error");

    confirm.mockReturnValueOnce(false);
    fireEvent.click(button("Vider la corbeille"));
    await flush();
    expect(confirm).toHaveBeenLastCalledWith("Vider définitivement la corbeille ?");
    expect(fake.calls("quick_action").map((c) => c.args.action)).toEqual(["lock"]);
    expect(view.container.querySelector(".s-error")).not.toBeNull();

    confirm.mockReturnValueOnce(true);
    fireEvent.click(button("Vider la corbeille"));
    await flush();
    expect(fake.calls("quick_action").map((c) => c.args.action)).toEqual(["lock", "recycle"]);
    expect(view.container.querySelector(".s-error")).toBeNull();

    // An action without a confirmation asks nothing.
    fail = false;
    confirm.mockClear();
    fireEvent.click(button("Paramètres Windows"));
    await flush();
    expect(confirm).not.toHaveBeenCalled();
    expect(fake.calls("quick_action").at(-1)?.args).toEqual({ action: "settings" });
  });
});
