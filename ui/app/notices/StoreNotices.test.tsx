import { act, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import { WELCOME_TITLE } from "../../board/templates/TemplatePicker";
import { unmountTrackedRoots } from "../testing/trackedRoots";
import { startPage } from "../entry";
import { DATA_STORAGE_KEY, fingerprint, UNSAVED_MARK_KEY } from "../../core/browserCopy";
import {
  APART_NOTICE_TITLE,
  LOAD_COPY_BUTTON,
  LOAD_NOTICE_TITLE,
  OUTSIDE_NOTICE_TITLE,
  RESTORED_NOTICE_TITLE,
  SAVE_NOTICE_TITLE,
  TAKE_BACKUP_BUTTON,
} from "./StoreNotices";

const FOLDER = "/home/moi/.config/fr.ostrel-qen.ombrelune";
const KEPT = `${FOLDER}/nusk-data.json.illisible-2000000005`;
const BACKUPS = `${FOLDER}/sauvegardes`;
// Every root a page mounts is unmounted after its test.
vi.mock("react-dom/client", async (importOriginal) =>
  (await import("../testing/trackedRoots")).trackedRootsModule(await importOriginal<typeof import("react-dom/client")>()),
);

const entry = (name: string, is_dir = false) => ({ name, path: `${FOLDER}/${name}`, is_dir, modified: 0, size: 1 });

let element: HTMLElement;
beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  document.body.innerHTML = '<div id="root"></div>';
  element = document.getElementById("root") as HTMLElement;
});
afterEach(() => {
  vi.useRealTimers();
  unmountTrackedRoots();
  vi.restoreAllMocks();
  removeFakeShell();
  document.body.innerHTML = "";
  localStorage.clear();
});

/** The host's answer for a folder it lists whole. */
const whole = (entries: { is_dir: boolean }[]) => ({ entries, folders: entries.filter((e) => e.is_dir).length, files: entries.filter((e) => !e.is_dir).length, counted_all: true });
const notice = (kind: string) => document.querySelector(`.store-notice.${kind}`);
/**
 * Runs the page's own clock by steps of 100 ms, the page drawing what each
 * step brought: nothing here waits on the machine's speed.
 */
async function run(ms: number) {
  for (let t = 0; t < ms; t += 100) await act(() => vi.advanceTimersByTimeAsync(Math.min(100, ms - t)));
}

function host(loadData: unknown, saveData: unknown = null) {
  return installFakeShell({
    commands: {
      load_data: loadData,
      save_data: saveData,
      data_path: FOLDER,
      list_dir: whole([
        entry("nusk-data.json"),
        entry("nusk-data.json.illisible-1999999999"),
        entry("nusk-data.json.illisible-2000000005"),
        entry("sauvegardes", true),
      ]),
    },
    ops: { "autostart.is_enabled": false },
  });
}

const deep = `{"groups":["A"],"tiles":[],"x":${"[".repeat(100_000)}${"]".repeat(100_000)}}`;

describe("an unusable data file", () => {
  it.each([
    ["not UTF-8", () => { throw "stream did not contain valid UTF-8"; }, "stream did not contain valid UTF-8"],
    ["a folder or a pipe", () => { throw "ce chemin ne désigne pas un fichier ordinaire"; }, "ce chemin ne désigne pas un fichier ordinaire"],
    ["truncated JSON", '{"groups":["A"],"tiles":[', "JSON"],
    ["not an object", "[1,2]", "le texte n'est pas un objet JSON"],
    ["nested too deep", deep, "imbrication trop profonde"],
  ])("%s: told once with where it was kept, no welcome, nothing written before a change", async (_label, loadData, reason) => {
    vi.useFakeTimers();
    const fake = host(loadData);
    act(() => {
      startPage("", element);
    });
    await run(100);
    const text = notice("load")?.textContent ?? "";
    expect(text).toContain(LOAD_NOTICE_TITLE);
    expect(text).toContain(reason);
    expect(text).toContain(KEPT);
    expect(text).toContain(BACKUPS);
    expect(document.querySelectorAll(".store-notice")).toHaveLength(1);
    expect(document.body.textContent).not.toContain(WELCOME_TITLE);
    await run(10_000);
    expect(fake.calls("save_data")).toHaveLength(0);
  });

  it("is not mentioned when the file was read, and a first start still welcomes", async () => {
    host(null);
    act(() => {
      startPage("", element);
    });
    await waitFor(() => expect(document.body.textContent).toContain(WELCOME_TITLE));
    expect(notice("load")).toBeNull();
  });

  it("is told only in the main window", async () => {
    vi.useFakeTimers();
    const fake = host("[1]");
    act(() => {
      startPage("?screen=pos%3A1920%2C0", element);
    });
    await run(1000);
    expect(fake.calls("load_data")).toHaveLength(1);
    expect(element.childElementCount).toBeGreaterThan(0);
    expect(notice("load")).toBeNull();
  });
});

describe("failing saves", () => {
  it("show one message, cleared by the next save that succeeds", async () => {
    vi.useFakeTimers();
    let failing = true;
    const fake = host(JSON.stringify({ groups: ["A"], tiles: [], welcomed: true }), () => {
      if (failing) throw "Is a directory (os error 21)";
      return null;
    });
    act(() => {
      startPage("", element);
    });
    await run(1000);
    expect(notice("save")?.textContent).toContain(SAVE_NOTICE_TITLE);
    expect(notice("save")?.textContent).toContain("Is a directory (os error 21)");
    const change = async (group: string) => {
      expect(fake.activeListeners("nusk-sync")).toBe(1);
      await act(async () => {
        fake.deliver("nusk-sync", { from: "settings:", data: { groups: [group], tiles: [], welcomed: true } });
      });
    };
    await change("B");
    await run(1000);
    expect(fake.calls("save_data")).toHaveLength(2);
    expect(document.querySelectorAll(".store-notice")).toHaveLength(1);
    failing = false;
    await change("C");
    await run(1000);
    expect(fake.calls("save_data")).toHaveLength(3);
    expect(notice("save")).toBeNull();
  });
});

describe("a missing or empty data file while backups exist", () => {
  const inBackups = (name: string, is_dir = false) => ({ name, path: `${BACKUPS}/${name}`, is_dir, modified: 0, size: 1 });
  function hostWithBackups(loadData: unknown, backups: ReturnType<typeof inBackups>[]) {
    return installFakeShell({
      commands: {
        load_data: loadData,
        save_data: null,
        hold_data: null,
        data_path: FOLDER,
        list_dir: (args: { path: string }) =>
          args.path === BACKUPS ? whole(backups) : whole([entry("sauvegardes", true), entry("nusk-data.json.autre-2000000009")]),
        read_text_file: '{"groups":["Sauvegardé"],"tiles":[],"welcomed":true}',
        backup_data: `${BACKUPS}/nusk-data-2000000100-avant-import.json`,
      },
      ops: { "autostart.is_enabled": false },
    });
  }
  const backups = [
    inBackups("nusk-data-1999999990.json"),
    inBackups("nusk-data-2000000050-avant-import.json"),
    inBackups("nusk-data-2000000040.json"),
    inBackups("zz-notes-a-moi.json"),
    inBackups("nusk-data-2999999999.json", true),
  ];

  it.each([
    ["missing", null, "introuvable"],
    ["empty", "", "vide"],
  ])("%s: offers the newest backup, no welcome, writes nothing before a change, and takes it on request", async (_label, loadData, said) => {
    vi.useFakeTimers();
    const fake = hostWithBackups(loadData, backups);
    window.alert = () => {};
    act(() => {
      startPage("", element);
    });
    await run(100);
    const text = notice("missing")?.textContent ?? "";
    expect(text).toContain(said);
    expect(text).toContain(`${BACKUPS}/nusk-data-2000000050-avant-import.json`);
    expect(document.body.textContent).not.toContain(WELCOME_TITLE);
    await run(5000);
    expect(fake.calls("save_data")).toHaveLength(0);
    const take = Array.from(notice("missing")?.querySelectorAll("button") ?? []).find((b) => b.textContent === TAKE_BACKUP_BUTTON);
    await act(async () => take?.click());
    await run(1000);
    expect(fake.calls("read_text_file").map((c) => c.args.path)).toEqual([`${BACKUPS}/nusk-data-2000000050-avant-import.json`]);
    expect(fake.calls("backup_data")).toHaveLength(1);
    expect(JSON.parse(fake.calls("save_data").at(-1)?.args.json as string).groups).toEqual(["Sauvegardé"]);
    expect(notice("missing")).toBeNull();
  });

  it("is not told without a backup of the program's own: a first start welcomes", async () => {
    hostWithBackups(null, [inBackups("zz-notes-a-moi.json"), inBackups("nusk-data-2000000040.json", true)]);
    act(() => {
      startPage("", element);
    });
    await waitFor(() => expect(document.body.textContent).toContain(WELCOME_TITLE));
    expect(notice("missing")).toBeNull();
  });
});

describe("a browser copy newer than the data file", () => {
  it("is taken at start, told once and saved into the file", async () => {
    vi.useFakeTimers();
    const file = JSON.stringify({ groups: ["A"], tiles: [], welcomed: true });
    localStorage.setItem(DATA_STORAGE_KEY, JSON.stringify({ groups: ["Pendant le disque plein"], tiles: [], welcomed: true }));
    localStorage.setItem(UNSAVED_MARK_KEY, JSON.stringify({ file: fingerprint(file) }));
    const fake = host(file);
    act(() => {
      startPage("", element);
    });
    await run(1000);
    expect(notice("restored")?.textContent).toContain(RESTORED_NOTICE_TITLE);
    expect(document.querySelectorAll(".store-notice")).toHaveLength(1);
    const saved = fake.calls("save_data").map((c) => JSON.parse(c.args.json as string).groups);
    expect(saved).toEqual([["Pendant le disque plein"]]);
    expect(localStorage.getItem(UNSAVED_MARK_KEY)).toBeNull();
  });

  it("is offered beside a data file another program wrote since, and loads as an import", async () => {
    vi.useFakeTimers();
    const copy = JSON.stringify({ groups: ["Du navigateur"], tiles: [], welcomed: true });
    localStorage.setItem(DATA_STORAGE_KEY, copy);
    localStorage.setItem(UNSAVED_MARK_KEY, JSON.stringify({ file: fingerprint("{}"), copy: fingerprint(copy) }));
    const fake = installFakeShell({
      commands: {
        load_data: JSON.stringify({ groups: ["D'un autre programme"], tiles: [], welcomed: true }),
        save_data: null,
        hold_data: null,
        backup_data: `${BACKUPS}/nusk-data-2000000001-avant-import.json`,
      },
      ops: { "autostart.is_enabled": false },
    });
    window.alert = () => {};
    act(() => {
      startPage("", element);
    });
    await run(1000);
    expect(notice("apart")?.textContent).toContain(APART_NOTICE_TITLE);
    expect(JSON.parse(fake.calls("save_data")[0].args.json as string).groups).toEqual(["D'un autre programme"]);
    const load = Array.from(notice("apart")?.querySelectorAll("button") ?? []).find((b) => b.textContent === LOAD_COPY_BUTTON);
    await act(async () => load?.click());
    await run(1000);
    expect(fake.calls("backup_data")).toHaveLength(1);
    expect(JSON.parse(fake.calls("save_data").at(-1)?.args.json as string).groups).toEqual(["Du navigateur"]);
    expect(notice("apart")).toBeNull();
  });
});

describe("another program's version of the data file", () => {
  it("is told once with where it was kept, and loads as an import after the board is kept aside", async () => {
    vi.useFakeTimers();
    const copy = `${FOLDER}/nusk-data.json.autre-2000000001`;
    let saves = 0;
    const fake = installFakeShell({
      commands: {
        load_data: '{"groups":["A"],"tiles":[],"welcomed":true}',
        save_data: () => (++saves === 1 ? copy : null),
        backup_data: `${BACKUPS}/nusk-data-2000000001-avant-import.json`,
        read_text_file: '{"groups":["De l\'éditeur"],"tiles":[],"welcomed":true}',
        hold_data: null,
      },
      ops: { "autostart.is_enabled": false },
    });
    const said: unknown[] = [];
    window.alert = (m?: unknown) => void said.push(m);
    act(() => {
      startPage("", element);
    });
    await run(1000);
    const text = notice("outside")?.textContent ?? "";
    expect(text).toContain(OUTSIDE_NOTICE_TITLE);
    expect(text).toContain(copy);
    const load = Array.from(notice("outside")?.querySelectorAll("button") ?? []).find((b) => b.textContent === LOAD_COPY_BUTTON);
    await act(async () => load?.click());
    await run(1000);
    expect(fake.calls("read_text_file").map((c) => c.args.path)).toEqual([copy]);
    expect(fake.calls("backup_data")).toHaveLength(1);
    expect(said).toHaveLength(1);
    expect(String(said[0])).toContain("nusk-data-2000000001-avant-import.json");
    expect(notice("outside")).toBeNull();
    const last = fake.calls("save_data").at(-1)?.args.json as string;
    expect(JSON.parse(last).groups).toEqual(["De l'éditeur"]);
  });
});
