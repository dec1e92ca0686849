import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  EXPORT_FILE_NAME,
  IMPORT_LIMIT_BYTES,
  INVALID_FILE,
  TOO_LARGE_FILE,
  documentFromExport,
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
