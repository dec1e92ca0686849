// The board document through the real bridge: a page saves a document, loads
// it back unchanged, and the disk then holds exactly that text in the data file
// and one backup of it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

describe("document store", () => {
  let app;
  let dataDir;
  before(async () => {
    app = await startApp();
    // The identify page draws itself from its query and never loads or saves
    // the document, so only this test's calls touch the store.
    await app.driver.get("app://localhost/index.html?identify=1");
    await app.driver.wait(
      () => app.driver.executeScript("return typeof window.shell?.invoke === 'function'"),
      20000,
      "the page's bridge never appeared",
    );
    // No APPDATA in the test environment: the roaming folder is XDG_CONFIG_HOME.
    dataDir = join(app.dirs.config, "fr.ostrel-qen.ombrelune");
  });
  after(async () => {
    await app?.stop();
  });

  it("saves, loads back the same text, and keeps the data file and one backup on disk", async () => {
    const doc = JSON.stringify({ version: 1, note: "Été à l'ombre 🌙", quote: "\"x\" & <y>", n: [1, 2.5, null] }, null, 1) + "\n";

    const saved = await app.invoke("save_data", { json: doc });
    assert.deepEqual(saved, { ok: true, value: null });
    const loaded = await app.invoke("load_data", {});
    assert.deepEqual(loaded, { ok: true, value: doc });

    const path = await app.invoke("data_path", {});
    assert.deepEqual(path, { ok: true, value: dataDir });

    assert.equal(readFileSync(join(dataDir, "nusk-data.json"), "utf8"), doc);
    assert.equal(existsSync(join(dataDir, "nusk-data.json.tmp")), false, "no temporary file remains");
    const backups = readdirSync(join(dataDir, "sauvegardes"));
    assert.equal(backups.length, 1, `one backup: ${backups.join(", ")}`);
    assert.match(backups[0], /^nusk-data-\d{10}\.json$/);
    assert.equal(readFileSync(join(dataDir, "sauvegardes", backups[0]), "utf8"), doc);
  });
});
