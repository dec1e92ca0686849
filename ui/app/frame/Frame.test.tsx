import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeData } from "../../core/data";
import type { FrameSlots } from "../../core/frame/slots";
import type { DataDocument } from "../../core/types";
import { EMPTY_PAGE, EMPTY_TRANSPARENT_PAGE } from "../../board/panels/BoardView";
import { closeAppWindow, mountAppWindow } from "../testing/appWindow";

beforeEach(() => {
  window.alert = vi.fn();
});
afterEach(() => {
  vi.useRealTimers();
  closeAppWindow();
});

interface MountOptions {
  query?: string;
  slots?: FrameSlots;
  commands?: Record<string, unknown>;
  autostart?: boolean;
}

/** One window running the application root on `fields`; `doc()` is the document it holds now. */
function mount(fields: Record<string, unknown>, { query = "", slots = {}, commands = {}, autostart = false }: MountOptions = {}) {
  const { fake, net, saves, view, q, doc } = mountAppWindow(fields, { query, slots, commands, ops: { "autostart.is_enabled": autostart } });
  // A secondary window says hello once its listeners are in place.
  const listening = () => waitFor(() => expect(net.sent("nusk-hello")).toHaveLength(1));
  return { fake, net, saves, view, q, listening, doc, other: net.endpoint("autre") };
}

const press = (key: string, mods: Partial<Record<"ctrlKey" | "shiftKey" | "altKey", boolean>> = { ctrlKey: true }) =>
  fireEvent.keyDown(window, { key, ...mods });

describe("Ctrl+B and Ctrl+J", () => {
  it("hide and show the sidebar and the top bar, and the document keeps it", async () => {
    const { q, doc, saves } = mount({});
    expect(q(".aside")).not.toBeNull();
    expect(q(".bar")?.className).toBe("bar");

    act(() => void press("b"));
    expect(q(".aside")).toBeNull();
    act(() => void press("J"));
    expect(q(".bar")?.className).toBe("bar hidden");
    await waitFor(() => expect(saves.at(-1)).toMatchObject({ hideSide: true, hideTop: true }));

    act(() => void press("B"));
    act(() => void press("j"));
    expect(q(".aside")).not.toBeNull();
    expect(q(".bar")?.className).toBe("bar");
    await waitFor(() => expect(doc()).toMatchObject({ hideSide: false, hideTop: false }));
  });

  it("suppress the key's own action, and leave other combinations alone", () => {
    const { q } = mount({});
    let handled = true;
    act(() => {
      handled = press("b");
    });
    expect(handled).toBe(false);
    for (const mods of [{ ctrlKey: true, shiftKey: true }, { ctrlKey: true, altKey: true }, {}]) {
      act(() => {
        handled = press("j", mods);
      });
      expect(handled).toBe(true);
    }
    expect(q(".bar")?.className).toBe("bar");
  });

  it("bring a sidebar hidden by its setting back in two presses when hideSide is on too", async () => {
    const { q, doc } = mount({ settings: { sidebar: "masquee" }, hideSide: true });
    expect(q(".aside")).toBeNull();
    act(() => void press("b"));
    expect(q(".aside")).toBeNull();
    await waitFor(() => expect(doc().settings?.sidebar).toBe("complete"));
    expect(doc().hideSide).toBe(true);
    act(() => void press("b"));
    expect(q(".aside")).not.toBeNull();
  });

  it("show the top bar of a transparent page on demand without touching hideTop", async () => {
    const { q, doc, net } = mount({ desktopMode: true, veilScreens: ["*"], screen: "0,0" });
    // The page's own clock from here: the check below waits for no machine.
    vi.useFakeTimers();
    expect(document.documentElement.getAttribute("data-veil")).toBe("on");
    expect(q(".bar")?.className).toBe("bar hidden");
    act(() => void press("j"));
    expect(q(".bar")?.className).toBe("bar");
    act(() => void press("j"));
    expect(q(".bar")?.className).toBe("bar hidden");
    // Nothing changed in the document, so nothing went to the other windows.
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(net.sent("nusk-sync").filter((m) => m.from === "main")).toEqual([]);
    expect(doc().hideTop).toBeUndefined();
  });

  it("work in the settings window too", async () => {
    const { net, other, listening } = mount({}, { query: "?view=settings" });
    await listening();
    // A secondary window sends its changes once it has the main window's document.
    await act(async () => {
      await other.emit("nusk-sync", { from: "main", data: normalizeData({ groups: ["Depuis main"] }) });
    });
    act(() => void press("b"));
    await waitFor(() => {
      const own = net.sent("nusk-sync").filter((m) => m.from === "settings:");
      expect(own.map((m) => (m.payload as { data: DataDocument }).data.hideSide)).toEqual([true]);
    });
  });
});

describe("the tray's toggle-bar", () => {
  it("toggles the bar of a board window", async () => {
    const { q, other, listening } = mount({}, { query: "?screen=1920%2C0" });
    await listening();
    await act(async () => {
      await other.emit("toggle-bar", null);
    });
    await waitFor(() => expect(q(".bar")?.className).toBe("bar hidden"));
  });

  it("is ignored by the settings window", async () => {
    const { net, other, listening } = mount({}, { query: "?view=settings" });
    await listening();
    vi.useFakeTimers();
    await act(async () => {
      await other.emit("nusk-sync", { from: "main", data: normalizeData({}) });
      await other.emit("toggle-bar", null);
    });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    // Its own change would have gone to the others 80 ms later.
    expect(net.sent("nusk-sync").filter((m) => m.from === "settings:")).toEqual([]);
    expect(net.sent("toggle-bar")).toHaveLength(1);
  });
});

describe("hidden bars peek from the edges", () => {
  it("shows a hidden top bar over the page while the pointer is on it", () => {
    const { q } = mount({ hideTop: true });
    (screen.getByLabelText("Rechercher") as HTMLInputElement).blur();
    fireEvent.mouseEnter(q(".hotzone.top") as HTMLElement);
    expect(q(".bar")?.className).toBe("bar peek");
    expect(q(".hotzone.top")).toBeNull();
    fireEvent.mouseLeave(q(".bar") as HTMLElement);
    expect(q(".bar")?.className).toBe("bar hidden");
    expect(q(".hotzone.top")).not.toBeNull();
  });

  it("keeps the peeking top bar while its search field has the focus", () => {
    const { q } = mount({ hideTop: true, welcomed: true });
    fireEvent.mouseEnter(q(".hotzone.top") as HTMLElement);
    (screen.getByLabelText("Rechercher") as HTMLInputElement).focus();
    fireEvent.mouseLeave(q(".bar") as HTMLElement);
    expect(q(".bar")?.className).toBe("bar peek");
  });

  it("shows a hidden sidebar over the page while the pointer is on it", () => {
    const { q } = mount({ hideSide: true });
    expect(q(".aside")).toBeNull();
    fireEvent.mouseEnter(q(".hotzone.left") as HTMLElement);
    expect(q(".aside")?.className).toBe("aside peek");
    expect(q(".hotzone.left")).toBeNull();
    fireEvent.mouseLeave(q(".aside") as HTMLElement);
    expect(q(".aside")).toBeNull();
  });

  it("has no hot zone for bars that are shown", () => {
    const { q } = mount({});
    expect(q(".hotzone")).toBeNull();
  });
});

describe("the sidebar", () => {
  const groups = { groups: ["Bureau", "  2024"], groupMeta: { Bureau: { emoji: "💼", color: "#d6336c" } } };

  it("lists the groups, marks the current one and chooses another with an empty search", () => {
    const { q } = mount(groups);
    const nav = within(q(".navlist") as HTMLElement);
    const entries = nav.getAllByRole("button");
    expect(entries.map((e) => e.textContent)).toEqual(["Tout", "★ Favoris", "💼 Bureau", "  2024", "+ Groupe"]);
    expect(entries[0].className).toBe("nav on");
    expect(entries[2].getAttribute("title")).toBe("Bureau — double-clic pour modifier");
    expect(entries[2].getAttribute("data-group")).toBe("Bureau");
    expect((entries[2] as HTMLElement).style.boxShadow).toBe("inset 3px 0 0 #d6336c");

    const search = screen.getByLabelText("Rechercher") as HTMLInputElement;
    fireEvent.change(search, { target: { value: "note" } });
    expect(q(".nav.on")).toBeNull();
    fireEvent.click(entries[2]);
    expect(search.value).toBe("");
    expect(entries[2].className).toBe("nav on");
    expect(["#d6336c", "rgb(214, 51, 108)"]).toContain((entries[2] as HTMLElement).style.background);
    expect((entries[2] as HTMLElement).style.boxShadow).toBe("");
    expect(entries[0].className).toBe("nav");
  });

  it("shortens every entry in compact form", () => {
    const { q } = mount({ ...groups, settings: { sidebar: "compacte" } });
    expect(q(".app")?.className).toBe("app sb-compacte");
    expect(q(".brand")?.textContent).toBe("N");
    const entries = within(q(".navlist") as HTMLElement).getAllByRole("button");
    expect(entries.map((e) => e.textContent)).toEqual(["T", "F", "💼", "2", "+"]);
    expect(screen.getByLabelText("Exporter").textContent).toBe("");
  });

  it("calls the group features when they are there, and disables the new-group entry when not", () => {
    const editGroup = vi.fn();
    const newGroup = vi.fn();
    // A slot given as undefined stands for a feature that is not there.
    const first = mount(groups, { slots: { newGroup: undefined } });
    expect((screen.getByTitle("Nouveau groupe") as HTMLButtonElement).disabled).toBe(true);
    first.view.unmount();
    const { q } = mount(groups, { slots: { editGroup, newGroup } });
    fireEvent.doubleClick(screen.getByTitle("Bureau — double-clic pour modifier"));
    // The sidebar's "Tout", not the welcome's mode of the same name.
    fireEvent.doubleClick(within(q(".navlist") as HTMLElement).getByText("Tout"));
    expect(editGroup.mock.calls).toEqual([["Bureau"]]);
    fireEvent.click(screen.getByTitle("Nouveau groupe"));
    expect(newGroup).toHaveBeenCalledTimes(1);
  });

  it("lists the board's compartments in board mode", () => {
    const revealPanel = vi.fn();
    mount(
      {
        boardOn: true,
        groups: ["Outils"],
        layouts: [
          {
            id: "L",
            name: "Principale",
            panels: [
              { id: "t", kind: "tiles", title: "", source: "Outils", color: "#37b24d" },
              { id: "z", kind: "zone", title: "Zone bureau" },
              { id: "n", kind: "notes", title: "Idées" },
              { id: "g", kind: "tiles", title: "Tout voir", source: "Tout" },
            ],
          },
        ],
        activeLayout: "L",
      },
      { slots: { revealPanel } },
    );
    const nav = within(screen.getByRole("navigation", { name: "Compartiments" }));
    const entries = nav.getAllByRole("button");
    expect(entries.map((e) => e.textContent)).toEqual(["Tuiles", "Idées", "Tout voir", "Compartiment"]);
    expect(entries[0].getAttribute("title")).toBe("Tuiles — clique pour le retrouver, glisse une tuile dessus pour l'y mettre");
    expect(entries[0].getAttribute("data-group")).toBe("Outils");
    expect(entries[0].style.boxShadow).toBe("inset 3px 0 0 #37b24d");
    expect(entries[2].getAttribute("title")).toBe("Tout voir — clique pour le retrouver");
    expect(entries[2].getAttribute("data-group")).toBeNull();
    expect(entries[3].getAttribute("title")).toBe("Nouveau compartiment");
    expect((entries[3] as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(entries[1]);
    expect(revealPanel.mock.calls.map(([p]) => p.id)).toEqual(["n"]);
  });

  it.each([
    [true, "nav on-ico", "true"],
    [false, "nav", "false"],
  ])("marks the start-with-the-session entry when the entry exists: %s", async (on, className, pressed) => {
    mount({}, { autostart: on });
    const entry = screen.getByText("Lancer avec Windows").closest("button") as HTMLElement;
    await act(() => new Promise((r) => setTimeout(r, 0)));
    expect([entry.className, entry.getAttribute("aria-pressed")]).toEqual([className, pressed]);
  });

  it("opens the settings window from Personnaliser", async () => {
    const { fake } = mount({});
    fireEvent.click(screen.getByTitle("Personnalisation"));
    await waitFor(() => expect(fake.calls("open_settings").map((c) => c.args)).toEqual([{ tab: null }]));
  });
});

describe("the top bar", () => {
  it("focuses the search field when the page opens and clears it with its button", () => {
    // Welcomed: the first start's template picker, a modal dialog, would hold the focus.
    mount({ welcomed: true });
    const search = screen.getByLabelText("Rechercher") as HTMLInputElement;
    expect(document.activeElement).toBe(search);
    expect(screen.getByText("Entrée pour lancer")).toBeTruthy();
    fireEvent.change(search, { target: { value: "bloc" } });
    expect(screen.queryByText("Entrée pour lancer")).toBeNull();
    search.blur();
    fireEvent.click(screen.getByLabelText("Effacer la recherche"));
    expect(search.value).toBe("");
    expect(document.activeElement).toBe(search);
  });

  it("offers the new-item menu by mode, closing it before each item and on a click outside", async () => {
    const newLink = vi.fn();
    const { q } = mount({}, { slots: { newLink, startRoutine: undefined, newGroup: undefined } });
    const open = () => fireEvent.click(screen.getByText("Nouveau").closest("button") as HTMLElement);
    open();
    const menu = within(screen.getByRole("menu", { name: "Nouveau" }));
    expect(menu.getAllByRole("menuitem").map((i) => i.textContent)).toEqual([
      " Lien web…",
      " Routine (plusieurs tuiles d'un coup)…",
      " Groupe…",
    ]);
    expect(menu.getAllByRole("menuitem").map((i) => (i as HTMLButtonElement).disabled)).toEqual([false, true, true]);
    fireEvent.click(menu.getByText("Lien web…", { exact: false }));
    // The menu goes first; the item runs once it is off the screen (a prompt holds the page).
    expect(screen.queryByRole("menu", { name: "Nouveau" })).toBeNull();
    expect(newLink).not.toHaveBeenCalled();
    await waitFor(() => expect(newLink).toHaveBeenCalledTimes(1));
    open();
    fireEvent.pointerDown(q(".main") as HTMLElement);
    expect(screen.queryByRole("menu", { name: "Nouveau" })).toBeNull();
  });

  it("marks the current view and switches through the board feature", () => {
    const toggleBoard = vi.fn();
    mount({}, { slots: { toggleBoard } });
    const simple = screen.getByTitle(/^Page simple/);
    const board = screen.getByTitle(/^Compartiments :/);
    expect(simple.className).toBe("on");
    fireEvent.click(simple);
    expect(toggleBoard).not.toHaveBeenCalled();
    fireEvent.click(board);
    expect(toggleBoard).toHaveBeenCalledTimes(1);
  });

  it("offers the settings in the bar only while the sidebar setting hides it", () => {
    const shown = mount({});
    expect(within(shown.q(".bar") as HTMLElement).queryByLabelText("Personnalisation")).toBeNull();
    shown.view.unmount();
    const hidden = mount({ settings: { sidebar: "masquee" } });
    expect(within(hidden.q(".bar") as HTMLElement).getByLabelText("Personnalisation")).toBeTruthy();
  });

  it("shows the editing switch in board mode, disabled until the board supplies it", () => {
    const first = mount({ boardOn: true }, { slots: { editing: undefined } });
    expect((screen.getByText("Organiser").closest("button") as HTMLButtonElement).disabled).toBe(true);
    first.view.unmount();
    const toggle = vi.fn();
    const reset = vi.fn();
    mount({ boardOn: true }, { slots: { editing: { on: true, toggle, reset } } });
    fireEvent.click(screen.getByText("Terminer").closest("button") as HTMLElement);
    fireEvent.click(screen.getByLabelText("Remettre la mise en page par défaut"));
    expect([toggle.mock.calls.length, reset.mock.calls.length]).toEqual([1, 1]);
  });
});

describe("the corner", () => {
  it("opens a menu whose checks follow the document, and closes it when the pointer leaves", async () => {
    const { q, doc } = mount({ hideTop: true });
    const button = screen.getByLabelText("Afficher ou masquer les barres");
    expect(button.getAttribute("title")).toBe("Afficher / masquer les barres");
    fireEvent.click(button);
    const menu = screen.getByRole("menu", { name: "Barres et affichage" });
    // Its tooltip would cover the menu's last entry, « Personnaliser ».
    expect(button.hasAttribute("title")).toBe(false);
    const items = within(menu).getAllByRole("menuitemcheckbox");
    expect(items.map((i) => [i.textContent, i.getAttribute("aria-checked")])).toEqual([
      [" Barre latérale Ctrl+B", "true"],
      [" Barre du haut Ctrl+J", "false"],
      [" Mode bureau", "false"],
    ]);
    fireEvent.click(items[2]);
    await waitFor(() => expect(doc().desktopMode).toBe(true));
    fireEvent.click(items[1]);
    expect(q(".bar")?.className).toBe("bar");
    fireEvent.mouseLeave(menu);
    expect(screen.queryByRole("menu", { name: "Barres et affichage" })).toBeNull();
    expect(button.getAttribute("title")).toBe("Afficher / masquer les barres");
  });

  it("hides its button when the document says so", () => {
    const { q } = mount({ hideCorner: true });
    expect(q(".chrome-btn")).toBeNull();
  });
});

describe("a double click on the main area in desktop mode", () => {
  it.each([
    [true, ".main", 1],
    [true, ".bar", 0],
    [true, ".empty", 0],
    [false, ".main", 0],
  ])("with desktop mode %s on %s sends the board behind %i time(s)", async (desktopMode, selector, count) => {
    const { q, fake } = mount({ desktopMode });
    fireEvent.doubleClick(q(selector) as HTMLElement);
    await new Promise((r) => setTimeout(r, 0));
    expect(fake.calls("desktop_front").map((c) => c.args)).toEqual(count ? [{ front: false }] : []);
  });
});

describe("the background layers", () => {
  const image = "data:image/jpeg;base64,AAAA";
  it.each([
    [{}, null, "", false],
    [{ background: "image", bgImage: image, bgBlur: 8 }, image, "blur(var(--bg-blur))", true],
    [{ background: "image", bgImage: image, bgBlur: 0 }, image, "", true],
    [{ background: "image", bgImage: "" }, null, "", false],
  ])("settings %j", (settings, shown, filter, dim) => {
    const { q } = mount({ settings });
    const layer = q(".bglayer") as HTMLElement;
    if (shown === null) {
      expect(layer.style.background).toBe("var(--bg)");
    } else {
      expect(layer.style.backgroundImage).toBe(`url("${shown}")`);
      expect(layer.style.backgroundSize).toBe("cover");
    }
    expect(layer.style.filter).toBe(filter);
    expect(q(".bgdim") !== null).toBe(dim);
  });
});

describe("what the features plug in", () => {
  it("shows stand-ins where no feature fills the board or the tile page", () => {
    const first = mount({ boardOn: true }, { slots: { board: undefined, simpleGrid: undefined } });
    expect(first.q("[data-placeholder]")?.getAttribute("data-placeholder")).toBe("board");
    fireEvent.change(screen.getByLabelText("Rechercher"), { target: { value: "x" } });
    expect(first.q("[data-placeholder]")?.getAttribute("data-placeholder")).toBe("tiles");
    first.view.unmount();
    mount({}, { slots: { simpleGrid: <div className="grid">grille</div>, widgets: <div className="widgets">horloge</div> } });
    expect(screen.getByText("grille")).toBeTruthy();
    expect(screen.getByText("horloge")).toBeTruthy();
  });

  it("hides the widget column while searching or when no widget is on", () => {
    const widgets = <div className="widgets">horloge</div>;
    const first = mount({ settings: { widgetClock: false } }, { slots: { widgets } });
    expect(screen.queryByText("horloge")).toBeNull();
    first.view.unmount();
    mount({}, { slots: { widgets } });
    fireEvent.change(screen.getByLabelText("Rechercher"), { target: { value: "x" } });
    expect(screen.queryByText("horloge")).toBeNull();
  });

  it("marks the frame while files are dragged over it and hands right clicks to the context menu", () => {
    const contextMenu = vi.fn();
    const { q } = mount({}, { slots: { dragOver: true, contextMenu } });
    expect(q(".app")?.className).toBe("app sb-complete dragover");
    fireEvent.contextMenu(q(".main") as HTMLElement);
    expect(contextMenu).toHaveBeenCalledTimes(1);
  });
});

describe("a transparent page without a compositor", () => {
  it("is drawn opaque until one starts, and transparent again while it runs; its empty hint names what it shows", async () => {
    let composited = false;
    const { fake, q, other } = mount(
      { desktopMode: true, veilScreens: ["*"], screen: "0,0", welcomed: true, boardOn: true, layouts: [{ id: "L", name: "Principale", panels: [] }], activeLayout: "L" },
      { commands: { compositor_state: () => ({ composited }) } },
    );
    const veil = () => document.documentElement.getAttribute("data-veil");
    await waitFor(() => expect(veil()).toBe("off"));
    // Opaque: an ordinary board, its top bar shown.
    expect(q(".bar")?.className).toBe("bar");
    expect(document.body.textContent).toContain(EMPTY_PAGE);
    expect(document.body.textContent).not.toContain(EMPTY_TRANSPARENT_PAGE);
    expect(fake.calls("compositor_state").map((c) => c.args)).toEqual([{ transparent: true }]);
    composited = true;
    await act(async () => other.emit("compositor-changed", { composited: true }));
    expect(veil()).toBe("on");
    expect(q(".bar")?.className).toBe("bar hidden");
    // No top bar, so no « Nouveau » named before Ctrl+J.
    expect(document.body.textContent).toContain(EMPTY_TRANSPARENT_PAGE);
    expect(document.body.textContent).not.toContain(EMPTY_PAGE);
    for (const payload of [null, {}, { composited: "non" }]) {
      await act(async () => other.emit("compositor-changed", payload));
      expect(veil()).toBe("on");
    }
    await act(async () => other.emit("compositor-changed", { composited: false }));
    expect(veil()).toBe("off");
  });
});
