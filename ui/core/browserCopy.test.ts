import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UNSAVED_MARK_KEY } from "./browserCopy";
import { DATA_STORAGE_KEY, loadDataWithSource } from "./data";
import { saveDocument } from "./store";
import { installFakeShell, removeFakeShell } from "./testing/fakeShell";

// One start, edits whose saves fail, then the next start: which document it takes.
const FILE = JSON.stringify({ groups: ["Fichier"], tiles: [], welcomed: true });
const WRITTEN_SINCE = JSON.stringify({ groups: ["Écrit depuis"], tiles: [], welcomed: true });

async function startThenFailingSave(fileAnswer: unknown): Promise<void> {
  installFakeShell({
    commands: {
      load_data: fileAnswer,
      save_data: () => {
        throw "No space left on device (os error 28)";
      },
    },
  });
  const first = await loadDataWithSource();
  await saveDocument({ ...first.doc, groups: ["Hors fichier"] });
}

async function nextStart(fileAnswer: unknown) {
  installFakeShell({ commands: { load_data: fileAnswer } });
  return loadDataWithSource();
}

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  removeFakeShell();
  localStorage.clear();
});

describe("the browser copy of edits whose saves failed", () => {
  // `next` "copy": the data file holds the copy's very text, as the program's own write at its end leaves it.
  it.each([
    { name: "the data file as it was", first: FILE, next: FILE, groups: ["Hors fichier"], source: "browser", offered: false },
    { name: "no data file, still none", first: null, next: null, groups: ["Hors fichier"], source: "browser", offered: false },
    { name: "the copy, written at the program's end", first: FILE, next: "copy", groups: ["Hors fichier"], source: "file", offered: false },
    { name: "a data file another program wrote since", first: FILE, next: WRITTEN_SINCE, groups: ["Écrit depuis"], source: "file", offered: true },
    { name: "a data file that appeared since", first: null, next: WRITTEN_SINCE, groups: ["Écrit depuis"], source: "file", offered: true },
    { name: "a file readable now that was not then", first: "{", next: FILE, groups: ["Fichier"], source: "file", offered: true },
  ])("next start on $name: $source", async ({ first, next, groups, source, offered }) => {
    await startThenFailingSave(first);
    const copy = localStorage.getItem(DATA_STORAGE_KEY);
    const loaded = await nextStart(next === "copy" ? copy : next);
    expect(loaded.doc.groups).toEqual(groups);
    expect(loaded.source).toBe(source);
    expect(loaded.unsavedCopy).toBe(offered ? copy : undefined);
  });

  it("is no longer preferred once a save reaches the file", async () => {
    await startThenFailingSave(FILE);
    installFakeShell({ commands: { save_data: null } });
    await saveDocument({ groups: ["Enregistré"], tiles: [] } as never);
    expect(localStorage.getItem(UNSAVED_MARK_KEY)).toBeNull();
    const loaded = await nextStart(FILE);
    expect(loaded.source).toBe("file");
  });

  it("keeps an older marked copy when local storage refuses the newer one", async () => {
    await startThenFailingSave(FILE);
    const older = localStorage.getItem(DATA_STORAGE_KEY);
    const refuse = vi.spyOn(localStorage, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    installFakeShell({ commands: { save_data: () => { throw "No space left on device (os error 28)"; } } });
    await saveDocument({ groups: ["Trop gros"], tiles: [] } as never);
    refuse.mockRestore();
    expect(localStorage.getItem(DATA_STORAGE_KEY)).toBe(older);
    expect((await nextStart(FILE)).doc.groups).toEqual(["Hors fichier"]);
  });
});
