// The settings window over a host whose session refuses the desktop-mode
// hotkey: the keyboard page shows the refusal with the host's reason, and
// every page naming a shortcut names the one in force, before and after a
// change.
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { closeAppWindow, mountAppWindow } from "./testing/appWindow";

beforeEach(() => localStorage.setItem("nusk-tour-done", "1"));
afterEach(() => {
  closeAppWindow();
  localStorage.clear();
});

const REASON = "un autre programme de la session la tient déjà (souvent le gestionnaire de fenêtres, pour un raccourci à lui)";
const text = () => document.querySelector(".s-content")?.textContent ?? "";
const tab = (name: string) => fireEvent.click(screen.getByRole("button", { name: new RegExp(`^\\s*${name}`) }));

describe("a desktop-mode hotkey the session refuses", () => {
  it("is shown as refused, and the pages and the help name the shortcut in force", async () => {
    let desk: { combo: string | null; refused: { combo: string; reason: string } | null } = {
      combo: null,
      refused: { combo: "Ctrl+Alt+D", reason: REASON },
    };
    const { fake } = mountAppWindow(
      {},
      {
        query: "?view=settings&tab=raccourcis",
        commands: {
          list_screens: [],
          hotkeys_in_force: () => ({ hotkey: { combo: "Ctrl+Maj+Espace", refused: null }, deskHotkey: desk }),
          set_desktop_hotkey: ({ combo }: Record<string, unknown>) => {
            desk = { combo: String(combo), refused: null };
            return null;
          },
        },
      },
    );
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe(`Refusé par ta session : Ctrl+Alt+D : ${REASON}. Choisis-en un autre avec « Modifier ».`));
    // Nothing in force: the field says none, and the zones page and the help say why.
    expect(text()).toContain("Entrer / sortir du mode bureau");
    tab("Mode bureau et zones");
    expect(text()).toContain(`Raccourci : aucun, ta session refuse Ctrl+Alt+D : ${REASON} (page « Clavier et fenêtre »).`);
    tab("Mode d.emploi");
    tab("Dépannage");
    expect(text()).toContain("Appuie sur Ctrl+Maj+Espace, ou clique sur l'icône de Ombrelune dans la zone de notification. En mode bureau, « Mode bureau : activer / quitter » du menu de cette icône permet d'en sortir.");

    // Another combination, which the session gives.
    tab("Clavier et fenêtre");
    fireEvent.click(screen.getAllByRole("button", { name: "Modifier" })[1]);
    await act(async () => {
      fireEvent.keyDown(window, { key: "k", code: "KeyK", ctrlKey: true, altKey: true });
    });
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());
    expect(fake.calls("set_desktop_hotkey").map((c) => c.args.combo)).toEqual(["Ctrl+Alt+K"]);
    expect(fake.calls("hotkeys_in_force").length).toBeGreaterThan(1);
    tab("Mode bureau et zones");
    expect(text()).toContain("Raccourci : Ctrl+Alt+K.");
    tab("Mode d.emploi");
    tab("Raccourcis et gestes");
    const rows = [...document.querySelectorAll(".s-content tr")].map((r) => r.textContent);
    expect(rows).toContain("Ctrl+Alt+KEntrer / sortir du mode bureau (réglable)");
    expect(text()).not.toContain("Ctrl+Alt+D");
  });
});
