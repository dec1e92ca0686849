// The page's local storage survives a normal exit: a value set in the main
// window right before the tray's "Quitter" ends the program is there again
// after a new start on the same folders. The engine writes local storage
// lazily, so without the shell's flush on exit the last values are lost.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { basename } from "node:path";
import { EXECUTABLE, control, focusMainWindow, startApp, waitFor } from "./harness.mjs";

/**
 * The program's processes of this run (the program and the engine's helper
 * processes), found by their executable and by the data folder this run gave
 * them in their environment.
 */
function programProcesses(dataHome) {
  const mark = Buffer.from(`\0XDG_DATA_HOME=${dataHome}\0`);
  const found = [];
  for (const pid of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const exe = readlinkSync(`/proc/${pid}/exe`);
      if (exe !== EXECUTABLE && !basename(exe).startsWith("WebKit")) continue;
      if (basename(exe) === "WebKitWebDriver") continue;
      const env = Buffer.concat([Buffer.from([0]), readFileSync(`/proc/${pid}/environ`)]);
      if (env.includes(mark)) found.push(`${pid} ${basename(exe)}`);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** The main window's page as the session's current one, once its bridge is there. */
async function focusMainPage(driver) {
  await focusMainWindow(driver);
  await waitFor("the page's bridge", () => driver.executeScript("return typeof window.shell?.op === 'function'"));
}

describe("local storage across a normal exit", () => {
  let app;
  before(async () => {
    app = await startApp({ startupTrace: true, control: true });
  });
  after(async () => {
    await app?.stop();
  });

  it("keeps a value set right before the tray's Quitter", async () => {
    await focusMainPage(app.driver);
    const data = app.dirs.data;
    assert.notDeepEqual(programProcesses(data), [], "the program's processes are found");

    const key = "e2e-durable";
    const value = `gardée à la sortie ${process.pid} ${Date.now()} — 🌙`;
    // Set, then quit at once: the request leaves while the write may still be
    // pending in the engine.
    await app.driver.executeScript(`localStorage.setItem(arguments[0], arguments[1]);`, key, value);
    await control(app.env.OMBRELUNE_CONTROL, "tray.choose", { item: "quit" });

    // The program ends by itself, through the shell's normal way out (looked
    // for often, so that what outlives it is seen before it ends on its own).
    const program = (list) => list.filter((p) => p.endsWith(` ${basename(EXECUTABLE)}`));
    await waitFor("the program's end", () => program(programProcesses(data)).length === 0, {
      timeoutMs: 10000,
      stepMs: 5,
    }).catch((e) => {
      throw new Error(`${e.message}: still running ${programProcesses(data).join(", ")}`);
    });
    const marks = app.startupTrace().map((m) => m.mark);
    assert.ok(marks.includes("shell-exit 0"), `a normal exit with code 0 is traced: ${marks.join(" | ")}`);
    // Whatever engine process outlived the program is killed now, as a session
    // or launcher that ends the program's process group would: the value must
    // already be on disk when the program is gone.
    const outlived = programProcesses(data);
    for (const entry of outlived) {
      try {
        process.kill(Number(entry.split(" ")[0]), "SIGKILL");
      } catch {}
    }

    app = await app.restart();
    await focusMainPage(app.driver);
    assert.equal(
      await app.driver.executeScript("return localStorage.getItem(arguments[0])", key),
      value,
      `the value is read back (engine processes that outlived the program: ${outlived.join(", ") || "none"})`,
    );
    assert.deepEqual(outlived, [], "no engine process outlives the program");
  });
});
