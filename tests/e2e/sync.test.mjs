// The document's way through the real program: a state sent by another
// window reaches the main window, which shows it, does not send it back, and
// writes it to the data file; the main window answers the hello of another
// window (the settings window) with its state;
// after a restart the page shows the saved state again and the page's local
// storage has kept its values.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { dataFilePath, focusMainWindow, invokeIn, readDataFile, startApp, waitFor, waitForRoot } from "./harness.mjs";

const marker = `Groupe e2e ${process.pid}`;
const sentDoc = {
  v: 2,
  iconVer: 2,
  groups: ["Général", marker],
  tiles: [],
  workspaces: [],
  layouts: [{ id: "e2elay01", name: "Principale", panels: [] }],
  activeLayout: "e2elay01",
  cleInconnue: { gardee: [1, "deux"] },
};

/** Whether the engine's local-storage files under `dataHome` hold `value` (stored as UTF-16). */
function storageHolds(dataHome, value) {
  const dir = join(dataHome, "ombrelune", "webdata", "localstorage");
  if (!existsSync(dir)) return false;
  const needle = Buffer.from(value, "utf16le");
  return readdirSync(dir).some((name) => {
    try {
      return readFileSync(join(dir, name)).includes(needle);
    } catch (e) {
      // The engine's journal comes and goes between the listing and the read.
      if (e.code === "ENOENT") return false;
      throw e;
    }
  });
}

/**
 * Sends an event from the page (to the window `target` only, when given: the
 * host never hands a page its own "nusk-sync") and gathers the "nusk-sync"
 * messages it sees for `watchMs`.
 */
function emitAndWatch(driver, event, payload, watchMs, target = null) {
  return driver.executeAsyncScript(
    function (event, payload, watchMs, target, done) {
      const seen = [];
      const send = () =>
        target ? window.shell.op("event", "emit_to", { target, event, payload }) : window.shell.emit(event, payload);
      window.shell
        .listen("nusk-sync", (m) => seen.push(m.payload))
        .then((unlisten) =>
          send().then(() =>
            setTimeout(() => {
              unlisten();
              done({ seen });
            }, watchMs),
          ),
        )
        .catch((e) => done({ failed: String(e) }));
    },
    event,
    payload,
    watchMs,
    target,
  );
}

describe("document sync, save and restart", () => {
  let app;
  let dataFile;
  const kept = [];

  before(async () => {
    process.env.OMBRELUNE_E2E_KEEP = "1";
    app = await startApp();
    kept.push(app.dirs.base);
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    dataFile = await dataFilePath(app);
    // The main window records its place on the screen after it moves (a document change it saves
    // and sends on): move it once and let that record land before the exchanges below watch what
    // is sent, so a late record of the first placement cannot come in between.
    await app.driver.manage().window().setRect({ x: 40, y: 30 });
    await waitFor("the window's new place recorded", () => {
      const win = readDataFile(dataFile)?.win;
      return win?.x === 40 && win?.y === 30;
    }, { timeoutMs: 15000 });
  });

  after(async () => {
    await app?.stop();
    delete process.env.OMBRELUNE_E2E_KEEP;
    for (const base of kept) rmSync(base, { recursive: true, force: true });
  });

  it("takes a state sent by another window, shows it and does not send it back", async () => {
    // As another window's page sends it to the main window.
    const got = await emitAndWatch(app.driver, "nusk-sync", { from: "e2e-fenetre", data: sentDoc }, 600, "main");
    assert.equal(got.failed, undefined, got.failed);
    // Only the message itself: the main window sends nothing on.
    assert.deepEqual(
      got.seen.map((m) => m.from),
      ["e2e-fenetre"],
    );
    await waitFor("the sidebar shows the new group", () =>
      app.driver.executeScript("return document.getElementById('root').textContent.includes(arguments[0])", marker),
    );
  });

  it("writes the state it took to the data file", async () => {
    const saved = await waitFor("the data file holds the state", () => {
      const doc = readDataFile(dataFile);
      return doc?.groups?.includes(marker) ? doc : null;
    });
    assert.deepEqual(saved, sentDoc);
    assert.doesNotMatch(readFileSync(dataFile, "utf8"), /\n/, "compact JSON");
  });

  it("answers a hello from another window with its whole state", async () => {
    const main = await app.driver.getWindowHandle();
    assert.deepEqual(await invokeIn(app.driver, "open_settings", {}), { ok: true, value: null });
    await waitFor("the settings page", async () => {
      for (const handle of await app.driver.getAllWindowHandles()) {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.getCurrentUrl()).includes("view=settings")) return true;
      }
      return false;
    });
    try {
      const got = await emitAndWatch(app.driver, "nusk-hello", {}, 600);
      assert.equal(got.failed, undefined, got.failed);
      // This hello's answer, and the one to the settings page's own hello
      // when that came in the same moment.
      assert.ok(got.seen.length >= 1 && got.seen.length <= 2, `${got.seen.length} answers`);
      for (const answer of got.seen) {
        assert.equal(answer.from, "main");
        assert.deepEqual(answer.data, sentDoc);
      }
    } finally {
      await app.driver.close();
      await app.driver.switchTo().window(main);
    }
  });

  it("shows the saved state again after a restart, with its local storage kept", async () => {
    await app.driver.executeScript("localStorage.setItem('e2e-cle', 'valeur gardée')");
    const { home, config, data, cache, state } = app.dirs;
    // The engine writes local storage lazily: wait until it is on disk.
    await waitFor("the value reaches the storage files", () => storageHolds(data, "valeur gardée"));
    await app.stop();
    app = await startApp({
      env: { HOME: home, XDG_CONFIG_HOME: config, XDG_DATA_HOME: data, XDG_CACHE_HOME: cache, XDG_STATE_HOME: state },
    });
    kept.push(app.dirs.base);
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await waitFor("the page shows the saved group", () =>
      app.driver.executeScript("return document.getElementById('root').textContent.includes(arguments[0])", marker),
    );
    assert.equal(
      await app.driver.executeScript("return localStorage.getItem('e2e-cle')"),
      "valeur gardée",
      JSON.stringify(await app.driver.executeScript("return [location.href, Object.keys(localStorage)]")),
    );
  });
});
