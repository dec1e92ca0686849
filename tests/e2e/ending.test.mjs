// e2e: one at a time
// The program's end keeps the last edit: a change made with the keyboard and
// followed at once (well inside the 400 ms save delay) by SIGTERM, SIGINT or
// SIGHUP, or by the X server going away as at a log-out, is in the data file
// afterwards, and the program ends with status 0; the display's loss says so
// in one line on standard error. So is a change made in the settings window
// with the pointer just before the X server goes.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  EXECUTABLE,
  focusMainWindow,
  programPids,
  readDataFile,
  realPointer,
  startOnDocument,
  toggleSidebarByKey,
  toWindow,
  waitFor,
  waitForRoot,
  xauthorityOf,
} from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [], hideSide: false };

/** The X server process serving `display` (":N"), by its command line: its display, or its own authority file. */
function serverPid(display) {
  const authority = xauthorityOf(display);
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0");
      if (!/(^|\/)(Xvfb|Xorg)$/.test(args[0])) continue;
      if (args.includes(display) || (authority && args[args.indexOf("-auth") + 1] === authority)) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

function endingSession(serverOptions) {
  // The program runs under a small script that writes down its exit code and its standard error.
  const scratch = mkdtempSync(join(tmpdir(), "ombrelune-ending-"));
  const exitFile = join(scratch, "exit-code");
  const errFile = join(scratch, "stderr");
  const wrapper = join(scratch, "ombrelune");
  writeFileSync(wrapper, `#!/bin/sh\n"${EXECUTABLE}" "$@" 2>"${errFile}"\ncode=$?\necho $code > "${exitFile}"\nexit $code\n`);
  chmodSync(wrapper, 0o755);

  const s = { scratch, exitFile, errFile };
  s.setUp = async () => {
    ({ app: s.app, dataFile: s.dataFile } = await startOnDocument(DOC, { ...serverOptions, binary: wrapper }));
  };
  s.tearDown = async () => {
    await s.app?.stop();
    rmSync(scratch, { recursive: true, force: true });
  };
  /** The running program, its first save written; resolves to its pid. */
  s.running = async () => {
    const [pid] = await waitFor("the program running", () => {
      const pids = programPids(s.app.dirs.home);
      return pids.length > 0 ? pids : null;
    });
    await waitFor("the first save", () => Array.isArray(readDataFile(s.dataFile)?.layouts));
    return pid;
  };
  /** Ctrl+B on the board: the sidebar's state flips in the document, not yet saved. */
  s.toggleSidebar = () => toggleSidebarByKey(s.app);
  /**
   * Opens the settings window and picks a palette not in use there with the
   * real pointer; resolves, once the page shows it picked, to the palette
   * the data file has until then.
   */
  s.paletteInSettings = async () => {
    await s.app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    assert.deepEqual(await s.app.invoke("open_settings", { tab: "theme" }), { ok: true, value: null });
    await toWindow(s.app.driver, "view=settings");
    await waitForRoot(s.app.driver);
    const box = await waitFor("a palette not in use", () =>
      s.app.driver.executeScript(
        "const b = document.querySelector('.s-pal:not(.on)'); if (!b) return null; b.dataset.e2e = 'picked'; const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];",
      ),
    );
    const pointer = await realPointer(s.app);
    // The page answers as soon as it shows the pick, not at the next poll.
    const picked = s.app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; const t = setInterval(() => { if (document.querySelector('.s-pal.on')?.dataset.e2e === 'picked') { clearInterval(t); done(true); } }, 1);",
    );
    await pointer.click(...box);
    assert.equal(await picked, true);
    return { before: readDataFile(s.dataFile).settings?.palette };
  };
  /** Waits for the program's end; resolves to its exit code and standard error. */
  s.ended = async () => {
    const code = await waitFor("the program's end", () => (existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : null), {
      timeoutMs: 15000,
    });
    const stderr = readFileSync(errFile, "utf8");
    rmSync(exitFile, { force: true });
    return { code: Number(code), stderr };
  };
  return s;
}

describe("a signal right after a change", () => {
  const s = endingSession({ windowManager: true });
  before(s.setUp);
  after(s.tearDown);

  it("writes the change before the program ends, for SIGTERM, SIGINT and SIGHUP", async () => {
    for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
      const pid = await s.running();
      const hidden = await s.toggleSidebar();
      process.kill(pid, signal);
      const { code } = await s.ended();
      assert.equal(code, 0, `${signal}: an orderly end`);
      assert.equal(readDataFile(s.dataFile).hideSide, hidden, `${signal}: the change is in the file`);
      await waitFor("every process of the program gone", () => programPids(s.app.dirs.home).length === 0, { timeoutMs: 10000 });
      await s.app.newSession();
      await focusMainWindow(s.app.driver);
      await waitForRoot(s.app.driver);
    }
  });
});

for (const [name, serverOptions] of [
  ["Xvfb", { windowManager: true }],
  ["Xorg", { desktop: true, outputs: ["1280x800"] }],
]) {
  describe(`the ${name} server ending right after a change`, () => {
    const s = endingSession(serverOptions);
    before(s.setUp);
    after(s.tearDown);

    it(`writes the change${name === "Xvfb" ? "s of the board and of the settings window" : ""}, says so in one line and ends with status 0`, async () => {
      await s.running();
      const server = serverPid(s.app.display);
      assert.ok(server, `the X server of ${s.app.display}`);
      const hidden = await s.toggleSidebar();
      // The settings window's change reaches the main window 80 ms later:
      // the display goes before that, and the ending keeps it all the same.
      const palette = name === "Xvfb" ? await s.paletteInSettings() : null;
      process.kill(server, "SIGKILL");
      const { code, stderr } = await s.ended();
      assert.equal(code, 0, stderr);
      assert.equal(readDataFile(s.dataFile).hideSide, hidden, "the change is in the file");
      if (palette) {
        const now = readDataFile(s.dataFile).settings?.palette;
        assert.ok(typeof now === "string" && now !== palette.before, `the settings window's palette is in the file (${palette.before} → ${now})`);
      }
      const said = stderr.split("\n").filter((line) => line.includes("l'affichage X s'est fermé"));
      assert.equal(said.length, 1, stderr);
    });
  });
}
