import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Calendar } from "../core/calendars";
import { defaultSettings, type Settings } from "../core/settings";
import { SettingsSlotsContext, type SettingsSlots } from "../core/settingsSlots";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import type { PageSwitch, ReminderInputs } from "./pages";
import { SettingsWindow, type SettingsWindowProps } from "./SettingsWindow";
import { accentSwatches } from "../styles/palettes";
import { firstPage, searchFold, searchSettings } from "./tabs";

const TestSwitch: PageSwitch = ({ label, checked, onChange, disabled }) => (
  <button type="button" role="switch" aria-checked={checked} disabled={disabled} onClick={() => onChange(!checked)}>
    {label}
  </button>
);

const INDEX = [
  { label: "Écran où Ombrelune s'affiche", words: "moniteur", tab: "ecrans" },
  { label: "Image de fond", words: "fond d'écran photo", tab: "fond" },
  { label: "Raccourci clavier", words: "touche", tab: "raccourcis" },
];
const TOPICS = [
  { id: "zones-reduire", title: "Réduire une zone pour masquer ses icônes", lead: "Sur l'écran", keywords: "zone" },
  { id: "ecrans", title: "Plusieurs écrans", lead: "Où s'affiche la fenêtre", keywords: "moniteur" },
];

type Patch = Partial<Settings> & Record<string, unknown>;

const reminders = (over: Partial<ReminderInputs> = {}): ReminderInputs => ({
  remind: { on: true, lead: 10, allDay: false, mode: "both" },
  onRemind: () => {},
  calendars: [],
  onCalendars: () => {},
  sendTestReminder: async () => true,
  ...over,
});

function Harness({ start, onPatch, ...rest }: Partial<SettingsWindowProps> & { start?: Patch; onPatch?: (p: Patch) => void }) {
  const [s, setS] = useState<Settings & Record<string, unknown>>({ ...defaultSettings, ...start });
  return (
    <SettingsWindow
      s={s}
      onChange={(p) => {
        onPatch?.(p);
        setS((old) => ({ ...old, ...p }));
      }}
      onClose={() => {}}
      standalone
      Switch={TestSwitch}
      keys={{ hotkey: "Ctrl+Shift+Space", onHotkey: async () => {}, hotkeyRefused: "", deskHotkey: "Ctrl+Alt+D", onDeskHotkey: async () => {}, deskRefused: "" }}
      screens={{ screen: "", onScreen: () => {}, extra: [], onExtra: () => {}, secondary: false }}
      desk={{ desktop: false, onDesktop: () => {}, deskHotkey: "Ctrl+Alt+K", deskRefused: "" }}
      reminders={reminders()}
      {...rest}
    />
  );
}

function mount(props: Parameters<typeof Harness>[0] = {}, slots: SettingsSlots = { settingsSearchIndex: INDEX, helpTopics: TOPICS }) {
  return render(
    <SettingsSlotsContext.Provider value={slots}>
      <Harness {...props} />
    </SettingsSlotsContext.Provider>,
  );
}

const heading = () => screen.getByRole("heading", { level: 3 }).textContent?.trim();
const tab = (name: string) => within(screen.getByRole("navigation", { name: "Rubriques" })).getByRole("button", { name });

beforeEach(() => {
  localStorage.clear();
  installFakeShell({ commands: { list_screens: [], identify_screens: null } });
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("first page", () => {
  it.each([
    { name: "first opening ever", query: undefined, stored: null, tourDone: false, tab: "aide", tour: true },
    { name: "query page", query: "zones", stored: "fond", tourDone: true, tab: "zones", tour: false },
    { name: "query page with no tour yet", query: "zones", stored: null, tourDone: false, tab: "zones", tour: true },
    { name: "unknown query page, stored page", query: "xyz", stored: "fond", tourDone: true, tab: "fond", tour: false },
    { name: "unknown stored page", query: undefined, stored: "xyz", tourDone: true, tab: "theme", tour: false },
    { name: "nothing stored, tour done", query: undefined, stored: null, tourDone: true, tab: "theme", tour: false },
  ])("$name", ({ query, stored, tourDone, tab: expected, tour }) => {
    if (stored) localStorage.setItem("nusk-settings-tab", stored);
    if (tourDone) localStorage.setItem("nusk-tour-done", "1");
    expect(firstPage(query)).toEqual({ tab: expected, tour });
  });

  it("a storage that throws counts as no page and a tour already done", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(firstPage(undefined)).toEqual({ tab: "theme", tour: false });
    expect(firstPage("rappels")).toEqual({ tab: "rappels", tour: false });
  });

  it("closing the tour remembers it; the first opening shows it over the help page", () => {
    const tour = vi.fn((close: () => void) => (
      <button type="button" onClick={close}>
        fin de la visite
      </button>
    ));
    mount({}, { tour });
    expect(heading()).toContain("Mode d'emploi");
    fireEvent.click(screen.getByRole("button", { name: "fin de la visite" }));
    expect(localStorage.getItem("nusk-tour-done")).toBe("1");
    expect(screen.queryByRole("button", { name: "fin de la visite" })).toBeNull();
  });
});

describe("navigation", () => {
  beforeEach(() => localStorage.setItem("nusk-tour-done", "1"));

  it("a page button shows its page and is remembered; the help and about pages say they are missing", () => {
    mount();
    fireEvent.click(tab("Fond"));
    expect(heading()).toBe("Fond");
    expect(tab("Fond").getAttribute("aria-current")).toBe("page");
    expect(localStorage.getItem("nusk-settings-tab")).toBe("fond");
    fireEvent.click(tab("Mode d'emploi"));
    expect(screen.getByText("Le mode d'emploi n'est pas encore disponible dans cette version.")).toBeTruthy();
  });

  it("arrow keys move between page buttons, wrapping around", () => {
    mount();
    const buttons = screen.getAllByRole("button").filter((b) => b.classList.contains("s-tab"));
    buttons[0].focus();
    fireEvent.keyDown(buttons[0], { key: "ArrowUp" });
    expect(document.activeElement).toBe(buttons[buttons.length - 1]);
    fireEvent.keyDown(buttons[buttons.length - 1], { key: "ArrowDown" });
    expect(document.activeElement).toBe(buttons[0]);
    fireEvent.keyDown(buttons[0], { key: "ArrowDown" });
    expect(document.activeElement).toBe(buttons[1]);
  });

  it("settings-tab turns the window to a page; an unknown or missing page is ignored", async () => {
    const fake = installFakeShell({ commands: { list_screens: [] } });
    mount();
    await act(async () => {});
    await act(async () => fake.deliver("settings-tab", { tab: "zones" }));
    expect(heading()).toBe("Mode bureau et zones");
    // The page names the desktop-mode hotkey in force, not the built-in one.
    expect(document.body.textContent).toContain("Raccourci : Ctrl+Alt+K.");
    expect(document.body.textContent).not.toContain("Ctrl+Alt+D");
    for (const payload of [{ tab: "xyz" }, { tab: "" }, {}, null]) {
      await act(async () => fake.deliver("settings-tab", payload));
      expect(heading()).toBe("Mode bureau et zones");
    }
    expect(localStorage.getItem("nusk-settings-tab")).toBe("zones");
  });
});

describe("search", () => {
  it("folds case and accents", () => {
    expect(searchFold("ÉCRAN Zoné")).toBe("ecran zone");
  });

  it.each([
    {
      query: "ECRAN",
      settings: ["Écran où Ombrelune s'affiche", "Image de fond"],
      help: ["Réduire une zone pour masquer ses icônes", "Plusieurs écrans"],
    },
    { query: "ecran zone", settings: [], help: ["Réduire une zone pour masquer ses icônes"] },
    { query: "  moniteur  ", settings: ["Écran où Ombrelune s'affiche"], help: ["Plusieurs écrans"] },
    { query: "xylophone", settings: [], help: [] },
  ])("$query", ({ query, settings, help }) => {
    const r = searchSettings(query, INDEX, TOPICS);
    expect(r.settings.map((e) => e.label)).toEqual(settings);
    expect(r.help.map((t) => t.title)).toEqual(help);
  });

  it("marks no page while searching; a result opens its page and clears the search; Escape clears first", () => {
    localStorage.setItem("nusk-tour-done", "1");
    mount();
    const input = screen.getByRole("searchbox", { name: "Rechercher un réglage ou une page d'aide" });
    fireEvent.change(input, { target: { value: "raccourci" } });
    expect(screen.getByRole("region", { name: "Résultats de la recherche" })).toBeTruthy();
    expect(tab("Thème").getAttribute("aria-current")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Raccourci clavier/ }));
    expect(heading()).toBe("Clavier et fenêtre");
    expect((input as HTMLInputElement).value).toBe("");

    fireEvent.change(input, { target: { value: "xylophone" } });
    expect(screen.getByText("« xylophone »")).toBeTruthy();
    fireEvent.keyDown(input, { key: "Escape" });
    expect((input as HTMLInputElement).value).toBe("");
    expect(heading()).toBe("Clavier et fenêtre");
  });
});

describe("page reset", () => {
  beforeEach(() => localStorage.setItem("nusk-settings-tab", "tuiles"));

  it("resets the page's keys only, undoes within 12 s, and only the last reset", () => {
    vi.useFakeTimers();
    const patches: Patch[] = [];
    const start = { iconTint: "custom", iconTintColor: "#123456", iconTintAmount: 40, tileSize: 150, palette: "clair", font: "inter" };
    mount({ start, onPatch: (p) => patches.push(p) });
    fireEvent.click(screen.getByRole("button", { name: /Réinitialiser cette page/ }));
    expect(Object.keys(patches[0]).sort()).toEqual(
      ["gap", "iconSize", "iconTint", "iconTintAmount", "iconTintColor", "radius", "showLabels", "tileSize", "tileStyle"].sort(),
    );
    expect(patches[0]).toMatchObject({ iconTint: "off", iconTintColor: "#4dabf7", iconTintAmount: 70, tileSize: 104 });
    expect(screen.getByRole("status").textContent).toContain("« Tuiles et icônes » remis aux valeurs d'origine.");

    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));
    expect(patches[1]).toMatchObject({ iconTint: "custom", iconTintColor: "#123456", iconTintAmount: 40, tileSize: 150 });
    expect(screen.queryByRole("status")).toBeNull();

    // A second reset replaces the first; its notice goes 12 s after it.
    fireEvent.click(tab("Texte et interface"));
    fireEvent.click(screen.getByRole("button", { name: /Réinitialiser cette page/ }));
    act(() => vi.advanceTimersByTime(6000));
    fireEvent.click(tab("Tuiles et icônes"));
    fireEvent.click(screen.getByRole("button", { name: /Réinitialiser cette page/ }));
    act(() => vi.advanceTimersByTime(11_000));
    expect(screen.getByRole("status").textContent).toContain("Tuiles et icônes");
    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));
    // The tile values before the last reset; the text page's reset is no longer undone.
    expect(patches.at(-1)).toEqual(patches[1]);
    fireEvent.click(screen.getByRole("button", { name: /Réinitialiser cette page/ }));
    act(() => vi.advanceTimersByTime(12_000));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("Tout réinitialiser asks first and resets every setting, escHides, sidebar and autoUpdate included", () => {
    localStorage.setItem("nusk-settings-tab", "profils");
    const confirm = vi.fn();
    window.confirm = confirm;
    const patches: Patch[] = [];
    mount({ start: { escHides: false, sidebar: "masquee", autoUpdate: false }, onPatch: (p) => patches.push(p) });
    expect(screen.getByText("La galerie des modèles n'est pas encore disponible dans cette version.")).toBeTruthy();
    return (async () => {
      confirm.mockReturnValueOnce(false);
      await act(async () => fireEvent.click(screen.getByRole("button", { name: /^Tout réinitialiser$/ })));
      expect(confirm).toHaveBeenCalledWith("Rétablir tous les réglages visuels ?");
      expect(patches).toEqual([]);
      confirm.mockReturnValueOnce(true);
      await act(async () => fireEvent.click(screen.getByRole("button", { name: /^Tout réinitialiser$/ })));
      expect(patches).toEqual([{ ...defaultSettings }]);
    })();
  });
});

describe("reminders page", () => {
  beforeEach(() => localStorage.setItem("nusk-settings-tab", "rappels"));

  it("stores the lead as a number", () => {
    const onRemind = vi.fn();
    mount({ reminders: reminders({ onRemind }) });
    fireEvent.change(screen.getByRole("combobox", { name: "Délai du rappel" }), { target: { value: "60" } });
    expect(onRemind).toHaveBeenCalledWith({ lead: 60 });
  });

  it("a hidden agenda's switch is off and disabled, and its notify is kept", () => {
    const onCalendars = vi.fn();
    const calendars: Calendar[] = [
      { id: "a", name: "Travail", url: "https://a", color: "#111111", on: true },
      { id: "b", name: "Perso", url: "https://b", color: "#222222", on: false, notify: true },
    ];
    mount({ reminders: reminders({ calendars, onCalendars }) });
    const hidden = screen.getByRole("switch", { name: "Perso" });
    expect(hidden.getAttribute("aria-checked")).toBe("false");
    expect((hidden as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("agenda masqué")).toBeTruthy();
    fireEvent.click(screen.getByRole("switch", { name: "Travail" }));
    expect(onCalendars).toHaveBeenCalledWith([{ ...calendars[0], notify: false }, calendars[1]]);
  });
});

// An imported document may hold any text in its colours and pictures: the
// pages paint only what the appearance engine takes, and load nothing from outside.
describe("stored colours and pictures", () => {
  const OUTSIDE = "https://traceur.example/p.png";
  const HOSTILE = `red; background-image: url(${OUTSIDE})`;
  /** Every inline style and picture address the window holds. */
  const painted = () =>
    [...document.querySelectorAll("[style], img")].map((e) => `${e.getAttribute("style") ?? ""} ${e.getAttribute("src") ?? ""}`).join("\n");
  const dotOf = (label: string) => screen.getByTitle(label).getAttribute("style");

  it.each<[string, Patch, () => void]>([
    [
      "theme",
      { accent: HOSTILE },
      () => {
        // The engine's accent in its place, among the swatches as they are.
        expect(screen.getAllByRole("button", { name: /^Accent / })).toHaveLength(accentSwatches.length);
        expect(screen.getByRole("button", { name: `Accent ${defaultSettings.accent}`, pressed: true })).toBeTruthy();
      },
    ],
    [
      "fond",
      { background: "degrade", gradientFrom: HOSTILE, gradientTo: "#ABCDEF" },
      () => {
        expect(dotOf("Couleur de départ")).toBe(`background: ${defaultSettings.gradientFrom};`);
        expect(dotOf("Couleur d'arrivée")).toBe("background: #ABCDEF;");
        expect(document.querySelector(".s-grad")?.getAttribute("style")).toContain(defaultSettings.gradientFrom);
      },
    ],
    [
      "fond",
      { background: "image", bgImage: OUTSIDE },
      () => {
        expect(document.querySelector(".s-thumb img")).toBeNull();
        // The refused address can still be removed.
        expect(screen.getByRole("button", { name: /Retirer l'image/ })).toBeTruthy();
      },
    ],
    [
      "tuiles",
      { iconTint: "custom", iconTintColor: HOSTILE, background: "image", bgImage: OUTSIDE },
      () => expect(dotOf("Couleur des icônes")).toBe(`background: ${defaultSettings.iconTintColor};`),
    ],
  ])("the %s page given %j", async (page, start, check) => {
    const loads = vi.spyOn(HTMLImageElement.prototype, "src", "set");
    mount({ start, initialTab: page });
    await act(async () => {});
    expect(painted()).not.toContain("traceur.example");
    expect(painted()).not.toContain("red");
    expect(loads.mock.calls.flat()).not.toContain(OUTSIDE);
    check();
  });

  it("paints a picture the engine takes", () => {
    const picture = "data:image/png;base64,iVBORw0KGgo=";
    mount({ start: { background: "image", bgImage: picture }, initialTab: "fond" });
    expect(document.querySelector(".s-thumb img")?.getAttribute("src")).toBe(picture);
  });
});

describe("the desktop's wallpaper as the background", () => {
  const screenInputs = { onScreen: () => {}, extra: [], onExtra: () => {}, secondary: false };
  it.each([
    ["the main window on the primary screen", { screen: "" }, {}, "/fonds/premier.png"],
    ["the main window on another screen", { screen: "pos:1920,0" }, { screen: "pos:1920,0" }, "/fonds/second.png"],
    ["asked from the second screen's board", { screen: "", own: "pos:1920,0" }, { screen: "pos:1920,0" }, "/fonds/second.png"],
    ["asked from the main board on the second screen", { screen: "pos:1920,0", own: null }, { screen: "pos:1920,0" }, "/fonds/second.png"],
  ])("takes the picture of the screen it is for: %s", async (_name, screens, args, path) => {
    const shell = installFakeShell({
      commands: {
        windows_wallpaper: (a: { screen?: string }) => (a.screen === "pos:1920,0" ? "/fonds/second.png" : "/fonds/premier.png"),
        read_image_b64: () => Promise.reject("illisible"),
      },
    });
    mount({ start: { background: "image" }, initialTab: "fond", screens: { ...screenInputs, ...screens } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Fond d'écran Windows" }));
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(shell.calls("windows_wallpaper").map((c) => c.args)).toEqual([args]);
    expect(shell.calls("read_image_b64").map((c) => c.args)).toEqual([{ path }]);
  });
});
