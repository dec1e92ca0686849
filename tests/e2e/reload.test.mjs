// A reload of the main page (what follows the end of its web process) while
// the settings window is open: the reloaded page asks the open windows for
// the document and takes theirs back, so an edit made in the main window
// after the reload reaches the settings window, and the settings window's
// next edit, sent back whole, no longer writes the older document over it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, invokeIn, readDataFile, startOnDocument, waitFor, waitForRoot } from "./harness.mjs";

const DOC = {
  welcomed: true,
  groups: ["Bureau"],
  tiles: [],
  win: { x: 20, y: 20, w: 900, h: 600, max: false },
  settings: { accent: "#3b5bdb", escHides: false, autoUpdate: false },
};
const ACCENT = "#d6336c";

describe("a reload of the main page while the settings window is open", () => {
  let app;
  let dataFile;
  let main;
  before(async () => {
    ({ app, dataFile } = await startOnDocument(DOC));
    main = await app.driver.getWindowHandle();
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
  });
  after(async () => {
    await app?.stop();
  });

  it("keeps the main window's edit made after the reload when the settings window edits next", async () => {
    const { driver } = app;
    assert.deepEqual(await invokeIn(driver, "open_settings", { tab: "theme" }), { ok: true, value: null });
    const settings = await waitFor("the settings page", async () => {
      for (const handle of await driver.getAllWindowHandles()) {
        await driver.switchTo().window(handle);
        if ((await driver.getCurrentUrl()).includes("view=settings")) return handle;
      }
      return null;
    });
    const swatch = await waitFor("the accent swatches", async () => (await driver.findElements(By.css(`button[aria-label="Accent ${ACCENT}"]`)))[0] ?? null);

    // The main page loads again from its data file.
    await driver.switchTo().window(main);
    await driver.executeScript("location.reload()");
    await waitFor("the reloaded page", async () => (await driver.executeScript("return document.readyState")) === "complete");
    await waitForRoot(driver);

    // An edit in the main window: its new place, recorded in the document and
    // saved. A move made before the reloaded page listens for its moves goes
    // unseen: the window moves again until one is recorded.
    let moves = 0;
    const place = await waitFor("a new place saved", async () => {
      const at = { x: 60 + 10 * moves++, y: 45 };
      await driver.manage().window().setRect(at);
      try {
        await waitFor("this place saved", () => {
          const win = readDataFile(dataFile)?.win;
          return win?.x === at.x && win?.y === at.y;
        }, { timeoutMs: 5000 });
        return at;
      } catch {
        return null;
      }
    });

    // Then an edit in the settings window, which sends its whole document.
    await driver.switchTo().window(settings);
    await swatch.click();
    const saved = await waitFor("the accent saved", () => {
      const doc = readDataFile(dataFile);
      return doc?.settings?.accent === ACCENT ? doc : null;
    });
    assert.deepEqual({ x: saved.win.x, y: saved.win.y }, place, "the main window's edit survived");
  });
});
