import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import { NEW_GROUP, PSEUDO_ALL, PSEUDO_FAV } from "./constants";
import { PanelEditor, type PanelEditorProps } from "./PanelEditor";
import type { ZoneRuleEditorProps } from "./rowSources";
import type { PanelEditorValues } from "./values";

let alerts: string[] = [];
beforeEach(() => {
  alerts = [];
  window.alert = vi.fn((text?: string) => void alerts.push(String(text)));
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

const NEW: PanelEditorValues = { title: "", kind: "tiles", source: NEW_GROUP, own: true };
const GROUPS = ["Général", "Photos", "Jeux"];

function mount(props: Partial<PanelEditorProps> & { initial: PanelEditorValues }, commands: Record<string, unknown> = {}, ops: Record<string, unknown> = {}) {
  const fake = installFakeShell({ commands, ops });
  const onSave = vi.fn();
  const onClose = vi.fn();
  const view = render(<PanelEditor groups={GROUPS} isNew={false} onSave={onSave} onClose={onClose} {...props} />);
  const saved = (): PanelEditorValues => {
    const button = screen.getByRole("button", { name: props.isNew ? "Ajouter" : "Enregistrer" });
    fireEvent.click(button);
    return onSave.mock.calls.at(-1)![0];
  };
  return { fake, view, onSave, onClose, saved };
}

/** Picks the option shown as `text` in the list labelled `label`. */
function choose(label: string, text: string) {
  const select = screen.getByLabelText(label) as HTMLSelectElement;
  const option = [...select.options].find((o) => o.textContent === text);
  if (!option) throw new Error(`no option ${text} in ${label}`);
  fireEvent.change(select, { target: { value: option.value } });
}

function shownOption(label: string): string {
  const select = screen.getByLabelText(label) as HTMLSelectElement;
  return select.selectedOptions[0]?.textContent ?? "";
}

const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const pressed = (container: HTMLElement) => [...container.querySelectorAll('.zchips [aria-pressed="true"]')].map((b) => b.textContent);

describe("the pick step", () => {
  it("opens a new compartment on the pick step with only a cancel button", () => {
    const { onClose, onSave } = mount({ initial: NEW, isNew: true });
    const dialog = screen.getByRole("dialog", { name: "Nouveau compartiment" });
    expect(within(dialog).queryByLabelText("Titre")).toBeNull();
    expect([...dialog.querySelectorAll(".dfoot button")].map((b) => b.textContent)).toEqual(["Annuler"]);
    expect(dialog.querySelectorAll(".choices.cgrid:not(.compact) .choice.ic")).toHaveLength(6);
    expect(dialog.querySelectorAll(".choices.cgrid.compact .choice")).toHaveLength(16);
    fireEvent.click(document.querySelector(".overlay")!);
    expect(onClose).not.toHaveBeenCalled();
    click("Annuler");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });

  it("turns a desktop preset into a folder compartment on the desktop folder", async () => {
    const { saved } = mount({ initial: NEW, isNew: true }, { desktop_dir: "/home/moi/Bureau" });
    await act(async () => fireEvent.click(screen.getByText("Mes documents").closest("button")!));
    expect((screen.getByLabelText("Titre") as HTMLInputElement).value).toBe("Mes documents");
    expect(saved()).toEqual({ ...NEW, kind: "folder", title: "Mes documents", path: "/home/moi/Bureau", fType: "pdf,doc,xls,ppt", fExclude: false });
  });

  it("stays on the pick step with a notice when the desktop folder is not found", async () => {
    mount({ initial: NEW, isNew: true }, { desktop_dir: () => Promise.reject("Dossier du bureau inconnu") });
    await act(async () => fireEvent.click(screen.getByText("Mes images").closest("button")!));
    expect(alerts).toEqual(["Bureau introuvable : Dossier du bureau inconnu"]);
    expect(screen.queryByLabelText("Titre")).toBeNull();
  });

  it.each([
    ["Zone du bureau", "", "zone", "Zone du bureau"],
    ["Zone du bureau", "Icônes", "zone", "Icônes"],
    ["Horloge et date", "", "clock", "Horloge et date"],
    ["Presse-papiers", "  ", "clipboard", "Presse-papiers"],
    ["Ordinateur", "Mon PC", "system", "Mon PC"],
    ["Raccourcis", "", "tiles", ""],
  ])("%s with the title %j gives kind %s titled %j", (choice, title, kind, expected) => {
    const { saved } = mount({ initial: { ...NEW, title }, isNew: true });
    fireEvent.click(screen.getByText(choice, { selector: "b" }).closest("button")!);
    expect(saved()).toEqual({ ...NEW, kind, title: expected });
  });

  it("shows a kind's caption as its title, and goes back to the pick step keeping the values", () => {
    const { saved } = mount({ initial: NEW, isNew: true });
    expect(screen.getByText("Actions rapides", { selector: "b" }).closest("button")!.title).toBe("Verrouiller, veille, capture…");
    expect(screen.getByText("Notes rapides", { selector: "b" }).closest("button")!.hasAttribute("title")).toBe(false);
    fireEvent.click(screen.getByText("Notes rapides", { selector: "b" }).closest("button")!);
    expect(document.activeElement).toBe(screen.getByLabelText("Titre"));
    fireEvent.change(screen.getByLabelText("Titre"), { target: { value: "Idées" } });
    click("← Choisir un autre type");
    fireEvent.click(screen.getByText("Liste de tâches", { selector: "b" }).closest("button")!);
    expect(saved()).toEqual({ ...NEW, kind: "todo", title: "Idées" });
  });
});

describe("the form step", () => {
  it("adds the new compartment on Enter in its title, and not on Enter on a button or a kind chip", () => {
    const { onSave } = mount({ initial: NEW, isNew: true });
    fireEvent.click(screen.getByText("Notes rapides", { selector: "b" }).closest("button")!);
    fireEvent.keyDown(screen.getByRole("button", { name: "Annuler" }), { key: "Enter" });
    expect(onSave).not.toHaveBeenCalled();
    const title = screen.getByLabelText("Titre");
    fireEvent.change(title, { target: { value: "Idées" } });
    fireEvent.keyDown(title, { key: "Enter" });
    expect(onSave.mock.calls).toEqual([[{ ...NEW, kind: "notes", title: "Idées" }]]);
  });

  it("edits an existing compartment straight away and saves an empty title", () => {
    const initial = { title: "Horloge", kind: "clock", source: "", own: false, color: "#7048e8" };
    const { saved, onSave } = mount({ initial });
    expect(screen.getByRole("dialog", { name: "Modifier le compartiment" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "← Choisir un autre type" })).toBeNull();
    fireEvent.change(screen.getByLabelText("Titre"), { target: { value: "" } });
    expect(onSave).not.toHaveBeenCalled();
    expect(saved()).toEqual({ ...initial, title: "" });
  });

  it("keeps every other field when the kind changes", () => {
    const initial = { title: "Images", kind: "folder", path: "C:\\Images", fType: "img", sort: "date" };
    const { saved } = mount({ initial });
    choose("Contenu", "Diaporama de photos");
    expect(screen.queryByLabelText("Chemin du dossier")).toBeNull();
    expect(saved()).toEqual({ ...initial, kind: "slideshow" });
  });

  it.each<[string, PanelEditorValues, string, PanelEditorValues]>([
    ["Mes propres tuiles again keeps the owned group", { kind: "tiles", own: true, source: "Photos" }, "Mes propres tuiles", { own: true, source: "Photos" }],
    ["back to own after favourites keeps the owned group", { kind: "tiles", own: true, source: "Photos" }, "Mes favoris|Mes propres tuiles", { own: true, source: "Photos" }],
    ["own on a compartment that showed a group asks a new one", { kind: "tiles", own: false, source: "Jeux" }, "Mes propres tuiles", { own: true, source: NEW_GROUP }],
    ["favourites", { kind: "tiles", own: true, source: "Photos" }, "Mes favoris", { own: false, source: PSEUDO_FAV }],
    ["all", { kind: "tiles", own: false, source: PSEUDO_FAV }, "Toutes mes tuiles", { own: false, source: PSEUDO_ALL }],
    ["a group from all takes the first group", { kind: "tiles", own: false, source: PSEUDO_ALL }, "Avancé : un groupe existant", { own: false, source: "Général" }],
  ])("%s", (_name, initial, clicks, expected) => {
    const { saved } = mount({ initial });
    for (const name of clicks.split("|")) fireEvent.click(screen.getByText(name, { selector: "b" }).closest("button")!);
    expect(saved()).toEqual({ ...initial, ...expected });
  });

  it("marks the current content choice and lists the real groups for a shown group", () => {
    const { saved, view } = mount({ initial: { kind: "tiles", own: false, source: "Jeux" } });
    const group = screen.getByRole("radiogroup", { name: "Contenu du compartiment" });
    const checked = within(group).getAllByRole("radio").filter((r) => r.getAttribute("aria-checked") === "true");
    expect(checked.map((r) => r.querySelector("b")?.textContent)).toEqual(["Avancé : un groupe existant"]);
    expect(shownOption("Groupe affiché")).toBe("Jeux");
    choose("Groupe affiché", "Photos");
    expect(saved()).toMatchObject({ own: false, source: "Photos" });
    fireEvent.click(screen.getByText("Mes favoris", { selector: "b" }).closest("button")!);
    expect(view.container.querySelector("[aria-label='Groupe affiché']")).toBeNull();
    expect(screen.queryByLabelText("Groupe affiché")).toBeNull();
  });

  it("writes the clock options into clock, keeping its other keys, and removes the size for Habituelle", () => {
    const { saved } = mount({ initial: { kind: "clock", clock: { size: 3, tz: "Europe/Paris" } } });
    expect(shownOption("Taille")).toBe("Grande");
    expect(shownOption("Alignement horizontal")).toBe("À gauche");
    expect(shownOption("Alignement vertical")).toBe("Au milieu");
    expect(shownOption("Date")).toBe("Complète (lundi 2 novembre)");
    choose("Alignement vertical", "En bas");
    fireEvent.click(screen.getByRole("switch", { name: "Afficher les secondes" }));
    choose("Taille", "Habituelle");
    const clock = saved().clock as Record<string, unknown>;
    expect(clock).toEqual({ size: undefined, tz: "Europe/Paris", valign: "bottom", seconds: true });
    expect(Object.hasOwn(clock, "size")).toBe(true);
  });

  it("offers the zone's frame style and tint, and its rule editor when one is given", () => {
    function RuleEditor({ rule, onChange }: ZoneRuleEditorProps) {
      return (
        <button type="button" onClick={() => onChange({ ...rule, types: ["img"] })}>
          règle {JSON.stringify(rule)}
        </button>
      );
    }
    const defaultRule = { types: [], sort: "name", flow: "cols" };
    const { saved } = mount({ initial: { kind: "zone" }, zoneRules: { Editor: RuleEditor, defaultRule } });
    expect(shownOption("Allure du cadre")).toBe("Couleur (bandeau coloré)");
    expect(shownOption("Fond de la zone")).toBe("Aucun (transparent)");
    choose("Allure du cadre", "Discret (bandeau visible au survol)");
    choose("Fond de la zone", "Moyen (28 %)");
    fireEvent.click(screen.getByText(/^règle/));
    expect(saved()).toEqual({ kind: "zone", zstyle: "survol", ztint: 28, zrule: { types: ["img"], sort: "name", flow: "cols" } });
  });

  it("draws the zone's style rows without a rule editor", () => {
    mount({ initial: { kind: "zone" } });
    expect(screen.getByLabelText("Allure du cadre")).toBeTruthy();
    expect(screen.getByLabelText("Fond de la zone")).toBeTruthy();
  });

  const actions = [
    { id: "lock", label: "Verrouiller" },
    { id: "sleep", label: "Mettre en veille" },
    { id: "snip", label: "Capture d'écran" },
  ];

  it.each<[string, unknown, string[], unknown]>([
    ["absent: every button, one off", undefined, ["Mettre en veille"], ["lock", "snip"]],
    ["all switched off stores an empty list", undefined, ["Verrouiller", "Mettre en veille", "Capture d'écran"], []],
    ["a stored list, one appended", ["snip"], ["Verrouiller"], ["snip", "lock"]],
    ["an empty list, one on", [], ["Capture d'écran"], ["snip"]],
  ])("actions row, %s", (_name, qa, clicks, expected) => {
    const initial: PanelEditorValues = { kind: "actions" };
    if (qa !== undefined) initial.qa = qa;
    const { saved, view } = mount({ initial, quickActions: actions });
    const before = Array.isArray(qa) ? actions.filter((a) => qa.includes(a.id)).map((a) => a.label) : actions.map((a) => a.label);
    expect(pressed(view.container)).toEqual(before);
    for (const name of clicks) click(name);
    expect(saved().qa).toEqual(expected);
  });

  it("draws no actions row while no quick action is known", () => {
    mount({ initial: { kind: "actions" } });
    expect(screen.queryByText("Boutons affichés")).toBeNull();
  });

  it("picks a town for a weather compartment and titles it Météo when untitled", async () => {
    const place = { city: "Lyon, Auvergne-Rhône-Alpes, France", lat: 45.75, lon: 4.85 };
    const { saved } = mount({ initial: { kind: "weather", title: "" }, geocode: async () => [place] });
    fireEvent.change(screen.getByPlaceholderText("Taper un nom de ville"), { target: { value: "Lyon" } });
    await act(async () => click("Chercher"));
    click(place.city);
    expect(saved()).toEqual({ kind: "weather", title: "Météo", weather: place });
  });

  it("says on a weather compartment that the town search is not available yet", async () => {
    const { view } = mount({ initial: { kind: "weather" } });
    await act(async () => click("Chercher"));
    expect(view.container.querySelector(".s-error")?.textContent).toBe("La recherche de villes n'est pas encore disponible dans cette version.");
  });

  it("sets up a slideshow: a browsed folder, the interval, the framing and both switches", async () => {
    const { saved, fake } = mount(
      { initial: { kind: "slideshow", title: "", slide: { path: "/photos", caption: true } } },
      {},
      { "dialog.open": ["/home/moi/Vacances"] },
    );
    expect(shownOption("Changer toutes les")).toBe("15 s");
    expect(shownOption("Cadrage")).toBe("Remplir le cadre (recadre)");
    expect(screen.getByRole("switch", { name: "Ordre aléatoire" }).getAttribute("aria-checked")).toBe("true");
    await act(async () => click("Parcourir…"));
    expect(fake.ops.find((o) => o.name === "dialog.open")?.args).toMatchObject({ directory: true, defaultPath: "/photos" });
    choose("Changer toutes les", "5 min");
    choose("Cadrage", "Photo entière (bandes)");
    fireEvent.click(screen.getByRole("switch", { name: "Ordre aléatoire" }));
    fireEvent.click(screen.getByRole("switch", { name: "Afficher le nom du fichier" }));
    expect(saved()).toEqual({
      kind: "slideshow",
      title: "Photos",
      slide: { path: "/home/moi/Vacances", caption: false, every: 300, fit: "contain", random: false },
    });
  });

  it.each<[string, Record<string, unknown>]>([
    ["cancelled", { "dialog.open": null }],
    ["failing", { "dialog.open": () => Promise.reject("pas de fenêtre") }],
  ])("a %s folder dialog changes nothing", async (_name, ops) => {
    const initial = { kind: "folder", title: "", path: "/data" };
    const { saved } = mount({ initial }, {}, ops);
    await act(async () => click("Parcourir…"));
    expect(saved()).toEqual(initial);
  });
});

describe("the folder rows", () => {
  it.each([
    ["", "/home/moi/Projets/", "Projets"],
    ["Travail", "/home/moi/Projets", "Travail"],
    ["", "/", "/"],
  ])("a browsed folder with the title %j: path set, title %j", async (title, chosen, expected) => {
    const { saved } = mount({ initial: { kind: "folder", title } }, {}, { "dialog.open": [chosen] });
    await act(async () => click("Parcourir…"));
    expect(saved()).toMatchObject({ path: chosen, title: expected });
  });

  it.each<[string, Record<string, unknown>, PanelEditorValues, string[]]>([
    ["found", { desktop_dir: "/home/moi/Bureau" }, { kind: "folder", title: "Mon Bureau", path: "/home/moi/Bureau" }, []],
    ["not found", { desktop_dir: () => Promise.reject("inconnu") }, { kind: "folder", title: "" }, ["Bureau introuvable : inconnu"]],
  ])("Mon Bureau, desktop folder %s", async (_name, commands, expected, notices) => {
    const { saved } = mount({ initial: { kind: "folder", title: "" } }, commands);
    const button = screen.getByRole("button", { name: "Mon Bureau" });
    expect(button.title).toBe("Afficher le contenu de ton vrai Bureau Windows (lecture seule : rien n'est déplacé)");
    await act(async () => fireEvent.click(button));
    expect(saved()).toEqual(expected);
    expect(alerts).toEqual(notices);
  });

  it.each<[string, unknown, string[], string, boolean]>([
    ["unchecking every category stores all", "img,raw", ["Images", "RAW photo"], "all", false],
    ["checking from all", "all", ["Dossiers", "PDF"], "dir,pdf", true],
    ["checking from absent", undefined, ["Autres"], "other", true],
    ["unchecking one", "pdf,doc,xls", ["Documents"], "pdf,xls", true],
  ])("type chips: %s", (_name, fType, clicks, expected, exclusionShown) => {
    const initial: PanelEditorValues = { kind: "folder" };
    if (fType !== undefined) initial.fType = fType;
    const { saved } = mount({ initial });
    for (const name of clicks) fireEvent.click(within(screen.getByText("Que montrer ? (aucun coché = tout)").parentElement!).getByRole("button", { name }));
    expect(screen.queryByRole("switch", { name: "Tout sauf ces types" }) !== null).toBe(exclusionShown);
    expect(saved().fType).toBe(expected);
  });

  it("offers one type chip per category but all, in table order, on for the listed ones", () => {
    mount({ initial: { kind: "folder", fType: "pdf,img" } });
    const row = screen.getByText("Que montrer ? (aucun coché = tout)").parentElement!;
    const chips = [...row.querySelectorAll(".zchips button")];
    expect(chips.map((c) => c.textContent)).toEqual([
      "Dossiers", "Images", "RAW photo", "PDF", "Documents", "Tableurs", "Présentations",
      "Vidéos", "Audio", "Archives", "Raccourcis", "Programmes", "Autres",
    ]);
    expect(chips.filter((c) => c.classList.contains("on")).map((c) => c.textContent)).toEqual(["Images", "PDF"]);
  });

  it("removes the sort direction for Sens habituel and sets the other advanced options", () => {
    const initial = { kind: "folder", sortDir: "desc", fPins: ["a.txt", "b.txt"], fHide: ["zip"] };
    const { saved } = mount({ initial });
    expect(shownOption("Tri")).toBe("Par nom");
    expect(shownOption("Sens")).toBe("Décroissant");
    expect(shownOption("Sections")).toBe("Sans sections");
    expect(document.querySelector("details.adv > summary")?.textContent).toBe("Options avancées (tri, sections, mots, dates…)");
    choose("Sens", "Sens habituel");
    choose("Tri", "Par taille");
    choose("Sections", "Sections par lettre");
    const hideRow = screen.getByText("Types à masquer complètement").parentElement!;
    const archives = within(hideRow).getByRole("button", { name: "Archives" });
    expect(archives.title).toBe("Masqué : cliquer pour réafficher");
    expect(within(hideRow).getByRole("button", { name: "Dossiers" }).title).toBe("Cliquer pour masquer");
    expect([...hideRow.querySelectorAll("button")].map((b) => b.textContent)[0]).toBe("Dossiers");
    fireEvent.click(archives);
    fireEvent.click(within(hideRow).getByRole("button", { name: "Programmes" }));
    expect(screen.getByText(/fichier\(s\) épinglé\(s\)/).textContent).toBe("2 fichier(s) épinglé(s) en haut. Tout désépingler");
    click("Tout désépingler");
    fireEvent.change(screen.getByPlaceholderText("Mots dans le nom (facultatif)"), { target: { value: "facture" } });
    choose("Date", "7 derniers jours");
    fireEvent.click(screen.getByRole("switch", { name: "Inclure les sous-dossiers" }));
    const result = saved();
    expect(result).toEqual({
      kind: "folder",
      sortDir: undefined,
      sort: "size",
      fGroup: "alpha",
      fPins: [],
      fHide: ["app"],
      fText: "facture",
      fRecent: 7,
      fDeep: true,
    });
    expect(Object.hasOwn(result, "sortDir")).toBe(true);
    expect(screen.queryByText(/fichier\(s\) épinglé\(s\)/)).toBeNull();
  });
});

describe("rows of every kind", () => {
  const variants = {
    countdown: [
      { id: "list", label: "Liste" },
      { id: "big", label: "Grands chiffres" },
      { id: "compact", label: "Compact" },
    ],
  };

  it.each<[unknown, string]>([
    [undefined, "Liste"],
    ["compact", "Compact"],
    ["cartes", "Liste"],
  ])("view chips: vw %j shows %s on", (vw, on) => {
    const initial: PanelEditorValues = { kind: "countdown" };
    if (vw !== undefined) initial.vw = vw;
    const { view, saved } = mount({ initial, viewVariants: variants });
    expect(pressed(view.container)).toEqual([on]);
    click("Grands chiffres");
    expect(saved().vw).toBe("big");
  });

  it("draws the view row only for a kind with variants, and the digit size only for countdowns", () => {
    const { saved } = mount({ initial: { kind: "countdown" } });
    expect(screen.queryByText("Affichage")).toBeNull();
    expect(shownOption("Taille des chiffres")).toBe("Automatique (suit la taille du compartiment)");
    choose("Taille des chiffres", "Grande");
    expect(saved()).toEqual({ kind: "countdown", vsz: 3 });
    cleanup();
    mount({ initial: { kind: "notes" }, viewVariants: variants });
    expect(screen.queryByText("Affichage")).toBeNull();
    expect(screen.queryByLabelText("Taille des chiffres")).toBeNull();
  });

  it("removes the banner colour for Couleur automatique and sets both switches", () => {
    const { saved } = mount({ initial: { kind: "notes", color: "#d6336c" } });
    click("Couleur automatique");
    fireEvent.click(screen.getByRole("switch", { name: "Réduit à son titre" }));
    fireEvent.click(screen.getByRole("switch", { name: "Se déroule quand la souris passe dessus" }));
    const result = saved();
    expect(result).toEqual({ kind: "notes", color: undefined, collapsed: true, autoRoll: true });
    expect(Object.hasOwn(result, "color")).toBe(true);
  });

  it("shows a stored value that is none of the choices as it is", () => {
    mount({ initial: { kind: "slideshow", slide: { every: 20 } } });
    expect(shownOption("Changer toutes les")).toBe("20");
  });

  it("names the save button Ajouter for a new compartment, and hands nothing back before it", () => {
    const { onSave, saved } = mount({ initial: NEW, isNew: true });
    fireEvent.click(screen.getByText("Notes rapides", { selector: "b" }).closest("button")!);
    expect(screen.getByRole("dialog", { name: "Nouveau compartiment" })).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Titre"), { target: { value: "Idées" } });
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Ajouter" }).className).toBe("on");
    expect(saved()).toEqual({ ...NEW, kind: "notes", title: "Idées" });
  });
});
