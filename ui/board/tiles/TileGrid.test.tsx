import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mountAppWindow } from "../../app/testing/appWindow";
import { removeFakeShell } from "../../core/testing/fakeShell";
import { deferred } from "../../core/testing/fixtures";
import type { DataDocument, Tile } from "../../core/types";

beforeEach(() => {
  window.alert = vi.fn();
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function mount(fields: Record<string, unknown>, { query = "", commands = {} as Record<string, unknown> } = {}) {
  // Icon version 2: the kinds and icons of the fixture are kept at load.
  const { fake, net, view, q, doc } = mountAppWindow(
    { iconVer: 2, ...fields },
    { query, commands: { launch: null, inspect: { kind: "file", icon: null }, ...commands } },
  );
  const host = net.endpoint("host");
  const tiles = () => [...view.container.querySelectorAll(".grid .tile")] as HTMLElement[];
  const other = net.endpoint("autre");
  return {
    fake,
    view,
    q,
    tiles,
    doc,
    drop: (payload: unknown) => act(() => host.emit("shell-drag-drop", payload)),
    /** Another window sends its whole document, as after an edit there. */
    sync: (data: DataDocument) => act(() => other.emit("nusk-sync", { from: "autre", data })),
  };
}

function tile(id: string, group: string, extra: Partial<Tile> = {}): Tile {
  return { id, name: id, target: `C:\\${id}.exe`, group, fav: false, kind: "file", ...extra };
}

describe("file drops", () => {
  it("marks the window while files are over it and adds the dropped files to the first group", async () => {
    const { q, tiles, drop, doc } = mount({ groups: ["Outils", "Jeux"] });
    await drop({ type: "enter", paths: [], position: { x: 0, y: 0 } });
    expect(q(".app")?.classList.contains("dragover")).toBe(true);
    await drop({ type: "leave", paths: [], position: { x: 0, y: 0 } });
    expect(q(".app")?.classList.contains("dragover")).toBe(false);
    await drop({ type: "over", paths: [], position: { x: 0, y: 0 } });
    await drop({ type: "drop", paths: ["C:\\Apps\\Bloc.exe", "/home/moi/notes.txt", 7], position: { x: 10, y: 10 } });
    expect(q(".app")?.classList.contains("dragover")).toBe(false);
    await waitFor(() => expect(tiles().map((t) => t.getAttribute("aria-label"))).toEqual(["Bloc", "notes.txt"]));
    await waitFor(() =>
      expect(doc().tiles.map((t) => [t.target, t.group, t.kind])).toEqual([
        ["C:\\Apps\\Bloc.exe", "Outils", "file"],
        ["/home/moi/notes.txt", "Outils", "file"],
      ]),
    );
  });

  it("drops into the group of the tiles compartment under the point, in CSS pixels", async () => {
    const { drop, doc, view } = mount({ groups: ["Outils", "Jeux"] });
    const body = document.createElement("div");
    body.setAttribute("data-pgroup", "Jeux");
    const inner = document.createElement("span");
    body.appendChild(inner);
    view.container.appendChild(body);
    vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(2);
    const at = vi.fn((x: number, y: number) => (x === 50 && y === 30 ? inner : null));
    document.elementFromPoint = at;
    await drop({ type: "drop", paths: ["C:\\Bloc.exe"], position: { x: 100, y: 60 } });
    await waitFor(() => expect(doc().tiles.map((t) => t.group)).toEqual(["Jeux"]));
    // Once more on the same compartment: already there.
    await drop({ type: "drop", paths: ["C:\\Bloc.exe"], position: { x: 100, y: 60 } });
    await waitFor(() => expect(at).toHaveBeenCalledTimes(2));
    expect(doc().tiles).toHaveLength(1);
  });

  it("ignores payloads of the wrong shape", async () => {
    const { drop, tiles } = mount({ groups: ["Outils"] });
    for (const bad of [null, "drop", { type: "drop" }, { type: "drop", paths: "C:\\x" }]) await drop(bad);
    expect(tiles()).toHaveLength(0);
    expect(screen.getByText("Glisse ici des applications, dossiers, fichiers ou liens pour commencer.")).toBeTruthy();
  });
});

describe("inspection of new tiles", () => {
  it("applies concurrent answers to the current document, each to its own tile", async () => {
    const answers = new Map<string, ReturnType<typeof deferred<unknown>>>();
    const { doc, drop } = mount(
      { groups: ["G"] },
      {
        commands: {
          inspect: (args: Record<string, unknown>) => {
            const d = deferred<unknown>();
            answers.set(String(args.target), d);
            return d.promise;
          },
        },
      },
    );
    await drop({ type: "drop", paths: ["/a", "/b"], position: { x: 0, y: 0 } });
    await waitFor(() => expect([...answers.keys()]).toEqual(["/a", "/b"]));
    await act(async () => {
      answers.get("/b")?.resolve({ kind: "dir", icon: null });
      answers.get("/a")?.resolve({ kind: "file", icon: "UE5H" });
    });
    await waitFor(() =>
      expect(doc().tiles.map((t) => [t.target, t.kind, t.icon])).toEqual([
        ["/a", "file", "UE5H"],
        ["/b", "dir", undefined],
      ]),
    );
  });

  it("drops an answer for a target that changed meanwhile, and retries a failed request at the next change", async () => {
    const first = deferred<unknown>();
    let n = 0;
    const { doc, drop, sync, fake } = mount(
      { groups: ["G"], tiles: [{ id: "a", name: "a", target: "/vieux", group: "G", fav: false }] },
      {
        commands: {
          inspect: (args: Record<string, unknown>) => {
            n += 1;
            if (n === 1) return first.promise;
            if (args.target === "/b" && n === 2) throw "échec";
            return { kind: "file", icon: null };
          },
        },
      },
    );
    await waitFor(() => expect(fake.calls("inspect")).toHaveLength(1));
    // The tile gets another target (in another window) while its inspection runs.
    await sync({ ...doc(), tiles: [{ id: "a", name: "a", target: "/neuf", group: "G", fav: false }] });
    await waitFor(() => expect(doc().tiles[0].target).toBe("/neuf"));
    await act(async () => first.resolve({ kind: "dir", icon: "X" }));
    expect(doc().tiles[0]).toEqual({ id: "a", name: "a", target: "/neuf", group: "G", fav: false });
    // Its id stays in the sent set: it is not asked again in this window.
    await drop({ type: "drop", paths: ["/b"], position: { x: 0, y: 0 } });
    await waitFor(() => expect(fake.calls("inspect").map((c) => c.args.target)).toEqual(["/vieux", "/b"]));
    await drop({ type: "drop", paths: ["/c"], position: { x: 0, y: 0 } });
    await waitFor(() => expect(doc().tiles.map((t) => t.kind)).toEqual([undefined, "file", "file"]));
    expect(fake.calls("inspect").map((c) => c.args.target)).toEqual(["/vieux", "/b", "/b", "/c"]);
  });

  it("never inspects from a secondary window", async () => {
    const { fake } = mount({ groups: ["G"], tiles: [{ id: "a", name: "a", target: "/x", group: "G" }] }, { query: "?screen=0,0" });
    await act(async () => {});
    expect(fake.calls("inspect")).toHaveLength(0);
  });
});

describe("tiles", () => {
  const two = { groups: ["G"], tiles: [tile("a", "G", { args: "--neuf" }), tile("b", "G")] };

  it("launches on click, Enter and Space, with the arguments only when there are some", async () => {
    const { fake, tiles } = mount(two);
    fireEvent.click(tiles()[0]);
    fireEvent.keyDown(tiles()[1], { key: "Enter" });
    fireEvent.keyDown(tiles()[1], { key: " " });
    await waitFor(() =>
      expect(fake.calls("launch").map((c) => c.args)).toEqual([
        { target: "C:\\a.exe", args: "--neuf" },
        { target: "C:\\b.exe" },
        { target: "C:\\b.exe" },
      ]),
    );
  });

  it("says when a launch fails", async () => {
    const { tiles } = mount(two, {
      commands: {
        launch: () => {
          throw "introuvable";
        },
      },
    });
    fireEvent.click(tiles()[0]);
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith("Impossible d'ouvrir : introuvable"));
  });

  it("toggles the favourite and deletes from the actions strip without launching", async () => {
    const { fake, tiles, doc } = mount({ ...two, workspaces: [{ id: "r", name: "R", tiles: ["a", "b"] }] });
    const acts = within(tiles()[0]);
    fireEvent.click(acts.getByRole("button", { name: "Favori" }));
    await waitFor(() => expect(acts.getByRole("button", { name: "Favori" }).getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(within(tiles()[1]).getByRole("button", { name: "Supprimer" }));
    await waitFor(() => expect(doc().tiles.map((t) => [t.id, t.fav])).toEqual([["a", true]]));
    expect(doc().workspaces[0].tiles).toEqual(["a"]);
    expect(fake.calls("launch")).toHaveLength(0);
  });

  it("moves by dragging past 6 pixels, and a shorter move is a click", async () => {
    const { fake, tiles, doc } = mount({ groups: ["G"], tiles: [tile("a", "G"), tile("b", "G"), tile("c", "G")] });
    const [a, , c] = tiles();
    document.elementFromPoint = () => c;
    fireEvent.pointerDown(a, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 14, clientY: 14 });
    expect(a.classList.contains("dragging")).toBe(false);
    fireEvent.pointerUp(window, { clientX: 14, clientY: 14 });
    fireEvent.click(a);
    await waitFor(() => expect(fake.calls("launch")).toHaveLength(1));

    fireEvent.pointerDown(a, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 20, clientY: 10 });
    expect(a.classList.contains("dragging")).toBe(true);
    expect(c.classList.contains("over")).toBe(true);
    fireEvent.pointerUp(window, { clientX: 20, clientY: 10 });
    fireEvent.click(a);
    await waitFor(() => expect(doc().tiles.map((t) => t.id)).toEqual(["b", "c", "a"]));
    expect(fake.calls("launch")).toHaveLength(1);
    expect(tiles().some((t) => t.classList.contains("dragging") || t.classList.contains("over"))).toBe(false);
  });

  it("copies onto a sidebar group with Ctrl held", async () => {
    const { tiles, doc, view } = mount({ groups: ["G", "H"], tiles: [tile("a", "G", { fav: true, icon: "PNG" })] });
    const entry = view.container.querySelector('[data-group="H"]') as HTMLElement;
    document.elementFromPoint = () => entry;
    for (let i = 0; i < 2; i++) {
      fireEvent.pointerDown(tiles()[0], { button: 0, clientX: 0, clientY: 0 });
      fireEvent.pointerMove(window, { clientX: 30, clientY: 0 });
      fireEvent.pointerUp(window, { clientX: 30, clientY: 0, ctrlKey: true });
    }
    await waitFor(() =>
      expect(doc().tiles.map((t) => [t.group, t.fav, t.icon])).toEqual([
        ["G", true, "PNG"],
        ["H", true, "PNG"],
      ]),
    );
  });
});

describe("icons", () => {
  it.each([
    { what: "emoji over everything", extra: { emoji: "🎮", kind: "dir", icon: "X", color: "#112233" }, cls: "ico custom", text: "🎮" },
    { what: "folder", extra: { kind: "dir", icon: "X" }, cls: "ico folder", text: "" },
    { what: "extracted icon", extra: { kind: "file", icon: "QUJD" }, cls: "ico img", text: "" },
    { what: "initials", extra: { kind: "missing", name: "bloc" }, cls: "ico", text: "BL" },
  ])("$what", ({ extra, cls, text }) => {
    const { q } = mount({ groups: ["G"], tiles: [tile("a", "G", extra)] });
    const icon = q(".tile .ico") as HTMLElement;
    expect(icon.className).toBe(cls);
    expect(icon.textContent).toBe(text);
    if (cls === "ico img") expect(icon.getAttribute("src")).toBe("data:image/png;base64,QUJD");
  });

  it("asks the configured favicon service with an encoded query, then falls back to the initials", () => {
    const { q } = mount({
      groups: ["G"],
      settings: { faviconService: "https://icones.example/f" },
      tiles: [tile("a", "G", { kind: "url", name: "example.org", target: "https://www.example.org/x" })],
    });
    const img = q(".tile img.ico") as HTMLImageElement;
    expect(img.getAttribute("src")).toBe("https://icones.example/f?domain=www.example.org&sz=64");
    fireEvent.error(img);
    const initials = q(".tile .ico") as HTMLElement;
    expect(initials.tagName).toBe("DIV");
    expect(initials.textContent).toBe("EX");
    expect(initials.style.background).not.toBe("");
  });
});

describe("groups and routines", () => {
  it.each(["Tout", "★ Favoris", "__nouveau_groupe__", "G", "  "])("the new-group prompt ignores %j", async (answer) => {
    window.prompt = vi.fn(() => answer);
    const { doc, view } = mount({ groups: ["G"] });
    fireEvent.click(screen.getByTitle("Nouveau groupe"));
    await act(async () => {});
    expect(doc().groups).toEqual(["G"]);
    expect(view.container.querySelectorAll(".navlist .nav").length).toBe(4);
  });

  it("adds a new group and makes it the current one", async () => {
    window.prompt = vi.fn(() => "  Travail ");
    const { view } = mount({ groups: ["G"] });
    fireEvent.click(screen.getByTitle("Nouveau groupe"));
    await waitFor(() => expect(view.container.querySelector(".nav.on")?.textContent).toBe("Travail"));
  });

  it("adds a web link from the prompt", async () => {
    window.prompt = vi.fn(() => " https://www.example.org ");
    const { doc } = mount({ groups: ["G"] });
    fireEvent.click(screen.getByText("Nouveau").closest("button") as HTMLElement);
    fireEvent.click(screen.getByText("Lien web…", { exact: false }));
    await waitFor(() => expect(doc().tiles.map((t) => [t.name, t.target, t.group])).toEqual([["example.org", "https://www.example.org", "G"]]));
  });

  it("records a routine from the selection and launches its tiles 350 ms apart", async () => {
    const { tiles, fake, q, doc } = mount({ groups: ["G"], tiles: [tile("a", "G"), tile("b", "G"), tile("c", "G")] });
    fireEvent.click(screen.getByText("Nouveau").closest("button") as HTMLElement);
    fireEvent.click(screen.getByText("Routine (plusieurs tuiles d'un coup)…", { exact: false }));
    const save = (await screen.findByRole("button", { name: "Enregistrer" })) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.click(tiles()[2]);
    fireEvent.click(tiles()[0]);
    fireEvent.click(tiles()[1]);
    fireEvent.click(tiles()[1]);
    expect(screen.getByText("2 tuile(s) sélectionnée(s) — clique sur les tuiles")).toBeTruthy();
    expect(tiles().map((t) => t.classList.contains("sel"))).toEqual([true, false, true]);
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("Nom de la routine"), { target: { value: " Matin " } });
    fireEvent.click(save);
    expect(fake.calls("launch")).toHaveLength(0);
    await waitFor(() => expect(doc().workspaces.map((r) => [r.name, r.tiles])).toEqual([["Matin", ["c", "a"]]]));
    expect(q(".wsedit")).toBeNull();

    vi.useFakeTimers();
    const chip = screen.getByRole("button", { name: "▶ Matin" });
    expect(chip.getAttribute("title")).toBe("2 éléments");
    fireEvent.click(chip);
    await act(async () => {});
    expect(fake.calls("launch").map((c) => c.args.target)).toEqual(["C:\\c.exe"]);
    await act(async () => void vi.advanceTimersByTime(349));
    expect(fake.calls("launch")).toHaveLength(1);
    await act(async () => void vi.advanceTimersByTime(1));
    expect(fake.calls("launch").map((c) => c.args.target)).toEqual(["C:\\c.exe", "C:\\a.exe"]);
  });

  it("removes a routine only after OK", async () => {
    const confirm = vi.fn(() => false);
    window.confirm = confirm;
    const { doc } = mount({ groups: ["G"], workspaces: [{ id: "r", name: "Soir", tiles: [] }] });
    fireEvent.click(screen.getByRole("button", { name: "Supprimer la routine" }));
    await act(async () => {});
    expect(confirm).toHaveBeenCalledWith("Supprimer la routine « Soir » ?");
    expect(screen.getByRole("button", { name: "▶ Soir" })).toBeTruthy();
    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole("button", { name: "Supprimer la routine" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "▶ Soir" })).toBeNull());
    await waitFor(() => expect(doc().workspaces).toEqual([]));
  });

  it("searches every group, and says when nothing matches", () => {
    const { tiles } = mount({ groups: ["G", "H"], tiles: [tile("a", "G"), tile("b", "H")] });
    fireEvent.click(screen.getByText("H"));
    expect(tiles().map((t) => t.dataset.tile)).toEqual(["b"]);
    fireEvent.change(screen.getByLabelText("Rechercher"), { target: { value: "A.EXE" } });
    expect(tiles().map((t) => t.dataset.tile)).toEqual(["a"]);
    fireEvent.change(screen.getByLabelText("Rechercher"), { target: { value: "zzz" } });
    expect(screen.getByText("Aucun résultat.")).toBeTruthy();
  });
});
