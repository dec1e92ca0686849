import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ScreenInfo } from "../../core/commands";
import { installFakeShell, removeFakeShell, type FakeShellScript } from "../../core/testing/fakeShell";
import { screenInfo } from "../../core/testing/fixtures";
import type { DataDocument, DataUpdate, Layout } from "../../core/types";
import { NO_OWN_LOOK } from "./apply";
import { TemplateCatalogue, type Template, type TemplateMode } from "./catalogue";
import { NOT_TEMPLATES, NOTHING_TO_EXPORT, exportedNotice, importedNotice } from "./transfer";
import { useTemplates } from "./useTemplates";

const builtIn = (name: string) => TemplateCatalogue.find((t) => t.name === name)!;
const TEMPETE_PHOTO = "/assets/tempete.jpg";
const WALLPAPER = "data:image/jpeg;base64,V1A=";
const PHOTO_DATA = "data:image/jpeg;base64,/9j/";

let alerts: string[];
beforeEach(() => {
  alerts = [];
  window.alert = vi.fn((text?: string) => void alerts.push(String(text)));
});
afterEach(removeFakeShell);

function doc(fields: Partial<DataDocument> = {}): DataDocument {
  return {
    v: 2,
    iconVer: 2,
    groups: [],
    tiles: [],
    workspaces: [],
    layouts: [{ id: "L", name: "Principale", panels: [] }],
    activeLayout: "L",
    ...fields,
  } as DataDocument;
}

const panel = (id: string) => ({ id, kind: "notes", title: "N", x: 0, y: 0, w: 4, h: 4 });

interface Harness {
  current: () => DataDocument;
  api: () => ReturnType<typeof useTemplates>;
  closed: () => number;
  fetched: string[];
}

/** The templates hook of one window over a document that every update and settings patch change. */
function harness(
  initial: DataDocument,
  { screenKey = "A", screens = [] as ScreenInfo[], script = {} as FakeShellScript, fetchFails = false } = {},
): Harness {
  const fake = installFakeShell({ commands: { desktop_dir: "/home/u/Bureau", ...script.commands }, ops: script.ops });
  void fake;
  let data = initial;
  let closed = 0;
  const fetched: string[] = [];
  const setData = (update: DataUpdate) => {
    data = typeof update === "function" ? update(data) : update;
  };
  const patchSettings = (patch: Record<string, unknown>) => {
    data = { ...data, settings: { ...(data.settings ?? {}), ...patch } };
  };
  const fetchImpl = (async (address: string) => {
    fetched.push(address);
    if (fetchFails) throw new Error("réseau");
    // Served without a type, as the page scheme may.
    return new Response(new Uint8Array([0xff, 0xd8, 0xff, 0xe0]));
  }) as unknown as typeof fetch;
  let n = 0;
  const hook = renderHook(() =>
    useTemplates({
      page: { secondary: false, view: null },
      data,
      setData,
      patchSettings,
      screenKey,
      screens,
      closePicker: () => void closed++,
      makeId: () => `n${++n}`,
      render: () => WALLPAPER,
      fetchImpl,
    }),
  );
  return {
    current: () => data,
    api: () => {
      hook.rerender();
      return hook.result.current;
    },
    closed: () => closed,
    fetched,
  };
}

async function applyIn(h: Harness, mode: TemplateMode, t: Template) {
  await act(async () => h.api().setMode(mode));
  await act(async () => h.api().apply(t));
}

/** What a test compares: each layout as [id, name, compartments, has a look], and the layout shown on A. */
function summary(d: DataDocument) {
  const layouts = (d.layouts as Layout[]).map((l) => [l.id, l.name, l.panels.length, l.look !== undefined]);
  const shown = d.desktopMode === true ? d.screenLayout?.A : d.activeLayout;
  return { layouts, shown, palette: d.settings?.palette ?? null };
}

const perScreen = (layouts: Layout[], screenLayout: Record<string, string>) =>
  doc({ layouts, activeLayout: layouts[0].id, desktopMode: true, extra: ["B"], screen: "A", screenLayout });

describe("applying a template", () => {
  const empty = () => doc();
  const shownOnB = () => perScreen([{ id: "L", name: "Principale", panels: [] }], { A: "L", B: "L" });
  const namedTarget = (name: string) => () => doc({ layouts: [{ id: "L", name, panels: [panel("p")] as never }] });
  const otherNamed = (name: string) => () =>
    doc({ layouts: [{ id: "L", name: "Principale", panels: [] }, { id: "M", name, panels: [panel("p")] as never }] });

  it.each([
    // mode, template, target: the layouts after, the layout shown, the palette set.
    ["all", "Papier", "empty", empty, [["L", "Papier", 5, true]], "L", "sable"],
    ["layout", "Papier", "empty", empty, [["L", "Papier", 5, false]], "L", null],
    ["look", "Papier", "empty", empty, [["L", "Principale", 0, false]], "L", "sable"],
    ["all", "Tempête", "empty", empty, [["L", "Principale", 0, false]], "L", "nuit"],
    ["layout", "Tempête", "empty", empty, [["L", "Principale", 0, false]], "L", "nuit"],
    ["all", "Papier", "shown on another screen", shownOnB, [["L", "Principale", 0, false], ["n6", "Papier", 5, true]], "n6", "sable"],
    ["layout", "Papier", "named like it", namedTarget("Papier"), [["L", "Papier", 1, false]], "L", null],
    ["all", "Papier", "another so named", otherNamed("Papier"), [["L", "Principale", 0, false], ["M", "Papier", 1, false]], "M", "sable"],
    ["look", "Papier", "another so named", otherNamed("Papier"), [["L", "Principale", 0, false], ["M", "Papier", 1, false]], "L", "sable"],
  ])("mode %s, %s, target %s", async (mode, name, _target, fixture, layouts, shown, palette) => {
    const h = harness({ ...fixture(), welcomed: true });
    await applyIn(h, mode as TemplateMode, builtIn(name));
    expect(summary(h.current())).toEqual({ layouts, shown, palette });
    expect(h.closed()).toBe(1);
    if (mode !== "look" && builtIn(name).lookOnly !== true) expect(h.current().boardOn).toBe(true);
  });

  it("fills and renames the empty layout the first time, and only shows it the second time", async () => {
    const h = harness(doc({ layouts: [{ id: "L", name: "Principale", panels: [] }, { id: "K", name: "Autre", panels: [panel("k")] as never }] }));
    await applyIn(h, "all", builtIn("Bureau de travail"));
    const first = h.current();
    expect(summary(first).layouts).toEqual([["L", "Bureau de travail", 5, false], ["K", "Autre", 1, false]]);
    h.current().activeLayout = "K";
    await applyIn(h, "all", builtIn("Bureau de travail"));
    expect(summary(h.current())).toMatchObject({ layouts: summary(first).layouts, shown: "L" });
    expect(h.current().groups).toEqual(first.groups);
  });

  it("keeps the welcome open after a look at the first start, the board being still empty", async () => {
    const h = harness(doc());
    await applyIn(h, "all", builtIn("Tempête"));
    expect(h.current().settings?.palette).toBe("nuit");
    expect(h.closed()).toBe(0);
  });

  it("refuses a template without a look in the look mode, and keeps the picker open", async () => {
    const before = doc();
    const h = harness(before);
    await applyIn(h, "look", builtIn("Simple"));
    expect(alerts).toEqual([NO_OWN_LOOK]);
    expect(h.current()).toBe(before);
    expect(h.closed()).toBe(0);
  });

  it("names the own group after the title, made unique against the existing groups", async () => {
    const h = harness(doc({ groups: ["Mes applications"] }));
    await applyIn(h, "all", builtIn("Simple"));
    const own = h.current().layouts[0].panels.find((p) => p.kind === "tiles")!;
    expect(own).toMatchObject({ own: true, source: "Mes applications 2" });
    expect(h.current().groups).toEqual(["Mes applications", "Mes applications 2"]);
  });

  it.each([
    ["answers", "/home/u/Bureau", "/home/u/Bureau"],
    ["fails", () => Promise.reject("refusé"), ""],
  ])("puts the desktop folder into the folder compartment when desktop_dir %s", async (_how, answer, path) => {
    const h = harness(doc(), { script: { commands: { desktop_dir: answer } } });
    await applyIn(h, "all", builtIn("Bureau trié"));
    expect(h.current().layouts[0].panels.find((p) => p.kind === "folder")).toMatchObject({ path, fGroup: "type" });
  });

  it("stores the page photograph itself, keeps its address when it cannot be read, and renders a named wallpaper", async () => {
    const ok = harness(doc(), { fetchFails: false });
    await applyIn(ok, "all", builtIn("Tempête"));
    expect(ok.fetched).toEqual([TEMPETE_PHOTO]);
    expect(ok.current().settings).toMatchObject({ background: "image", accent: "#1f9e91" });
    expect(String(ok.current().settings?.bgImage)).toMatch(/^data:image\/jpeg;base64,/);

    const failing = harness(doc(), { fetchFails: true });
    await applyIn(failing, "all", builtIn("Tempête"));
    expect(failing.current().settings?.bgImage).toBe(TEMPETE_PHOTO);

    const drawn = harness(doc());
    await applyIn(drawn, "look", builtIn("Aurore"));
    expect(drawn.current().settings).toMatchObject({ bgImage: WALLPAPER, palette: "aubergine", bgBlur: 0 });
    expect(drawn.fetched).toEqual([]);
  });

  it("applies only the appearance keys of an imported look, and never fetches a foreign image", async () => {
    const foreign: Template = {
      id: "x",
      name: "Étranger",
      desc: "",
      icon: "sparkles",
      mine: true,
      lookOnly: true,
      lk: { s: { palette: "ocean", autoUpdate: false, escHides: false, hotkey: "Ctrl+Q", bgImage: "https://exemple.org/a.jpg" } },
    };
    const h = harness(doc({ settings: { bgImage: PHOTO_DATA } }));
    await applyIn(h, "all", foreign);
    expect(h.fetched).toEqual([]);
    expect(h.current().settings).toEqual({ bgImage: PHOTO_DATA, palette: "ocean" });
  });

  it("goes to the screen chosen in per-screen mode", async () => {
    const screens = [screenInfo({ key: "A", primary: true, name: "Un" }), screenInfo({ key: "B", name: "Deux" })];
    const h = harness(
      perScreen([{ id: "L", name: "Principale", panels: [] }, { id: "M", name: "Second", panels: [] }], { A: "L", B: "M" }),
      { screens },
    );
    expect(h.api().screens).toEqual([{ key: "A", name: "Un" }, { key: "B", name: "Deux" }]);
    await act(async () => h.api().setScreen("B"));
    await applyIn(h, "layout", builtIn("Simple"));
    expect(summary(h.current()).layouts).toEqual([["L", "Principale", 0, false], ["M", "Simple", 2, false]]);
  });
});

describe("saving and migrating templates", () => {
  it("saves the shown layout without compartment ids, with its look", async () => {
    const look = { s: { palette: "sable" } };
    const h = harness(doc({ layouts: [{ id: "L", name: "Principale", look, panels: [panel("p")] as never }] }));
    window.prompt = vi.fn(() => "  Le mien ");
    await act(() => h.api().saveLayout());
    expect(h.current().myTpls).toEqual([
      { id: "n1", name: "Le mien", desc: "Ton modèle.", icon: "sparkles", mine: true, panels: [{ kind: "notes", title: "N", x: 0, y: 0, w: 4, h: 4 }], lk: look },
    ]);
    expect(alerts).toEqual(["Modèle « Le mien » enregistré : tu le retrouveras dans « Appliquer un modèle… »."]);
  });

  it("turns old profiles into look-only templates in one update", () => {
    const h = harness(doc({ profiles: [{ id: "p1", name: "Soir", settings: { palette: "minuit" } }], myTpls: [] }));
    h.api();
    expect(h.current().profiles).toBeUndefined();
    expect(h.current().myTpls).toMatchObject([{ id: "p1", name: "Soir", lookOnly: true, mine: true, lk: { s: { palette: "minuit" } } }]);
  });
});

describe("export and import", () => {
  const mine = (name: string, extra: Record<string, unknown> = {}) => ({ id: `id-${name}`, name, desc: "d", icon: "sparkles", mine: true, panels: [], ...extra });

  function withFiles(fields: Partial<DataDocument>, files: Record<string, string>, chosen: string | null) {
    const written: Record<string, string> = {};
    const h = harness(doc(fields), {
      script: {
        commands: {
          read_text_file: ({ path }: Record<string, unknown>) => {
            if (!(String(path) in files)) throw "fichier introuvable";
            return files[String(path)];
          },
          write_text_file: ({ path, content }: Record<string, unknown>) => {
            written[String(path)] = String(content);
            return null;
          },
        },
        ops: { "dialog.save": chosen, "dialog.open": chosen === null ? null : [chosen] },
      },
    });
    return { h, written };
  }

  it("writes the whole stored list as one compact text, templates named like built-ins included", async () => {
    const stored = [mine("Simple"), mine("À moi", { lookOnly: true, lk: { s: { palette: "sable" } } })];
    const { h, written } = withFiles({ myTpls: stored }, {}, "/tmp/m.json");
    expect(h.api().list.map((t) => t.name)).not.toContain("À moi (importé)");
    expect(h.api().list.filter((t) => t.name === "Simple")).toHaveLength(1);
    await act(() => h.api().exportAll());
    expect(written["/tmp/m.json"]).toBe(`{"app":"ombrelune","kind":"modeles","version":1,"templates":${JSON.stringify(stored)}}`);
    expect(alerts).toEqual([exportedNotice(2)]);
  });

  it("says there is nothing to export, and stops silently when the dialog is cancelled", async () => {
    const none = withFiles({}, {}, "/tmp/m.json");
    await act(() => none.h.api().exportAll());
    expect(alerts).toEqual([NOTHING_TO_EXPORT]);
    const cancelled = withFiles({ myTpls: [mine("A")] }, {}, null);
    await act(() => cancelled.h.api().exportAll());
    expect(alerts).toEqual([NOTHING_TO_EXPORT]);
    expect(cancelled.written).toEqual({});
  });

  it("names imported templates so that none is taken, the same file twice included", async () => {
    const file = JSON.stringify({ app: "ombrelune", templates: [mine("Simple"), mine("Perso"), mine("Perso")] });
    const { h } = withFiles({ myTpls: [mine("Perso")] }, { "/f.json": file }, "/f.json");
    await act(() => h.api().importFile());
    await act(() => h.api().importFile());
    const names = (h.current().myTpls as Template[]).map((t) => t.name);
    expect(names).toEqual([
      "Perso",
      "Simple (importé)", "Perso (importé)", "Perso (importé 3)",
      "Simple (importé 3)", "Perso (importé 4)", "Perso (importé 5)",
    ]);
    const ids = (h.current().myTpls as Template[]).map((t) => t.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(alerts).toEqual([importedNotice(3), importedNotice(3)]);
  });

  it("takes a saved appearance without compartments, and brings odd geometry onto the grid", async () => {
    const file = JSON.stringify({
      app: "ombrelune",
      templates: [
        { name: "Look", lookOnly: true, lk: { s: { palette: "sable" } } },
        { name: "Grille", panels: [{ kind: "notes", x: "9", y: -3, w: 99, h: null }] },
      ],
    });
    const { h } = withFiles({}, { "/f.json": file }, "/f.json");
    await act(() => h.api().importFile());
    expect(h.current().myTpls).toMatchObject([
      { name: "Look", mine: true, lookOnly: true },
      { name: "Grille", panels: [{ kind: "notes", x: 0, y: 0, w: 24, h: 3 }] },
    ]);
  });

  it.each([
    ["another app", { app: "autre", templates: [mine("A")] }, `Import impossible : ${NOT_TEMPLATES}`],
    ["no template list", { app: "ombrelune" }, `Import impossible : ${NOT_TEMPLATES}`],
    ["compartments that are not records", { app: "ombrelune", templates: [{ name: "A", panels: [1, "x"] }] }, `Import impossible : ${NOT_TEMPLATES}`],
    ["not JSON", "{pas du json", /^Import impossible : /],
    ["an unreadable file", null, "Import impossible : fichier introuvable"],
  ])("refuses %s and leaves the document unchanged", async (_name, content, message) => {
    const files: Record<string, string> = content === null ? {} : { "/f.json": typeof content === "string" ? content : JSON.stringify(content) };
    const { h } = withFiles({ myTpls: [mine("Mien")] }, files, "/f.json");
    const before = h.current();
    await act(() => h.api().importFile());
    expect(h.current()).toBe(before);
    expect(alerts).toHaveLength(1);
    if (typeof message === "string") expect(alerts[0]).toBe(message);
    else expect(alerts[0]).toMatch(message);
  });
});
