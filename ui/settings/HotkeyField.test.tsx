import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HotkeyField } from "./HotkeyField";
import { hotkeyPress } from "./hotkeyKey";

afterEach(cleanup);

const mods = { ctrlKey: false, altKey: false, shiftKey: false };

describe("hotkeyPress", () => {
  it.each([
    { name: "Escape", e: { key: "Escape", code: "Escape", ctrlKey: true }, out: { kind: "escape" } },
    { name: "a modifier alone", e: { key: "Control", code: "ControlLeft", ctrlKey: true }, out: { kind: "modifier" } },
    { name: "a key alone", e: { key: "k", code: "KeyK" }, out: { kind: "no-modifier" } },
    { name: "modifiers in order", e: { key: "K", code: "KeyK", ctrlKey: true, altKey: true, shiftKey: true }, out: "Ctrl+Alt+Shift+K" },
    { name: "Shift+1 keeps the digit", e: { key: "!", code: "Digit1", altKey: true, shiftKey: true }, out: "Alt+Shift+1" },
    { name: "a named key", e: { key: " ", code: "Space", ctrlKey: true, shiftKey: true }, out: "Ctrl+Shift+Space" },
    { name: "a function key", e: { key: "F5", code: "F5", altKey: true }, out: "Alt+F5" },
    { name: "an arrow", e: { key: "ArrowUp", code: "ArrowUp", ctrlKey: true }, out: "Ctrl+ArrowUp" },
    { name: "QWERTY punctuation", e: { key: ",", code: "Comma", ctrlKey: true }, out: "Ctrl+Comma" },
    // A French keyboard: the key labelled A sits where QWERTY has Q.
    { name: "AZERTY letter A", e: { key: "a", code: "KeyQ", ctrlKey: true, altKey: true }, out: "Ctrl+Alt+A" },
    { name: "AZERTY letter Q", e: { key: "q", code: "KeyA", ctrlKey: true, altKey: true }, out: "Ctrl+Alt+Q" },
    { name: "AZERTY comma on a letter key", e: { key: ",", code: "KeyM", ctrlKey: true }, out: "Ctrl+Comma" },
    { name: "AZERTY digit row with Shift", e: { key: "1", code: "Digit1", ctrlKey: true, shiftKey: true }, out: "Ctrl+Shift+1" },
    { name: "AZERTY digit row without Shift", e: { key: "&", code: "Digit1", ctrlKey: true }, out: "Ctrl+1" },
  ])("$name", ({ e, out }) => {
    const press = hotkeyPress({ ...mods, ...e });
    expect(press).toEqual(typeof out === "string" ? { kind: "combo", combo: out } : out);
  });
});

describe("HotkeyField", () => {
  const press = (init: KeyboardEventInit) => act(async () => fireEvent.keyDown(window, init));

  it("records, keeps recording until a modifier is held, and shows the host's refusal", async () => {
    const onHotkey = vi.fn().mockRejectedValueOnce("Raccourci déjà utilisé").mockResolvedValueOnce(undefined);
    render(<HotkeyField label="Afficher / masquer Ombrelune" hotkey="Ctrl+Shift+Space" onHotkey={onHotkey} />);
    expect(screen.getByText("Maj")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Modifier" }));
    expect(screen.getByText("Appuie sur la combinaison…")).toBeTruthy();
    await press({ key: "k", code: "KeyK" });
    expect(screen.getByText("Ajoute Ctrl, Alt ou Maj.")).toBeTruthy();
    await press({ key: "Shift", code: "ShiftLeft", shiftKey: true });
    await press({ key: "K", code: "KeyK", ctrlKey: true, shiftKey: true });
    expect(onHotkey).toHaveBeenCalledWith("Ctrl+Shift+K");
    expect(screen.getByText("Raccourci déjà utilisé")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Modifier" }));
    await press({ key: "Escape", code: "Escape" });
    expect(screen.getByRole("button", { name: "Modifier" })).toBeTruthy();
    expect(onHotkey).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("button", { name: "Retirer" })).toBeNull();
  });

  it("offers Retirer only when clearable and set, and removes with the empty combination", async () => {
    const onHotkey = vi.fn().mockResolvedValue(undefined);
    const { rerender } = render(<HotkeyField label="Mode bureau" hotkey="Ctrl+Alt+D" onHotkey={onHotkey} clearable />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Retirer" })));
    expect(onHotkey).toHaveBeenCalledWith("");
    rerender(<HotkeyField label="Mode bureau" hotkey="" onHotkey={onHotkey} clearable />);
    expect(screen.getByText("Aucun")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Retirer" })).toBeNull();
  });
});
