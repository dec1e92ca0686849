import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { closeAppWindow, mountAppWindow } from "../app/testing/appWindow";
import { HelpViewer, helpTopics } from ".";

beforeEach(() => localStorage.clear());
afterEach(closeAppWindow);

/** The settings window on a page; the tour already seen unless asked. */
function openSettings({ tab = "aide", tourSeen = true }: { tab?: string; tourSeen?: boolean } = {}) {
  if (tourSeen) localStorage.setItem("nusk-tour-done", "1");
  return mountAppWindow({}, { query: `?view=settings&tab=${tab}`, commands: { list_screens: [], identify_screens: null } });
}

const content = () => document.querySelector(".s-content") as HTMLElement;
const cards = () => [...document.querySelectorAll(".h-card b")].map((b) => b.textContent);
const nextTopics = () => within(screen.getByRole("navigation", { name: "Autres sujets" })).getAllByRole("button").map((b) => b.textContent?.trim());

describe("the search over the settings and the help topics", () => {
  it("a hit opens its page or its topic", () => {
    openSettings({ tab: "theme" });
    const search = screen.getByRole("searchbox", { name: "Rechercher un réglage ou une page d'aide" });
    fireEvent.change(search, { target: { value: "licence" } });
    fireEvent.click(screen.getByRole("button", { name: /^Version, licence et mises à jour/ }));
    expect(screen.getByRole("heading", { level: 3 }).textContent?.trim()).toBe("À propos et mises à jour");
    fireEvent.change(search, { target: { value: "google ics" } });
    fireEvent.click(screen.getByRole("button", { name: /^Brancher Google Agenda/ }));
    expect(screen.getByRole("heading", { level: 4 }).textContent?.trim()).toBe("Brancher Google Agenda");
  });
});

describe("the help page", () => {
  it("a page's help button opens its topic; « Tout le mode d'emploi » shows the nine cards", () => {
    openSettings({ tab: "tuiles" });
    const button = screen.getByRole("button", { name: "Aide : ouvrir le mode d'emploi" });
    expect(button.getAttribute("title")).toBe("Aide : voir le mode d'emploi");
    fireEvent.click(button);
    expect(screen.getByRole("heading", { level: 3 }).textContent?.trim()).toBe("Mode d'emploi");
    const article = content().querySelector(".h-article") as HTMLElement;
    expect(within(article).getByRole("heading", { level: 4 }).textContent?.trim()).toBe("Tuile ou compartiment ?");
    expect([...article.querySelectorAll(".h-table tr")].map((r) => r.firstElementChild?.textContent)).toEqual(["", "C'est", "Contient", "On peut"]);

    fireEvent.click(screen.getByRole("button", { name: "Tout le mode d'emploi" }));
    expect(cards()).toEqual(helpTopics.map((t) => t.title));
    expect(content().querySelector(".h-home")?.textContent).toContain("Choisis un sujet.");
  });

  it.each([
    ["Dépannage", ["Premiers pas", "Tuile ou compartiment ?", "Organiser sa page"]],
    ["Premiers pas", ["Tuile ou compartiment ?", "Organiser sa page", "Plusieurs écrans"]],
    ["Plusieurs écrans", ["Premiers pas", "Tuile ou compartiment ?", "Organiser sa page"]],
  ])("« Autres sujets » on %s", (title, expected) => {
    openSettings();
    fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${title}`) }));
    expect(nextTopics()).toEqual(expected);
    // Opening one of them changes only the topic.
    fireEvent.click(within(screen.getByRole("navigation", { name: "Autres sujets" })).getAllByRole("button")[0]);
    expect(screen.getByRole("heading", { level: 4 }).textContent?.trim()).toBe(expected[0]);
    expect(screen.getByRole("heading", { level: 3 }).textContent?.trim()).toBe("Mode d'emploi");
  });

  it("shows the troubleshooting answers word for word, and a topic id that names none shows the cards", () => {
    openSettings();
    fireEvent.click(screen.getByRole("button", { name: /^Dépannage/ }));
    const faq = [...document.querySelectorAll(".h-faq details")];
    expect(faq).toHaveLength(9);
    expect(faq[1].querySelector("summary")?.textContent).toBe("Ombrelune a disparu de l'écran");
    expect(faq[1].querySelector("p")?.textContent).toBe(
      "Appuie sur Ctrl+Maj+Espace, ou clique sur l'icône de Ombrelune dans la zone de notification. En mode bureau, Ctrl+Alt+D permet d'en sortir.",
    );
    closeAppWindow();
    render(<HelpViewer topic="xyz" setTopic={() => {}} actions={{ go() {}, identify() {}, testRemind() {}, tour() {}, newZone() {}, keys: { hotkey: "", deskHotkey: "" } }} />);
    expect(cards()).toEqual(helpTopics.map((t) => t.title));
  });

  it("« Créer une zone « Photos » » asks for the zone and stays on the help page", async () => {
    const { net } = openSettings();
    fireEvent.click(screen.getByRole("button", { name: /^Zones du bureau/ }));
    fireEvent.click(screen.getByRole("button", { name: "Créer une zone « Photos »" }));
    await waitFor(() => expect(net.sent("new-zone").map((m) => m.payload)).toEqual([{ name: "Photos", types: ["img", "raw"] }]));
    expect(screen.getByRole("heading", { level: 4 }).textContent?.trim()).toBe("Zones du bureau");

    // The other actions of the topics: a page, the identification, the tour.
    fireEvent.click(screen.getByRole("button", { name: "Ouvrir « Mode bureau et zones »" }));
    expect(screen.getByRole("heading", { level: 3 }).textContent?.trim()).toBe("Mode bureau et zones");
  });

  it("« Identifier mes écrans » and « Rejouer la visite guidée » do what they say", async () => {
    const { fake } = openSettings();
    fireEvent.click(screen.getByRole("button", { name: /^Plusieurs écrans/ }));
    fireEvent.click(screen.getByRole("button", { name: "Identifier mes écrans" }));
    await waitFor(() => expect(fake.calls("identify_screens")).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Tout le mode d'emploi" }));
    fireEvent.click(screen.getByRole("button", { name: /^Premiers pas/ }));
    expect(screen.queryByRole("dialog", { name: "Visite guidée" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Rejouer la visite guidée" }));
    expect(screen.getByRole("dialog", { name: "Visite guidée" })).toBeTruthy();
  });
});

describe("the guided tour", () => {
  const tour = () => screen.getByRole("dialog", { name: "Visite guidée" });
  const buttons = () => within(tour()).getAllByRole("button").map((b) => b.textContent);
  const title = () => tour().querySelector("h3")?.textContent;
  const dot = () => [...tour().querySelectorAll(".tour-dots span")].findIndex((s) => s.className === "on");

  it("walks the four steps with the focus on « Suivant », and « Fermer » ends it for good", () => {
    openSettings({ tourSeen: false });
    expect(title()).toBe("Bienvenue dans Ombrelune");
    expect(buttons()).toEqual(["Passer la visite", "Suivant"]);
    expect(document.activeElement?.textContent).toBe("Suivant");
    const next = () => fireEvent.click(within(tour()).getByRole("button", { name: "Suivant" }));
    next();
    expect([title(), dot()]).toEqual(["Tuiles et compartiments", 1]);
    expect(buttons()).toEqual(["Passer la visite", "Précédent", "Suivant"]);
    expect(document.activeElement?.textContent).toBe("Suivant");
    fireEvent.click(within(tour()).getByRole("button", { name: "Précédent" }));
    expect(title()).toBe("Bienvenue dans Ombrelune");
    next();
    next();
    next();
    expect([title(), dot()]).toEqual(["Tu n'es jamais perdu", 3]);
    // « Fermer » in the place of « Suivant », « Précédent » where it was.
    expect(buttons()).toEqual(["Précédent", "Fermer"]);
    expect(tour().querySelector(".tour-gap + button + button.on")?.textContent).toBe("Fermer");
    expect(document.activeElement?.textContent).toBe("Fermer");
    expect(localStorage.getItem("nusk-tour-done")).toBeNull();
    fireEvent.click(within(tour()).getByRole("button", { name: "Fermer" }));
    expect(screen.queryByRole("dialog", { name: "Visite guidée" })).toBeNull();
    expect(localStorage.getItem("nusk-tour-done")).toBe("1");
  });

  it("a click beside the card closes it, one on the card does not; it starts at step 1 when replayed", () => {
    const { view } = openSettings({ tourSeen: false });
    fireEvent.click(within(tour()).getByRole("button", { name: "Suivant" }));
    fireEvent.click(tour().querySelector(".tour-card") as HTMLElement);
    expect(title()).toBe("Tuiles et compartiments");
    fireEvent.click(tour());
    expect(screen.queryByRole("dialog", { name: "Visite guidée" })).toBeNull();
    expect(localStorage.getItem("nusk-tour-done")).toBe("1");

    fireEvent.click(screen.getByRole("button", { name: /^Premiers pas/ }));
    fireEvent.click(screen.getByRole("button", { name: "Rejouer la visite guidée" }));
    expect(title()).toBe("Bienvenue dans Ombrelune");
    view.unmount();
  });

  it("does not come back at the next opening once closed", () => {
    openSettings({ tourSeen: false });
    fireEvent.click(within(tour()).getByRole("button", { name: "Passer la visite" }));
    closeAppWindow();
    act(() => void openSettings({ tab: "theme", tourSeen: false }));
    expect(screen.queryByRole("dialog", { name: "Visite guidée" })).toBeNull();
  });
});
