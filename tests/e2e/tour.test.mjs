// The welcome tour with the real pointer: the first opening of the settings
// window shows it over the help page; once « Passer la visite » is clicked,
// the next opening shows none.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { centreOf, realPointer, startOnDocument, transitionsDone, waitFor } from "./harness.mjs";

const DOC = {
  welcomed: true,
  groups: ["Bureau"],
  tiles: [],
  // With the sidebar hidden, « Personnalisation » stands in the top bar.
  settings: { autoUpdate: false, escHides: false, sidebar: "masquee" },
};

describe("the guided tour", () => {
  let app;
  let main;
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true }));
    main = await app.driver.getWindowHandle();
  });
  after(async () => {
    await app?.stop();
  });

  const settingsHandle = async () => {
    for (const handle of await app.driver.getAllWindowHandles()) {
      if (handle === main) continue;
      await app.driver.switchTo().window(handle);
      if ((await app.driver.getCurrentUrl()).includes("view=settings")) return handle;
    }
    await app.driver.switchTo().window(main);
    return null;
  };

  /** Clicks « Personnalisation » in the main window and makes the settings window current. */
  const openSettings = async () => {
    await app.driver.switchTo().window(main);
    const pointer = await realPointer(app);
    const at = await waitFor("the Personnalisation button", () => centreOf(app.driver, 'button[aria-label="Personnalisation"]'));
    await pointer.click(...at);
    await waitFor("the settings window", settingsHandle, { timeoutMs: 15000 });
    await waitFor("the settings card", () => app.driver.executeScript("return !!document.querySelector('.settings .s-page')"));
    return realPointer(app);
  };

  const clickButton = async (pointer, css, text) => {
    const at = await waitFor(`« ${text} »`, () =>
      app.driver.executeScript(
        "const b = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]); if (!b) return null; const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
        css,
        text,
      ),
    );
    await pointer.click(...at);
  };

  it("shows the tour at the first opening and none at the next once skipped", async () => {
    const pointer = await openSettings();
    const shown = await waitFor("the tour", () =>
      app.driver.executeScript(
        "const t = document.querySelector('.tour[role=dialog]'); return t ? [t.getAttribute('aria-label'), t.querySelector('h3').textContent, document.querySelector('.s-page h3').textContent.trim()] : null",
      ),
    );
    assert.deepEqual(shown, ["Visite guidée", "Bienvenue dans Ombrelune", "Mode d'emploi"]);

    await clickButton(pointer, ".tour-btns button", "Passer la visite");
    await waitFor("the tour to close", () => app.driver.executeScript("return document.querySelector('.tour') === null"), { timeoutMs: 5000 });
    assert.equal(await app.driver.executeScript("return localStorage.getItem('nusk-tour-done')"), "1");

    await clickButton(pointer, ".s-close", "");
    await app.driver.switchTo().window(main);
    await waitFor("the settings window to close", async () => (await app.driver.getAllWindowHandles()).length === 1, { timeoutMs: 10000 });

    await openSettings();
    const heading = await app.driver.executeScript("return document.querySelector('.s-page h3').textContent.trim()");
    assert.equal(heading, "Thème");
    // Whatever it may still draw in its first frames.
    await transitionsDone(app.driver);
    assert.equal(await app.driver.executeScript("return document.querySelector('.tour')"), null);
  });
});
