import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  EXPORT_FILE_NAME,
  IMPORT_LIMIT_BYTES,
  INVALID_FILE,
  TOO_LARGE_FILE,
  documentFromExport,
  readExport,
  exportDocument,
  importDocument,
} from "./backup";
import { normalizeData } from "./data";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";

let alert: ReturnType<typeof vi.fn<(message?: unknown) => void>>;
beforeEach(() => {
  alert = vi.fn<(message?: unknown) => void>();
  window.alert = alert;
});
afterEach(() => {
  removeFakeShell();
});

const doc = normalizeData({ groups: ["Bureau"], tiles: [{ id: "t", name: "é", target: "x", group: "Bureau" }], inconnu: 1 });

describe("exportDocument", () => {
  it("writes the whole document, indented by two spaces, where the user chose", async () => {
    const fake = installFakeShell({
      ops: { "dialog.save": "/home/moi/nusk-sauvegarde.json" },
      commands: { write_text_file: null },
    });
    await exportDocument(doc);
    expect(fake.ops).toHaveLength(1);
    expect(fake.ops[0].args).toMatchObject({ defaultPath: EXPORT_FILE_NAME });
    expect(fake.calls("write_text_file").map((c) => c.args)).toEqual([
      { path: "/home/moi/nusk-sauvegarde.json", content: JSON.stringify(doc, null, 2) },
    ]);
    expect(alert).not.toHaveBeenCalled();
  });

  it.each([
    ["a cancelled dialog", { "dialog.save": null }],
    ["a failing dialog", {}],
  ])("writes nothing and says nothing after %s", async (_label, ops) => {
    const fake = installFakeShell({ ops, commands: { write_text_file: null } });
    await exportDocument(doc);
    expect(fake.calls("write_text_file")).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });

  it("says why a write failed", async () => {
    installFakeShell({
      ops: { "dialog.save": "/ro/x.json" },
      commands: {
        write_text_file: () => {
          throw "Read-only file system (os error 30)";
        },
      },
    });
    await exportDocument(doc);
    expect(alert).toHaveBeenCalledWith("Export impossible : Read-only file system (os error 30)");
  });
});

describe("documentFromExport", () => {
  it("normalises a document with tiles and groups", () => {
    const imported = documentFromExport('{"tiles": [], "groups": ["A"]}');
    expect(imported?.groups).toEqual(["A"]);
    expect(imported?.layouts.map((l) => l.name)).toEqual(["Principale"]);
    expect(imported?.iconVer).toBe(2);
    expect(imported?.v).toBe(2);
  });

  it.each([
    ['{"tiles": []}'],
    ['{"groups": ["A"]}'],
    ['{"tiles": 0, "groups": ["A"]}'],
    ['{"tiles": [], "groups": ""}'],
    ["[1, 2]"],
    ["null"],
    ['"texte"'],
    ["{pas du json"],
    [""],
    // Parses, but could never be encoded again by a save.
    [`{"tiles": [], "groups": ["A"], "x": ${"[".repeat(100_000)}${"]".repeat(100_000)}}`],
  ])("refuses %j", (text) => {
    expect(documentFromExport(text)).toBeNull();
  });
});

describe("the bounds of a backup", () => {
  const many = (n: number, item: (i: number) => unknown) => Array.from({ length: n }, (_, i) => item(i));
  const panel = (i: number) => ({ id: `p${i}`, kind: "tiles", x: 0, y: 0, w: 2, h: 2 });
  it.each([
    ["layouts", { layouts: many(201, (i) => ({ id: `l${i}`, name: `D${i}`, panels: [] })) }, "Sauvegarde refusée : 201 dispositions, au plus 200."],
    ["compartments of one layout", { layouts: [{ id: "a", name: "Petite", panels: [] }, { id: "b", name: "Énorme", panels: many(501, panel) }] }, "Sauvegarde refusée : la disposition « Énorme » a 501 compartiments, au plus 500."],
    ["compartments of an old single board", { board: many(501, panel) }, "Sauvegarde refusée : le tableau a 501 compartiments, au plus 500."],
    ["tiles", { tiles: many(20_001, (i) => ({ id: `t${i}`, name: "x", group: "A" })) }, "Sauvegarde refusée : 20001 tuiles, au plus 20000."],
    ["agendas", { calendars: many(101, (i) => ({ id: `c${i}`, url: "https://a.test/x.ics" })) }, "Sauvegarde refusée : 101 agendas, au plus 100."],
  ])("refuses too many %s with the count that broke the bound", async (_label, extra, reason) => {
    const doc = { tiles: [], groups: ["A"], ...extra };
    expect(readExport(JSON.stringify(doc))).toBe(reason);
    installFakeShell({ commands: { read_text_file: JSON.stringify(doc) } });
    expect(await importDocument("/x.json")).toBeNull();
    expect(alert).toHaveBeenCalledWith(reason);
  });

  it("takes a document at every bound", () => {
    const doc = {
      tiles: many(20_000, (i) => ({ id: `t${i}`, name: "x", group: "A" })),
      groups: ["A"],
      layouts: many(200, (i) => ({ id: `l${i}`, name: `D${i}`, panels: i === 0 ? many(500, panel) : [] })),
      calendars: many(100, (i) => ({ id: `c${i}`, url: "https://a.test/x.ics" })),
    };
    const read = readExport(JSON.stringify(doc));
    expect(typeof read).toBe("object");
    if (typeof read === "string") return;
    expect(read.layouts.length).toBe(200);
    expect(read.layouts[0].panels.length).toBe(500);
    expect(read.tiles.length).toBe(20_000);
  });
});

describe("importDocument", () => {
  it("reads the chosen path through the host", async () => {
    const fake = installFakeShell({ commands: { read_text_file: '{"tiles": [], "groups": ["A"]}' } });
    const imported = await importDocument("/home/moi/nusk-sauvegarde.json");
    expect(fake.calls("read_text_file")[0].args).toEqual({ path: "/home/moi/nusk-sauvegarde.json" });
    expect(imported?.groups).toEqual(["A"]);
    expect(alert).not.toHaveBeenCalled();
  });

  it("reads a picked file", async () => {
    const imported = await importDocument(new Blob(['{"tiles": [], "groups": ["B"], "neuf": true}']));
    expect(imported?.groups).toEqual(["B"]);
    expect(imported?.neuf).toBe(true);
  });

  it.each([
    ["a file without groups", { read_text_file: '{"tiles": []}' }],
    ["a file that is not JSON", { read_text_file: "{" }],
    ["a file that cannot be read", { read_text_file: () => { throw "stream did not contain valid UTF-8"; } }],
    ["a file nested too deep", { read_text_file: `{"tiles":[],"groups":["A"],"x":${"[".repeat(5000)}${"]".repeat(5000)}}` }],
  ])("shows Fichier invalide for %s", async (_label, commands) => {
    installFakeShell({ commands });
    expect(await importDocument("/x.json")).toBeNull();
    expect(alert).toHaveBeenCalledWith(INVALID_FILE);
  });

  it("says a file is too large, with the limit, for a path and for a picked file", async () => {
    installFakeShell({ commands: { read_text_file: () => { throw "fichier trop volumineux"; } } });
    expect(await importDocument("/gros.json")).toBeNull();
    const big = new Blob(["x"]);
    Object.defineProperty(big, "size", { value: IMPORT_LIMIT_BYTES + 1 });
    expect(await importDocument(big)).toBeNull();
    expect(alert.mock.calls).toEqual([[TOO_LARGE_FILE], [TOO_LARGE_FILE]]);
  });

  it.each([[null], [undefined], [""]])("does nothing when no file was chosen (%j)", async (source) => {
    const fake = installFakeShell();
    expect(await importDocument(source)).toBeNull();
    expect(fake.invokes).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });
});
