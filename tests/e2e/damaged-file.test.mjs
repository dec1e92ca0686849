// A data file that cannot be read, in the real program: it is kept aside
// and the board starts from a stand-in, and nothing is written over the
// file before the user changes something — moving the window (its place is
// recorded by the program itself) is not such a change. The first change of
// the user's saves, with the window's new place.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { focusMainWindow, readDataFile, seedDataFile, sleep, startApp, waitFor, waitForRoot, xauthorityOf } from "./harness.mjs";

const TRUNCATED = '{"v":1,"groups":["Général"],"tiles":[{"id":"t1","name":"Docu';

describe("an unreadable data file", () => {
  let app;
  let dataFile;
  let xenv;
  before(async () => {
    const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
    dataFile = seedDataFile(base, TRUNCATED);
    app = await startApp({ reuseDirs: { base }, windowManager: true });
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    xenv = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  });
  after(async () => {
    await app?.stop();
  });

  const windowId = () => execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Ombrelune$"], { env: xenv, encoding: "utf8" }).trim().split("\n")[0];

  it("keeps a copy aside and writes nothing while only the window moves", async () => {
    const dir = readdirSync(join(dataFile, ".."));
    assert.ok(dir.some((n) => n.startsWith("nusk-data.json.illisible-")), `a copy is kept aside: ${dir}`);
    execFileSync("xdotool", ["windowmove", windowId(), "200", "150"], { env: xenv });
    await waitFor("the host sees the window moved", async () => {
      const g = await app.invoke("window_geometry", {});
      return g.ok && Math.abs(g.value.x - 200) <= 40 && Math.abs(g.value.y - 150) <= 40;
    });
    // The page records the place 700 ms after the window stops and would save
    // 400 ms after that: well past both, the file is still the damaged one
    // (the time is the claim).
    await sleep(4000);
    assert.equal(readFileSync(dataFile, "utf8"), TRUNCATED);
  });

  it("saves at the user's first change, with the window's recorded place", async () => {
    // The other page view, whichever the stand-in shows.
    const board = await app.driver.executeScript(`
      const other = document.querySelector('.vseg button[aria-pressed="false"]');
      other.click();
      return other.textContent.trim() === "Compartiments";`);
    const doc = await waitFor("the first save", () => readDataFile(dataFile));
    assert.equal(doc.boardOn === true, board);
    assert.ok(doc.win && Math.abs(doc.win.x - 200) <= 40, `the place is kept: ${JSON.stringify(doc.win)}`);
  });
});
