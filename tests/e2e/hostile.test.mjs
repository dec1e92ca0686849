// Hostile conditions in the real program: the process killed (SIGKILL) in
// the middle of repeated saves never leaves a data file that is not one of
// the saved versions, and frames other than the page's top frame are refused.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { programPids, sleep, startApp, waitFor } from "./harness.mjs";

const KILLS = 24;

async function openBridgePage(driver) {
  // The identify page never loads or saves the document itself.
  await driver.get("app://localhost/index.html?identify=1");
  await driver.wait(
    () => driver.executeScript("return typeof window.shell?.invoke === 'function'"),
    20000,
    "the page's bridge never appeared",
  );
}

describe("a kill during repeated saves", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it(`leaves a saved version every time (${KILLS} kills)`, async () => {
    const dataFile = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "nusk-data.json");
    // Each version large enough that a kill often lands inside a write.
    const pad = (i) => `${"é".repeat(150_000)}${i}`;
    let seen = 0;
    for (let round = 0; round < KILLS; round++) {
      if (round > 0) await app.newSession();
      await openBridgePage(app.driver);
      const first = round * 100_000;
      await app.driver.executeScript(
        function (first, padLength) {
          window.__saves = 0;
          (async () => {
            for (let i = first; ; i++) {
              const json = JSON.stringify({ i, pad: "é".repeat(padLength) + i });
              await window.shell.invoke("save_data", { json });
              window.__saves++;
            }
          })();
        },
        first,
        150_000,
      );
      await waitFor("a first save of the round", () => app.driver.executeScript("return window.__saves > 0"));
      // The time is the claim: the kill falls at any moment of the saves that follow.
      await sleep(50 + Math.floor(Math.random() * 400));
      const pids = programPids(app.dirs.home);
      assert.ok(pids.length > 0, "the program is running");
      for (const pid of pids) process.kill(pid, "SIGKILL");
      await waitFor("the program's end", () => programPids(app.dirs.home).length === 0, { timeoutMs: 10000 });

      const text = readFileSync(dataFile, "utf8");
      let doc;
      assert.doesNotThrow(() => (doc = JSON.parse(text)), `round ${round}: the data file is whole JSON`);
      // Exactly the text of one save: this round's or a main window's own
      // save of a version it loaded at start.
      assert.equal(typeof doc.i, "number", `round ${round}`);
      assert.equal(doc.pad, pad(doc.i), `round ${round}: the version's own content`);
      if (doc.v === undefined) assert.equal(text, JSON.stringify({ i: doc.i, pad: pad(doc.i) }), `round ${round}`);
      if (doc.i >= first) seen++;
    }
    // Most kills came after at least one save of their round was on disk.
    assert.ok(seen >= KILLS / 2, `${seen} of ${KILLS} rounds left one of their own versions`);
    const backups = readdirSync(join(app.dirs.config, "fr.ostrel-qen.ombrelune", "sauvegardes"));
    assert.ok(backups.length <= 10, `at most ten backups: ${backups.length}`);
  });
});

describe("frames other than the top one", () => {
  let app;
  before(async () => {
    app = await startApp();
    await openBridgePage(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("are refused, while the top frame's shim is answered", async () => {
    const result = await app.driver.executeAsyncScript(function (done) {
      const message = JSON.stringify({ kind: "invoke", name: "data_path", args: {} });
      const ask = (handler) =>
        Promise.resolve()
          .then(() => handler.postMessage(message))
          .then(
            (v) => ({ ok: true, v }),
            (e) => ({ ok: false, e: String(e && e.message !== undefined ? e.message : e) }),
          );
      const frame = document.createElement("iframe");
      frame.srcdoc = "<p>cadre</p>";
      frame.onload = async () => {
        const out = {};
        const inner = frame.contentWindow.webkit && frame.contentWindow.webkit.messageHandlers.shell;
        out.frame = inner ? await ask(inner) : { ok: false, e: "no handler in the frame" };
        // Straight to the handler from the top frame, without the shim: refused too.
        out.direct = await ask(window.webkit.messageHandlers.shell);
        out.shim = await window.shell.invoke("data_path", {}).then(
          (v) => ({ ok: true, v }),
          (e) => ({ ok: false, e: String(e) }),
        );
        done(out);
      };
      document.body.appendChild(frame);
    });
    // The frame sees the handler (every frame does): only the host can refuse it.
    assert.deepEqual(result.frame, { ok: false, e: "accès refusé" });
    assert.deepEqual(result.direct, { ok: false, e: "accès refusé" });
    assert.equal(result.shim.ok, true, JSON.stringify(result.shim));
    assert.ok(existsSync(result.shim.v));
  });
});
