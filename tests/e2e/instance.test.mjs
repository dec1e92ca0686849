// One copy at a time, in the real program: a second start on the same data
// folder asks the running copy to bring its hidden board forward and ends
// with 0, so two copies never save the same document; a log-on start while
// it runs ends with 0 and leaves the board as it is. Another program holding
// Ctrl+Shift+Space (a real X grab) no longer keeps the program from
// starting: a native notice says where to choose another combination, and a
// stored one is registered as usual, without the notice.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { control, programPids, readDataFile, sessionEnv, startAgain, startOnDocument, waitFor } from "./harness.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const DOC = { welcomed: true, groups: ["Bureau"], tiles: [] };
const TAKEN = /^Le raccourci Ctrl\+Maj\+Espace est déjà utilisé par un autre programme/;

describe("a second start of the program", () => {
  let app;
  let dataFile;
  let socket;
  let x;
  before(async () => {
    ({ app, dataFile } = await startOnDocument(DOC, { windowManager: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    x = (...args) => execFileSync("xdotool", args, { env: sessionEnv(app), encoding: "utf8" });
    [board] = await waitFor("the board on the screen", () => {
      const shown = visibleNamed();
      return shown.length === 1 ? shown : null;
    });
    // The running copy's own first save, so that what the second copy must not
    // change is the file as the first one keeps it.
    await waitFor("the first copy's first save", () => Array.isArray(readDataFile(dataFile)?.layouts));
  });
  after(async () => {
    await app?.stop();
  });

  // The board's own X window among the visible ones named "Ombrelune" (a
  // notice box bears the same name).
  let board;
  const visibleNamed = () => {
    try {
      return x("search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n").filter(Boolean);
    } catch {
      return [];
    }
  };
  const boards = () => visibleNamed().filter((id) => id === board);

  it("brings the running copy's hidden board forward and ends with 0", async () => {
    await control(socket, "windows.close", { label: "main" });
    await waitFor("the board hidden", () => boards().length === 0, { timeoutMs: 10000 });
    const saved = readDataFile(dataFile);

    const second = await startAgain(app);
    assert.deepEqual([second.code, second.signal], [0, null], second.output);
    await waitFor("the board shown again", () => boards().length === 1, { timeoutMs: 10000 });
    // One program, one board: the second copy opened nothing and wrote nothing.
    assert.equal(programPids(app.dirs.home).length, 1);
    assert.deepEqual(readDataFile(dataFile), saved);
  });

  it("a log-on start while it runs ends with 0 and leaves the board hidden", async () => {
    await control(socket, "windows.close", { label: "main" });
    await waitFor("the board hidden", () => boards().length === 0, { timeoutMs: 10000 });
    const logon = await startAgain(app, ["--hidden"]);
    assert.deepEqual([logon.code, logon.signal], [0, null], logon.output);
    assert.deepEqual(boards(), []);
    assert.equal(programPids(app.dirs.home).length, 1);
    // The running copy still answers: a plain start brings the board back.
    assert.equal((await startAgain(app)).code, 0);
    await waitFor("the board shown again", () => boards().length === 1, { timeoutMs: 10000 });
  });
});

describe("Ctrl+Shift+Space held by another program", () => {
  let base;
  let grabber = [];
  before(() => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-grab-"));
    const x11 = execFileSync("pkg-config", ["--cflags", "--libs", "x11"], { encoding: "utf8" }).trim().split(/\s+/);
    execFileSync("cc", ["-O1", "-o", join(base, "grab_key"), join(HERE, "helpers/grab_key.c"), ...x11]);
  });
  after(() => {
    for (const g of grabber) g.kill();
    rmSync(base, { recursive: true, force: true });
  });

  /** Starts the program on `doc` after another program has grabbed the combination. */
  const startHeld = (doc) =>
    startOnDocument(doc, {
      control: true,
      beforeProgram: async (app) => {
        const g = spawn(join(base, "grab_key"), [], { env: sessionEnv(app), stdio: ["ignore", "pipe", "inherit"] });
        grabber.push(g);
        await new Promise((resolve, reject) => {
          g.stdout.on("data", (d) => String(d).includes("grabbed") && resolve());
          g.on("exit", (code) => reject(new Error(`grab_key ended (${code})`)));
        });
      },
    });

  it("starts all the same, with a notice saying where to choose another", async () => {
    const { app } = await startHeld(DOC);
    try {
      const socket = app.env.OMBRELUNE_CONTROL;
      const notice = await waitFor("the notice", async () =>
        (await control(socket, "dialogs.list")).find((d) => d.kind === "message" && TAKEN.test(d.text)),
      );
      assert.match(notice.text, /Personnalisation, page « Clavier et fenêtre », « Afficher \/ masquer Ombrelune »/);
      assert.deepEqual(await control(socket, "hotkeys.list"), ["Control+Alt+D"]);
      assert.notEqual(await control(socket, "tray.read"), null);
    } finally {
      await app.stop();
    }
  });

  it("registers a stored combination as usual, without the notice", async () => {
    const { app } = await startHeld({ ...DOC, hotkey: "Ctrl+Alt+K" });
    try {
      const socket = app.env.OMBRELUNE_CONTROL;
      await waitFor("the stored combination registered", async () => (await control(socket, "hotkeys.list")).includes("Control+Alt+K"), {
        timeoutMs: 10000,
      });
      assert.deepEqual((await control(socket, "hotkeys.list")).sort(), ["Control+Alt+D", "Control+Alt+K"]);
      assert.deepEqual((await control(socket, "dialogs.list")).filter((d) => TAKEN.test(d.text)), []);
    } finally {
      await app.stop();
    }
  });
});
