import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NativeItem } from "../../core/nativeMenu";
import { installFakeShell, removeFakeShell, type FakeShell } from "../../core/testing/fakeShell";
import { SEPARATOR, type MenuEntry } from "../../core/menu";
import { NATIVE_MENU_FAILED } from "./nativeBridge";
import { menuTargetOf } from "./openContextMenu";
import { makeDeps, P, T } from "./testing";
import { useContextMenu, type ContextMenuDeps } from "./useContextMenu";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

const tiles = [T("t1", { name: "Bloc-notes" })];
const panels = [P("p1", { title: "Travail", kind: "tiles", source: "Général", tab: "g", tabOn: true }), P("p2", { title: "Notes", tab: "g", tabOn: false }), P("z", { kind: "zone", title: "" })];

/** A board-like page: fields, a dialog, a compartment with two tabs and a tile, a zone's wallpaper layer. */
function Page({ deps }: { deps: ContextMenuDeps }) {
  const { contextMenu, overlay } = useContextMenu(deps);
  return (
    <div className="app" data-testid="app" onContextMenu={contextMenu}>
      <input aria-label="Rechercher" />
      <textarea aria-label="texte" />
      <select aria-label="choix">
        <option>a</option>
      </select>
      <div contentEditable suppressContentEditableWarning data-testid="editable">
        <span data-testid="in-editable">x</span>
      </div>
      <div className="dialog" data-testid="dialog">
        <span data-testid="in-dialog">dialogue</span>
      </div>
      <div className="overlay" data-testid="overlay" />
      <div className="modal" data-testid="modal" />
      <div className="ctxmenu" data-testid="own-menu" />
      <div className="board">
        <div className="panel" data-panel="p1" data-testid="panel">
          <div className="phead">
            <button type="button" data-tabof="p1" data-testid="tab1">Travail</button>
            <button type="button" data-tabof="p2" data-testid="tab2">Notes</button>
          </div>
          <div className="pbody">
            <div className="tile" data-tile="t1" data-testid="tile">
              <span data-testid="tile-name">Bloc-notes</span>
            </div>
            <div className="tile" data-tile="gone" data-testid="stale-tile" />
          </div>
        </div>
        <div className="zmask" data-panel="z" data-testid="zmask" />
        <div className="panel" data-panel="old" data-testid="stale-panel" />
      </div>
      <div data-testid="background" />
      {overlay}
    </div>
  );
}

describe("menuTargetOf", () => {
  it.each([
    ["the search field", "Rechercher", "own"],
    ["a text area", "texte", "own"],
    ["a select", "choix", "own"],
  ])("leaves %s its own menu", (_what, label, kind) => {
    const deps = makeDeps({ panels, tiles }) as unknown as ContextMenuDeps;
    render(<Page deps={deps} />);
    expect(menuTargetOf(screen.getByLabelText(label), tiles, panels).kind).toBe(kind);
  });

  it.each([
    ["editable content", "in-editable", "own", undefined],
    ["the page's own menu", "own-menu", "own", undefined],
    ["a dialog", "in-dialog", "none", undefined],
    ["an overlay", "overlay", "none", undefined],
    ["a modal box", "modal", "none", undefined],
    ["a tile", "tile-name", "tile", "t1"],
    ["a tile that is gone, inside its compartment", "stale-tile", "panel", "p1"],
    ["the shown tab", "tab1", "panel", "p1"],
    ["a hidden tab", "tab2", "panel", "p2"],
    ["a compartment", "panel", "panel", "p1"],
    ["a rolled zone's wallpaper layer", "zmask", "panel", "z"],
    ["a compartment of another layout", "stale-panel", "background", undefined],
    ["the background", "background", "background", undefined],
  ])("a right click on %s gives %s", (_what, testId, kind, id) => {
    const deps = makeDeps({ panels, tiles }) as unknown as ContextMenuDeps;
    render(<Page deps={deps} />);
    const target = menuTargetOf(screen.getByTestId(testId), tiles, panels);
    expect(target.kind).toBe(kind);
    if (target.kind === "tile") expect(target.tile.id).toBe(id);
    if (target.kind === "panel") expect(target.panel.id).toBe(id);
  });

  it("reads a text node as its element", () => {
    render(<Page deps={makeDeps({ panels, tiles }) as unknown as ContextMenuDeps} />);
    const text = screen.getByTestId("tile-name").firstChild!;
    expect(menuTargetOf(text, tiles, panels).kind).toBe("tile");
  });
});

describe("useContextMenu", () => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  });

  function mount(popup: unknown) {
    const fake: FakeShell = installFakeShell({ ops: { "menu.popup": popup } });
    const deps = makeDeps({ panels, tiles });
    render(<Page deps={deps as unknown as ContextMenuDeps} />);
    return { fake, deps };
  }

  function rightClick(testId: string, x = 30, y = 40): MouseEvent {
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y });
    act(() => {
      screen.getByTestId(testId).dispatchEvent(event);
    });
    return event;
  }

  const refuse = () => {
    throw "Menu impossible";
  };

  /** The id the native menu gave the item with this text. */
  function idOf(items: NativeItem[], text: string): number | null {
    for (const item of items) {
      if (item.type === "submenu") {
        const inner = idOf(item.items, text);
        if (inner !== null) return inner;
      } else if (item.type !== "separator" && item.text === text) {
        return item.id;
      }
    }
    return null;
  }

  it("shows the tile menu natively and runs the chosen entry", async () => {
    const { fake, deps } = mount((args: { items: NativeItem[] }) => idOf(args.items, "Supprimer"));
    const event = rightClick("tile-name");
    expect(event.defaultPrevented).toBe(true);
    await waitFor(() => expect(deps.tiles.removeTile).toHaveBeenCalledWith("t1"));
    expect(fake.ops.map((o) => o.name)).toEqual(["menu.popup"]);
    expect(document.querySelector("body > .ctxmenu")).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it("opens the hidden tab's own compartment menu", async () => {
    const { fake, deps } = mount((args: { items: NativeItem[] }) => idOf(args.items, "Envoyer derrière les autres"));
    rightClick("tab2");
    await waitFor(() => expect(deps.board.sendToBack).toHaveBeenCalledWith("p2"));
    expect(idOf(fake.ops[0].args.items as NativeItem[], "Fusionner dans « Travail »")).toBeNull();
  });

  it("falls back on the page's menu at the click, flattened, when the native menu fails", async () => {
    mount(refuse);
    rightClick("background", 30, 40);
    const menu = await screen.findByRole("menu");
    expect(warn).toHaveBeenCalledWith(NATIVE_MENU_FAILED, "Menu impossible");
    expect(menu.style.left).toBe("30px");
    expect(menu.style.top).toBe("40px");
    // The "Affichage" submenu is drawn in place as a disabled title.
    const title = screen.getByRole("menuitem", { name: "Affichage" }) as HTMLButtonElement;
    expect(title.disabled).toBe(true);
    expect(screen.getByRole("menuitemcheckbox", { name: /Barre latérale/ })).toBeTruthy();
  });

  it("runs an entry of the page's menu and closes it", async () => {
    const { deps } = mount(refuse);
    rightClick("tile-name");
    fireEvent.click(await screen.findByRole("menuitem", { name: "Ouvrir" }));
    expect(deps.tiles.launchTile).toHaveBeenCalledWith(tiles[0]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("tries the native menu again at the next opening", async () => {
    let calls = 0;
    const { fake } = mount(() => {
      calls += 1;
      if (calls === 1) throw "Menu impossible";
      return null;
    });
    rightClick("background");
    await screen.findByRole("menu");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    rightClick("background");
    await waitFor(() => expect(fake.ops).toHaveLength(2));
    await act(async () => {});
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("keeps one page menu at a time: a new right click replaces it", async () => {
    mount(refuse);
    rightClick("background", 10, 10);
    await screen.findByRole("menu");
    fireEvent.pointerDown(screen.getByTestId("tile"));
    rightClick("tile-name", 60, 70);
    await waitFor(() => expect(screen.getByRole("menuitem", { name: "Ouvrir" })).toBeTruthy());
    expect(document.querySelectorAll("body > .ctxmenu")).toHaveLength(1);
    expect(screen.getByRole("menu").style.left).toBe("60px");
  });

  it.each([
    ["the search field", () => screen.getByLabelText("Rechercher"), false],
    ["editable content", () => screen.getByTestId("in-editable"), false],
    ["an open dialog", () => screen.getByTestId("in-dialog"), true],
  ])("shows no menu of its own for %s (web view's menu suppressed: %s)", async (_what, el, suppressed) => {
    const { fake } = mount(refuse);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    act(() => {
      el().dispatchEvent(event);
    });
    await act(async () => {});
    expect(event.defaultPrevented).toBe(suppressed);
    expect(fake.ops).toEqual([]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("builds the menu from the state at the moment of the click", async () => {
    const { fake } = mount(null);
    rightClick("panel");
    await waitFor(() => expect(fake.ops).toHaveLength(1));
    const items = fake.ops[0].args.items as NativeItem[];
    const colour = items.find((i) => i.type === "submenu" && i.text === "Couleur");
    expect(colour && colour.type === "submenu" ? colour.items[0] : null).toMatchObject({ text: "Aucune couleur" });
  });
});

describe("a feature's own menu (openMenu)", () => {
  afterEach(() => vi.restoreAllMocks());

  function FeaturePage({ deps, entries }: { deps: ContextMenuDeps; entries: MenuEntry[] }) {
    const { contextMenu, openMenu, overlay } = useContextMenu(deps);
    return (
      <div className="app" onContextMenu={contextMenu}>
        <div data-testid="background" />
        <button type="button" onClick={() => openMenu(entries, { x: 70, y: 80 })}>
          entrée
        </button>
        {overlay}
      </div>
    );
  }

  function mount(popup: unknown) {
    const fake = installFakeShell({ ops: { "menu.popup": popup } });
    const chosen = vi.fn();
    const entries: MenuEntry[] = [{ label: "Épingler en haut", onClick: chosen }, SEPARATOR, { label: "Copier le chemin", onClick: () => {} }];
    render(<FeaturePage deps={makeDeps({ panels, tiles }) as unknown as ContextMenuDeps} entries={entries} />);
    return { fake, chosen };
  }

  it("shows the entries natively and runs the chosen one", async () => {
    const { fake, chosen } = mount((args: { items: NativeItem[] }) => (args.items[0].type === "text" ? args.items[0].id : null));
    fireEvent.click(screen.getByText("entrée"));
    await waitFor(() => expect(chosen).toHaveBeenCalledTimes(1));
    expect((fake.ops[0].args.items as NativeItem[]).map((i) => i.type)).toEqual(["text", "separator", "text"]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("falls back on the page's menu at the point given, in place of an open one", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { chosen } = mount(() => {
      throw "Menu impossible";
    });
    act(() => {
      screen.getByTestId("background").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
    });
    await screen.findByRole("menu");
    fireEvent.click(screen.getByText("entrée"));
    await waitFor(() => expect(screen.getByRole("menu").style.left).toBe("70px"));
    expect(screen.getByRole("menu").style.top).toBe("80px");
    expect(document.querySelectorAll("body > .ctxmenu")).toHaveLength(1);
    fireEvent.click(screen.getByRole("menuitem", { name: "Épingler en haut" }));
    expect(chosen).toHaveBeenCalledTimes(1);
  });
});
