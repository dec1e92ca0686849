import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeAppWindow, mountAppWindow } from "../../app/testing/appWindow";
import type { Panel, Tile } from "../../core/types";
import { ADD_HINT } from "./AddToPanelDialog";
import { ZONE_QUESTION } from "./logic";
import { PICKER_HINT, PICKER_TITLE, WELCOME_HINT, WELCOME_TITLE } from "../templates/TemplatePicker";
import { FILES_TITLE, FOLDERS_TITLE, LINK_QUESTION } from "./useEditing";

let confirm: ReturnType<typeof vi.fn<(text?: string) => boolean>>;
let prompt: ReturnType<typeof vi.fn<(text?: string) => string | null>>;
beforeEach(() => {
  window.alert = vi.fn();
  confirm = vi.fn<(text?: string) => boolean>(() => true);
  window.confirm = confirm;
  prompt = vi.fn<(text?: string) => string | null>(() => null);
  window.prompt = prompt;
});
afterEach(closeAppWindow);

interface MountOptions {
  query?: string;
  ops?: Record<string, unknown>;
}

/** One window running the root on `fields`; `doc()` is the document it last sent out. */
function mount(fields: Record<string, unknown>, { query = "", ops = {} }: MountOptions = {}) {
  const { fake, net, view, doc } = mountAppWindow(fields, { query, ops, commands: { inspect: { kind: "file", icon: null } } });
  const layoutPanels = () => {
    const current = doc();
    return current.layouts.find((l) => l.id === current.activeLayout)!.panels;
  };
  return { fake, net, view, doc, layoutPanels, tray: net.endpoint("tray") };
}

const dialog = (name: string) => screen.queryByRole("dialog", { name });

/** Lets every pending answer (dialogs, confirmations) settle and the root draw what they did. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const tilesShown = () => [...document.querySelectorAll("[data-tile]")].map((e) => e.getAttribute("data-tile"));

function panel(id: string, fields: Partial<Panel> = {}): Panel {
  return { id, title: "", kind: "tiles", x: 0, y: 0, w: 4, h: 4, ...fields } as Panel;
}

function tile(id: string, group: string, extra: Partial<Tile> = {}): Tile {
  return { id, name: id, target: `/bin/${id}`, group, fav: false, kind: "file", ...extra };
}

const board = (panels: Panel[], extra: Record<string, unknown> = {}) => ({
  iconVer: 2,
  boardOn: true,
  welcomed: true,
  groups: ["Photos"],
  layouts: [{ id: "L", name: "Principale", panels }],
  activeLayout: "L",
  ...extra,
});

describe("a new compartment", () => {
  it("opens from the sidebar and lands in the current layout, placed beside the others", async () => {
    const { layoutPanels } = mount(board([panel("c", { kind: "clock", w: 8, h: 6 })]));
    const nav = within(screen.getByRole("navigation", { name: "Compartiments" }));
    fireEvent.click(nav.getByTitle("Nouveau compartiment"));
    const pick = within(dialog("Nouveau compartiment")!);
    fireEvent.click(pick.getByText("Notes rapides"));
    fireEvent.click(within(dialog("Nouveau compartiment")!).getByText("Ajouter"));
    expect(dialog("Nouveau compartiment")).toBeNull();
    await waitFor(() => expect(layoutPanels()).toHaveLength(2));
    const added = layoutPanels()[1];
    expect(added).toMatchObject({ kind: "notes", title: "Notes rapides", own: false, source: "", notes: "", x: 8, y: 0, w: 8, h: 6 });
    expect(added.id).toMatch(/^[0-9a-z]{8}$/);
  });

  it("gives a new tiles compartment a group of its own, never named like an existing one", async () => {
    const { doc, layoutPanels } = mount(board([]));
    act(() => {
      fireEvent.click(within(screen.getByRole("navigation", { name: "Compartiments" })).getByTitle("Nouveau compartiment"));
    });
    fireEvent.click(within(dialog("Nouveau compartiment")!).getByText("Raccourcis"));
    const form = within(dialog("Nouveau compartiment")!);
    fireEvent.change(form.getByLabelText("Titre"), { target: { value: "Photos" } });
    fireEvent.click(form.getByText("Ajouter"));
    await waitFor(() => expect(layoutPanels()).toHaveLength(1));
    expect(doc().groups).toEqual(["Photos", "Photos 2"]);
    expect(layoutPanels()[0]).toMatchObject({ kind: "tiles", title: "Photos", source: "Photos 2", own: true, x: 0, y: 0 });
  });

  it.each([
    ["the main window", "", true],
    ["a screen window", "?screen=1920,0", false],
  ])("opens on the tray's new-panel in %s only", async (_name, query, opens) => {
    const { tray, net } = mount(board([]), { query });
    await act(async () => {
      await tray.emit("new-panel", null);
    });
    await waitFor(() => expect(net.sent("new-panel")).toHaveLength(1));
    expect(dialog("Nouveau compartiment") !== null).toBe(opens);
  });

  it.each([
    ["OK", true, { desktopMode: true, veilScreens: ["0,0"] }],
    ["Cancel", false, { desktopMode: undefined, veilScreens: undefined }],
  ])("adds a zone on an opaque page whatever the answer to the transparency offer (%s)", async (_name, answer, expected) => {
    confirm.mockReturnValue(answer);
    const { doc, layoutPanels } = mount(board([], { screen: "0,0" }));
    fireEvent.click(within(screen.getByRole("navigation", { name: "Compartiments" })).getByTitle("Nouveau compartiment"));
    fireEvent.click(within(dialog("Nouveau compartiment")!).getByText("Zone du bureau"));
    fireEvent.click(within(dialog("Nouveau compartiment")!).getByText("Ajouter"));
    await waitFor(() => expect(layoutPanels()).toHaveLength(1));
    expect(confirm.mock.calls).toEqual([[ZONE_QUESTION]]);
    expect(layoutPanels()[0]).toMatchObject({ kind: "zone", own: false, source: "" });
    expect({ desktopMode: doc().desktopMode, veilScreens: doc().veilScreens }).toEqual(expected);
  });
});

describe("editing a compartment", () => {
  it("opens from the header's edit button and keeps the group when renamed to another group's name", async () => {
    const own = panel("p", { title: "Vacances", source: "Vacances", own: true });
    const { doc, layoutPanels } = mount(
      board([own], { groups: ["Vacances", "Jeux"], tiles: [tile("t1", "Vacances")] }),
    );
    fireEvent.click(screen.getByRole("button", { name: "Modifier le compartiment" }));
    const form = within(dialog("Modifier le compartiment")!);
    fireEvent.change(form.getByLabelText("Titre"), { target: { value: "Jeux" } });
    fireEvent.click(form.getByText("Enregistrer"));
    await waitFor(() => expect(layoutPanels()[0].title).toBe("Jeux"));
    expect(layoutPanels()[0]).toMatchObject({ source: "Vacances", own: true });
    expect(doc().groups).toEqual(["Vacances", "Jeux"]);
    expect(doc().tiles[0].group).toBe("Vacances");
  });
});

describe("deleting a compartment", () => {
  const own = panel("p", { title: "Vacances", source: "Vacances", own: true });
  const fields = board([own, panel("c", { kind: "clock", x: 8 })], {
    groups: ["Vacances", "Jeux"],
    tiles: [tile("t1", "Vacances"), tile("t2", "Jeux")],
    workspaces: [{ id: "r", name: "Matin", tiles: ["t1", "t2"] }],
  });
  const deleteButton = () =>
    within(document.querySelector('[data-panel="p"]') as HTMLElement).getByRole("button", { name: "Supprimer le compartiment" });

  it("asks first and changes nothing when cancelled", async () => {
    confirm.mockReturnValue(false);
    mount(fields);
    fireEvent.click(deleteButton());
    await settle();
    expect(confirm.mock.calls).toEqual([["Supprimer « Vacances » ? Ses 1 tuile(s) seront supprimées aussi."]]);
    expect(document.querySelector('[data-panel="p"]')).not.toBeNull();
    expect(tilesShown()).toEqual(["t1"]);
  });

  it("takes the own group and its tiles after OK, out of the routines too", async () => {
    const { doc, layoutPanels } = mount(fields);
    fireEvent.click(deleteButton());
    await waitFor(() => expect(layoutPanels().map((p) => p.id)).toEqual(["c"]));
    expect(doc().groups).toEqual(["Jeux"]);
    expect(doc().tiles.map((t) => t.id)).toEqual(["t2"]);
    expect(doc().workspaces[0].tiles).toEqual(["t2"]);
  });

  it("is undone whole: Ctrl+Z brings back the compartment, its group, its tiles and their routine places; Ctrl+Y takes them again", async () => {
    const withMeta = { ...fields, groupMeta: { Vacances: { emoji: "🏖", color: "#e8590c" } } };
    const { doc, layoutPanels } = mount(withMeta);
    const before = doc();
    fireEvent.click(deleteButton());
    await waitFor(() => expect(layoutPanels().map((p) => p.id)).toEqual(["c"]));
    const gone = doc();
    const key = (k: string) => fireEvent.keyDown(window, { key: k, ctrlKey: true });
    act(() => key("z"));
    await waitFor(() => expect(layoutPanels().map((p) => p.id)).toEqual(["p", "c"]));
    const back = doc();
    for (const k of ["groups", "groupMeta", "tiles", "workspaces", "layouts"] as const) expect(back[k], k).toEqual(before[k]);
    expect(tilesShown()).toEqual(["t1"]);
    act(() => key("y"));
    await waitFor(() => expect(layoutPanels().map((p) => p.id)).toEqual(["c"]));
    for (const k of ["groups", "groupMeta", "tiles", "workspaces", "layouts"] as const) expect(doc()[k], k).toEqual(gone[k]);
  });
});

describe("the add dialog", () => {
  const fields = () => board([panel("p", { title: "Vacances", source: "Vacances", own: true })], { groups: ["Vacances"] });
  const openAdd = () => {
    fireEvent.click(screen.getByRole("button", { name: "Organiser" }));
    fireEvent.click(screen.getByTitle("Ajouter un programme, un fichier, un dossier ou un lien"));
    return within(dialog("Ajouter dans « Vacances »")!);
  };

  it.each([
    ["Un programme ou un fichier", FILES_TITLE, false],
    ["Un dossier", FOLDERS_TITLE, true],
  ])("%s: asks for several paths and adds them to the compartment's group", async (choice, title, directory) => {
    const { fake, doc } = mount(fields(), { ops: { "dialog.open": ["/a/Bloc.exe", "/a/Notes"] } });
    const add = openAdd();
    expect(add.getByText(ADD_HINT)).toBeTruthy();
    fireEvent.click(add.getByText(choice));
    expect(dialog("Ajouter dans « Vacances »")).toBeNull();
    await waitFor(() => expect(doc().tiles).toHaveLength(2));
    expect(fake.ops.filter((o) => o.name === "dialog.open").map((o) => o.args)).toEqual([
      { title, directory, multiple: true, defaultPath: "", filters: [] },
    ]);
    expect(doc().tiles.map((t) => [t.name, t.group])).toEqual([
      ["Bloc", "Vacances"],
      ["Notes", "Vacances"],
    ]);
  });

  it.each([
    ["cancelled", null],
    [
      "failing",
      () => {
        throw "pas de dialogue";
      },
    ],
  ])("adds nothing when the file dialog is %s", async (_name, answer) => {
    const { fake } = mount(fields(), { ops: { "dialog.open": answer } });
    fireEvent.click(openAdd().getByText("Un dossier"));
    await settle();
    expect(fake.ops.filter((o) => o.name === "dialog.open")).toHaveLength(1);
    expect(dialog("Ajouter dans « Vacances »")).toBeNull();
    expect(tilesShown()).toEqual([]);
  });

  it.each([
    ["  https://exemple.org  ", ["exemple.org"]],
    ["   ", []],
  ])("adds the link %j from the prompt", async (answer, names) => {
    prompt.mockReturnValue(answer);
    mount(fields());
    fireEvent.click(openAdd().getByText("Un lien web"));
    await settle();
    expect(prompt.mock.calls.map((c) => c[0])).toEqual([LINK_QUESTION]);
    expect([...document.querySelectorAll("[data-tile]")].map((e) => e.getAttribute("aria-label"))).toEqual(names);
  });
});

describe("the template picker", () => {
  it.each([
    ["a fresh document", {}, "", true],
    ["a welcomed document", { welcomed: true }, "", false],
    ["a document with a tile", { tiles: [tile("t", "Général")] }, "", false],
    ["a layout with a compartment", { layouts: [{ id: "L", name: "P", panels: [panel("p")] }] }, "", false],
    ["a screen window", {}, "?screen=1920,0", false],
  ])("opens by itself at start for %s: %s", (_name, fields, query, opens) => {
    mount(fields, { query });
    expect(dialog(WELCOME_TITLE) !== null).toBe(opens);
  });

  it("lists the templates, and closing it marks the welcome as seen", async () => {
    const { doc } = mount({});
    const welcome = within(dialog(WELCOME_TITLE)!);
    expect(welcome.getByText(WELCOME_HINT)).toBeTruthy();
    expect(document.querySelectorAll(".tpls .tpl")).toHaveLength(8);
    fireEvent.click(welcome.getByRole("button", { name: "Fermer" }));
    expect(dialog(WELCOME_TITLE)).toBeNull();
    await waitFor(() => expect(doc().welcomed).toBe(true));
  });

  it("fills the empty layout from the welcome, renames it, and shows the board it made", async () => {
    const { doc } = mount({ layouts: [{ id: "L", name: "Principale", panels: [] }], activeLayout: "L" });
    fireEvent.click(within(dialog(WELCOME_TITLE)!).getByText("Simple"));
    await waitFor(() => expect(doc().boardOn).toBe(true));
    expect(dialog(WELCOME_TITLE)).toBeNull();
    const current = doc();
    expect(current.welcomed).toBe(true);
    expect(current.layouts.map((l) => [l.id, l.name])).toEqual([["L", "Simple"]]);
    const own = current.layouts[0].panels.find((p) => p.kind === "tiles")!;
    expect(own.source).toBe("Mes applications");
    expect(current.groups).toContain("Mes applications");
    expect(document.querySelector(`.board .panel[data-panel="${own.id}"]`)).not.toBeNull();
  });

  it("opens from the empty board's link with the picker's title once welcomed", () => {
    mount(board([]));
    fireEvent.click(screen.getByRole("button", { name: "choisis un modèle" }));
    const picker = within(dialog(PICKER_TITLE)!);
    expect(picker.getByText(PICKER_HINT)).toBeTruthy();
  });
});

describe("the tile and group editors", () => {
  const withTile = (extra: Partial<Tile> = {}) => ({
    welcomed: true,
    iconVer: 2,
    groups: ["Outils", "Jeux"],
    tiles: [tile("t", "Outils", { name: "Bloc", target: "/bin/bloc", args: "-x", icon: "AAAA", ...extra })],
  });

  // A tile whose kind was dropped is inspected again by the main window.
  it.each([
    ["only the arguments", { "Arguments (facultatif)": "" }, { name: "Bloc", target: "/bin/bloc", kind: "file", icon: "AAAA" }, ["args"], []],
    ["the target", { "Cible (chemin ou lien)": " /bin/autre " }, { target: "/bin/autre", args: "-x" }, ["icon"], ["/bin/autre"]],
  ])("stores the tile editor's result after a change of %s", async (_name, changes, kept, gone, inspected) => {
    const { doc, fake } = mount(withTile());
    fireEvent.click(screen.getByRole("button", { name: "Modifier" }));
    const editor = within(dialog("Modifier la tuile")!);
    for (const [label, value] of Object.entries(changes)) fireEvent.change(editor.getByLabelText(label), { target: { value } });
    fireEvent.click(editor.getByText("Enregistrer"));
    expect(dialog("Modifier la tuile")).toBeNull();
    await waitFor(() => {
      expect(doc().tiles[0]).toMatchObject(kept);
      for (const key of gone) expect(Object.hasOwn(doc().tiles[0], key)).toBe(false);
    });
    expect(fake.calls("inspect").map((c) => c.args.target)).toEqual(inspected);
  });

  it("opens the group editor on a double click in the sidebar, renames, and closes once the group is deleted", async () => {
    const { doc } = mount(withTile());
    const sidebar = () => document.querySelector(".aside") as HTMLElement;
    fireEvent.doubleClick(within(sidebar()).getByText("Outils"));
    const editor = within(dialog("Modifier le groupe")!);
    fireEvent.change(editor.getByLabelText("Nom"), { target: { value: "Atelier" } });
    fireEvent.click(editor.getByText("Enregistrer"));
    expect(dialog("Modifier le groupe")).toBeNull();
    await waitFor(() => expect(doc().groups).toEqual(["Atelier", "Jeux"]));

    fireEvent.doubleClick(within(sidebar()).getByText("Atelier"));
    fireEvent.click(within(dialog("Modifier le groupe")!).getByText("Supprimer le groupe"));
    await waitFor(() => expect(dialog("Modifier le groupe")).toBeNull());
    await waitFor(() => expect(doc().groups).toEqual(["Jeux"]));
  });
});

describe("the context menus", () => {
  /** The native menu answers the entry with this text, looked up in its submenus too. */
  function choose(text: string) {
    const find = (items: unknown[]): unknown => {
      for (const item of items as { text?: string; id?: number; items?: unknown[] }[]) {
        if (item.text === text && typeof item.id === "number") return item.id;
        const inner = Array.isArray(item.items) ? find(item.items) : null;
        if (inner !== null) return inner;
      }
      return null;
    };
    return { "menu.popup": (args: Record<string, unknown>) => find(args.items as unknown[]), "menu.new": null, "image.new": null };
  }

  it.each([
    ["a compartment's menu", "[data-panel='p']", "Modifier le compartiment…", "Modifier le compartiment"],
    ["a compartment's menu", "[data-panel='p']", "Ajouter une tuile…", "Ajouter dans « Vacances »"],
    ["the background menu", ".main", "+  Nouveau compartiment…", "Nouveau compartiment"],
    ["the background menu", ".main", "Appliquer un modèle…", PICKER_TITLE],
  ])("%s at %s: %s opens its dialog", async (_menu, where, entry, title) => {
    const { fake } = mount(board([panel("p", { title: "Vacances", source: "Vacances", own: true })], { groups: ["Vacances"] }), {
      ops: choose(entry),
    });
    fireEvent.contextMenu(document.querySelector(where) as HTMLElement);
    await waitFor(() => expect(dialog(title)).not.toBeNull());
    expect(fake.ops.some((o) => o.name === "menu.popup")).toBe(true);
  });
});
