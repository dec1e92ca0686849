import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { defaultSettings } from "../../core/settings";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import { BackgroundPage } from "./BackgroundPage";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

describe("the background page's desktop wallpaper", () => {
  it.each([
    // A desktop that names no wallpaper: said as such, not as a missing folder.
    ["Fond d'écran Windows introuvable", "Fond d'écran Windows indisponible : ce bureau n'a pas de fond d'écran défini."],
    ["No such file or directory (os error 2)", "Fond d'écran Windows indisponible : No such file or directory (os error 2)"],
  ])("tells a failure (%s) right under the buttons", async (answer, text) => {
    installFakeShell({ commands: { windows_wallpaper: () => Promise.reject(answer) } });
    render(<BackgroundPage s={{ ...defaultSettings, background: "image" }} onChange={() => {}} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Fond d'écran Windows" }));
      await new Promise((r) => setTimeout(r, 0));
    });
    const notice = screen.getByText(text);
    expect(notice.previousElementSibling).toBe(screen.getByRole("button", { name: "Fond d'écran Windows" }).closest(".s-row"));
  });
});
