import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DirEntry } from "../../core/commands";
import { FrameSlotsContext } from "../../core/frame/slots";
import { isAction, isSeparator, type MenuEntry } from "../../core/menu";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import { FolderView, type FolderViewProps } from "./FolderView";
import { folderFieldsOf } from "./logic";

const NOW = 1_780_000_000;
const entry = (name: string, extra: Partial<DirEntry> = {}): DirEntry => ({
  name,
  path: `/d/${name}`,
  is_dir: false,
  modified: NOW - 100,
  size: 2048,
  ...extra,
});
const LISTING = [entry("rapport.pdf"), entry("photo.png"), entry("Archives", { is_dir: true, size: 0 })];

const wholeListing = (entries: DirEntry[]) => ({ entries, folders: entries.filter((e) => e.is_dir).length, files: entries.filter((e) => !e.is_dir).length, counted_all: true });

/** A host whose answers the test releases by hand. */
function host() {
  const waiting: { name: string; args: Record<string, unknown>; resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
  const ask = (name: string) => (args: Record<string, unknown>) =>
    new Promise((resolve, reject) => waiting.push({ name, args, resolve, reject }));
  const fake = installFakeShell({
    commands: { list_dir: ask("list_dir"), search_dir: ask("search_dir"), allow_dir: null, inspect: { kind: "file", icon: null }, launch: ask("launch") },
  });
  /** Answers the oldest waiting call of `name`. */
  const answer = async (name: string, value: unknown, fail = false) => {
    const i = waiting.findIndex((w) => w.name === name);
    if (i < 0) throw new Error(`no ${name} call waiting`);
    const [call] = waiting.splice(i, 1);
    // The host lists a folder whole below its bound: entries and their counts.
    const answered = name === "list_dir" && Array.isArray(value) ? wholeListing(value as DirEntry[]) : value;
    await act(async () => (fail ? call.reject(value) : call.resolve(answered)));
    return call.args;
  };
  return { fake, waiting, answer };
}

let hidden = false;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(NOW * 1000);
  hidden = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

function mount(fields: Record<string, unknown>, more: Partial<FolderViewProps> = {}, openMenu?: (e: readonly MenuEntry[], at: { x: number; y: number }) => void) {
  const props = (f: Record<string, unknown>) => ({ ...folderFieldsOf({ path: "/d", ...f }), ...more });
  const outerMenu = vi.fn();
  const tree = (f: Record<string, unknown>) => (
    <FrameSlotsContext.Provider value={{ openMenu }}>
      <div onContextMenu={outerMenu}>
        <FolderView {...props(f)} />
      </div>
    </FrameSlotsContext.Provider>
  );
  const view = render(tree(fields));
  const names = () => [...view.container.querySelectorAll(".ftile .nm, .frow .fname")].map((n) => n.textContent);
  const skeleton = () => view.container.querySelector(".grid.skel") !== null;
  return { ...view, names, skeleton, outerMenu, update: (f: Record<string, unknown>) => view.rerender(tree(f)) };
}

const tick = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

describe("listing runs", () => {
  it("lists at once, sorts folders first, and polls every 4 s without drawing an unchanged answer again", async () => {
    const h = host();
    const v = mount({});
    expect(v.skeleton()).toBe(true);
    expect(await h.answer("list_dir", LISTING)).toEqual({ path: "/d" });
    expect(v.names()).toEqual(["Archives", "photo.png", "rapport.pdf"]);
    expect(v.container.querySelector(".fpath")?.textContent).toBe("d · 2 fichiers, 1 dossier");
    const first = v.container.querySelector(".ftile");
    await tick(4000);
    await h.answer("list_dir", JSON.parse(JSON.stringify(LISTING)));
    expect(v.container.querySelector(".ftile")).toBe(first);
    expect(h.fake.calls("list_dir")).toHaveLength(2);
  });

  it("skips its ticks while the page is hidden and runs one when it shows again", async () => {
    hidden = true;
    const h = host();
    const v = mount({});
    await tick(8000);
    expect(h.fake.calls("list_dir")).toHaveLength(0);
    expect(v.skeleton()).toBe(true);
    hidden = false;
    await act(async () => void document.dispatchEvent(new Event("visibilitychange")));
    expect(h.fake.calls("list_dir")).toHaveLength(1);
    await h.answer("list_dir", LISTING);
    expect(v.names()).toHaveLength(3);
  });

  it("ignores a replaced run's late answer and keeps the last entries when a tick fails", async () => {
    const h = host();
    const v = mount({});
    v.update({ path: "/e" });
    await h.answer("list_dir", LISTING);
    expect(v.skeleton()).toBe(true);
    expect(await h.answer("list_dir", [entry("neuf.txt", { path: "/e/neuf.txt" })])).toEqual({ path: "/e" });
    expect(v.names()).toEqual(["neuf.txt"]);
    await tick(4000);
    await h.answer("list_dir", "Dossier introuvable", true);
    expect(v.container.querySelector(".hint.err")?.textContent).toBe("Dossier introuvable");
    expect(v.names()).toEqual(["neuf.txt"]);
    await tick(4000);
    await h.answer("list_dir", [entry("neuf.txt", { path: "/e/neuf.txt" })]);
    expect(v.container.querySelector(".hint.err")).toBeNull();
  });

  it("shows the entries again after a filter change that the same answer serves", async () => {
    const h = host();
    const v = mount({});
    await h.answer("list_dir", LISTING);
    v.update({ fText: "rapport" });
    expect(v.skeleton()).toBe(true);
    await h.answer("list_dir", LISTING);
    expect(v.skeleton()).toBe(false);
    expect(v.names()).toEqual(["rapport.pdf"]);
    expect(v.container.querySelector(".hint")?.textContent).toBe("Filtre du compartiment");
  });
});

describe("search", () => {
  it("asks search_dir 300 ms after typing, with the type chosen, polling every 15 s", async () => {
    const h = host();
    const v = mount({});
    await h.answer("list_dir", LISTING);
    fireEvent.click(v.getByLabelText("Rechercher ou filtrer"));
    const field = v.getByPlaceholderText("Rechercher dans ce dossier…");
    fireEvent.change(field, { target: { value: "rapport" } });
    await tick(299);
    expect(h.fake.calls("search_dir")).toHaveLength(0);
    await tick(1);
    expect(await h.answer("search_dir", [])).toEqual({ path: "/d", query: "rapport", exts: [], dirsOnly: false });
    fireEvent.change(v.getByLabelText("Type de fichier"), { target: { value: "pdf" } });
    const found = [entry("rapport.pdf", { path: "/d/2024/rapport.pdf" })];
    expect(await h.answer("search_dir", found)).toEqual({ path: "/d", query: "rapport", exts: ["pdf"], dirsOnly: false });
    expect(v.container.querySelector(".ftile .sub")?.textContent).toBe("2024");
    expect(v.container.querySelector(".hint")?.textContent).toBe("Résultats · sous-dossiers inclus");
    await tick(14999);
    expect(h.fake.calls("search_dir")).toHaveLength(2);
    await tick(1);
    expect(h.fake.calls("search_dir")).toHaveLength(3);
  });

  it("starts afresh in another folder: the old words are not searched there", async () => {
    const h = host();
    const v = mount({});
    await h.answer("list_dir", LISTING);
    fireEvent.click(v.getByLabelText("Rechercher ou filtrer"));
    fireEvent.change(v.getByPlaceholderText("Rechercher dans ce dossier…"), { target: { value: "arch" } });
    await tick(300);
    await h.answer("search_dir", [LISTING[2]]);
    fireEvent.click(v.getByText("Archives", { selector: ".nm" }));
    expect(v.container.querySelector(".fsearch")).toBeNull();
    expect(await h.answer("list_dir", [])).toEqual({ path: "/d/Archives" });
    fireEvent.click(v.getByLabelText("Rechercher ou filtrer"));
    fireEvent.change(v.getByPlaceholderText("Rechercher dans ce dossier…"), { target: { value: "v" } });
    await tick(299);
    expect(h.fake.calls("search_dir").map((c) => c.args.query)).toEqual(["arch"]);
    await tick(1);
    expect(await h.answer("search_dir", [])).toEqual({ path: "/d/Archives", query: "v", exts: [], dirsOnly: false });
  });

  it("runs one search at a time: polls while it runs add none, and the next run's search goes when it ends", async () => {
    const h = host();
    const v = mount({ fDeep: true });
    expect(h.fake.calls("search_dir")).toHaveLength(1);
    await tick(3 * 15000);
    expect(h.fake.calls("search_dir")).toHaveLength(1);
    v.update({ fDeep: true, fText: "rapport" });
    await tick(15000);
    expect(h.fake.calls("search_dir")).toHaveLength(1);
    // The replaced run's answer is dropped; the new run asks at once.
    await h.answer("search_dir", LISTING);
    expect(h.fake.calls("search_dir").map((c) => c.args.query)).toEqual(["", "rapport"]);
    expect(v.skeleton()).toBe(true);
    await h.answer("search_dir", [LISTING[0]]);
    expect(v.names()).toEqual(["rapport.pdf"]);
    // Polling goes on once the search has answered.
    await tick(15000);
    expect(h.fake.calls("search_dir")).toHaveLength(3);
  });

  it("Escape clears the text, then closes the bar, without reaching the page", async () => {
    host();
    const v = mount({});
    const page = vi.fn();
    document.addEventListener("keydown", page);
    fireEvent.click(v.getByLabelText("Rechercher ou filtrer"));
    const field = v.getByPlaceholderText("Rechercher dans ce dossier…") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "x" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(field.value).toBe("");
    fireEvent.keyDown(field, { key: "Escape" });
    expect(v.container.querySelector(".fsearch")).toBeNull();
    expect(page).not.toHaveBeenCalled();
    document.removeEventListener("keydown", page);
  });
});

describe("entries", () => {
  it("opens a folder in place and goes back up, and starts a file, saying when it cannot", async () => {
    const h = host();
    const alert = vi.fn();
    window.alert = alert;
    const v = mount({});
    await h.answer("list_dir", LISTING);
    const up = v.getByLabelText("Dossier parent") as HTMLButtonElement;
    expect(up.disabled).toBe(true);
    fireEvent.click(v.getByText("Archives"));
    expect(await h.answer("list_dir", [])).toEqual({ path: "/d/Archives" });
    expect(v.getByText("Ce dossier est vide")).toBeTruthy();
    fireEvent.click(up);
    expect(up.disabled).toBe(true);
    await h.answer("list_dir", LISTING);
    fireEvent.keyDown(v.getByText("rapport.pdf").closest(".ftile") as HTMLElement, { key: "Enter" });
    expect(await h.answer("launch", "Accès refusé", true)).toEqual({ target: "/d/rapport.pdf" });
    expect(alert).toHaveBeenCalledWith("Impossible d'ouvrir : Accès refusé");
    Reflect.deleteProperty(window, "alert");
  });

  it("opens its own menu on a right click instead of the compartment's, and pins or hides through its callbacks", async () => {
    const h = host();
    const onPins = vi.fn();
    const onHide = vi.fn();
    const openMenu = vi.fn();
    const v = mount({ fPins: ["PHOTO.PNG"], fHide: ["doc"] }, { onPins, onHide }, openMenu);
    await h.answer("list_dir", LISTING);
    expect(v.names()).toEqual(["photo.png", "Archives", "rapport.pdf"]);
    fireEvent.contextMenu(v.getByText("rapport.pdf"), { clientX: 30, clientY: 40 });
    expect(v.outerMenu).not.toHaveBeenCalled();
    const [entries, at] = openMenu.mock.calls[0] as [MenuEntry[], { x: number; y: number }];
    expect(at).toEqual({ x: 30, y: 40 });
    expect(entries.map((e) => (isSeparator(e) ? "—" : (e as { label: string }).label))).toEqual([
      "Ouvrir",
      "Afficher dans l'Explorateur",
      "Copier le chemin",
      "—",
      "Masquer : PDF",
      "—",
      "Épingler en haut",
    ]);
    const run = (label: string) => {
      const found = entries.find((e) => isAction(e) && e.label === label);
      if (!found || !isAction(found)) throw new Error(label);
      found.onClick();
    };
    run("Épingler en haut");
    expect(onPins).toHaveBeenCalledWith(["PHOTO.PNG", "rapport.pdf"]);
    run("Masquer : PDF");
    expect(onHide).toHaveBeenCalledWith(["doc", "pdf"]);
    run("Afficher dans l'Explorateur");
    expect(h.waiting.at(-1)?.args).toEqual({ target: "/d" });

    fireEvent.contextMenu(v.getByText("photo.png"));
    const pinned = openMenu.mock.calls[1][0] as MenuEntry[];
    const unpin = pinned.at(-1);
    expect(unpin && isAction(unpin) && unpin.label).toBe("Désépingler");
    if (unpin && isAction(unpin)) unpin.onClick();
    expect(onPins).toHaveBeenLastCalledWith([]);
  });

  it("hides whole types except pinned entries, and shows them on demand", async () => {
    const h = host();
    const v = mount({ fHide: ["img", "pdf"], fPins: ["rapport.pdf"], fGroup: "type" });
    await h.answer("list_dir", [...LISTING, entry("plan.png")]);
    expect(v.names()).toEqual(["rapport.pdf", "Archives"]);
    expect([...v.container.querySelectorAll(".fsec-head")].map((s) => s.textContent)).toEqual(["Épinglés 1", "Dossiers 1"]);
    const toggle = v.getByLabelText("Afficher les éléments masqués");
    expect(toggle.title).toBe("2 élément(s) masqué(s) : cliquer pour les afficher");
    fireEvent.click(toggle);
    expect(v.names()).toEqual(["rapport.pdf", "Archives", "photo.png", "plan.png"]);
    fireEvent.click(v.getByText("Images"));
    expect(v.names()).toEqual(["rapport.pdf", "Archives"]);
  });

  it("says a folder was listed in part, counts what it holds, and says nothing more once a filter picks", async () => {
    const h = host();
    const v = mount({ view: "list" });
    const entries = [entry("Archives", { is_dir: true }), ...Array.from({ length: 9 }, (_, i) => entry(`f${String(i)}.txt`))];
    await h.answer("list_dir", { entries, folders: 10, files: 2000, counted_all: true });
    expect(v.container.querySelector(".fpath")?.textContent).toBe("d · 2000 fichiers, 10 dossiers");
    expect(v.container.querySelector(".fcut")?.textContent).toBe("Seuls les 10 premiers éléments sur 2\u202f010 sont affichés (dossiers d'abord) ; la recherche trouve les autres.");
    cleanup();
    const big = host();
    const w = mount({ view: "list" });
    await big.answer("list_dir", { entries, folders: 10, files: 99_990, counted_all: false });
    expect(w.container.querySelector(".fcut")?.textContent).toContain("sur plus de 100\u202f000 sont affichés");
  });

  it("draws 120 entries at first and 120 more on « Afficher la suite »", async () => {
    const h = host();
    const v = mount({ view: "list" });
    await h.answer("list_dir", Array.from({ length: 300 }, (_, i) => entry(`f${String(i).padStart(3, "0")}.txt`)));
    expect(v.names()).toHaveLength(120);
    const more = v.getByText("Afficher la suite (180 de plus)");
    fireEvent.click(more);
    expect(v.names()).toHaveLength(240);
    expect(more.textContent).toBe("Afficher la suite (60 de plus)");
  });

  it("loads page after page while the « more » element stays in view, and stops once it leaves", async () => {
    let report: ((records: { isIntersecting: boolean }[]) => void) | undefined;
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: (records: { isIntersecting: boolean }[]) => void) {
          report = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    // In view while fewer than 360 entries are drawn: a tall compartment.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const top = this.classList.contains("fmore") && document.querySelectorAll(".frow").length >= 360 ? 5000 : 100;
      return { top, bottom: top + 20, left: 0, right: 100, width: 100, height: 20, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
    });
    const h = host();
    const v = mount({ view: "list" });
    await h.answer("list_dir", Array.from({ length: 400 }, (_, i) => entry(`f${String(i).padStart(3, "0")}.txt`)));
    expect(v.names()).toHaveLength(120);
    await act(async () => report?.([{ isIntersecting: true }]));
    // The observer spoke once; each page drawn still in view asked for the next, until one left it out of view.
    expect(v.names()).toHaveLength(360);
    expect(v.getByText("Afficher la suite (40 de plus)")).toBeTruthy();
    vi.unstubAllGlobals();
  });
});
