// Templates in the real program: the welcome of a first start applies a
// template by a click, a second application from the layout menu only shows
// the layout it made, a look-only template stores its photograph itself, and
// a layout saved as a template (its name typed in the native prompt) is
// listed in the picker, and the settings window's gallery exports the user's
// templates and imports them back twice through the native file choosers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By, control, dataFilePath, focusMainWindow, invokeIn, readDataFile, startApp, waitFor, waitForRoot } from "./harness.mjs";

describe("templates in the real program", () => {
  let app;
  let dataFile;
  let socket;
  const doc = () => readDataFile(dataFile);
  const savedWhen = (what, check) => waitFor(what, () => { const d = doc(); return d && check(d) ? d : null; }, { timeoutMs: 15000 });

  before(async () => {
    app = await startApp({ control: true, windowManager: true });
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    dataFile = await dataFilePath(app);
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
  });

  const picker = (title) =>
    app.driver.wait(
      async () => (await app.driver.findElements(By.xpath(`//div[@role='dialog'][.//h2[normalize-space(.)='${title}']]`)))[0] ?? null,
      10000,
      `the picker "${title}"`,
    );
  const clickTemplate = async (dialog, name) => {
    for (const button of await dialog.findElements(By.css(".tpl"))) {
      if ((await (await button.findElement(By.css("b"))).getText()).trim() === name) return button.click();
    }
    throw new Error(`no template "${name}"`);
  };
  /** What `look` answers; null while the page removes an element under the search (a stale handle). */
  const unlessStale = async (look) => {
    try {
      return await look();
    } catch (e) {
      if (e.name === "StaleElementReferenceError") return null;
      throw e;
    }
  };
  const pickerClosed = () =>
    app.driver.wait(async () => (await unlessStale(() => app.driver.findElements(By.css(".tpls"))))?.length === 0, 5000, "the picker to close");
  const menuEntry = async (label) => {
    await (await app.driver.findElement(By.css('button[title="Changer de disposition"]'))).click();
    // The menu is looked for again while the board draws itself anew (after
    // a template is applied): an element found just before is then stale.
    return app.driver.wait(
      () =>
        unlessStale(async () => {
          const menu = (await app.driver.findElements(By.css(".lmenu")))[0];
          if (!menu) return null;
          for (const button of await menu.findElements(By.css("button"))) {
            if ((await button.getText()).trim() === label.trim()) return button;
          }
          return null;
        }),
      5000,
      `the entry "${label}" in the layout menu`,
    );
  };

  it("fills the first layout from the welcome, and only shows it when applied again", async () => {
    const welcome = await picker("Bienvenue dans Ombrelune");
    // In the 960 × 640 window of a first start the dialog does not scroll:
    // its grid of templates ends inside it, above its bottom padding, and
    // scrolls alone, so no card is cut at the dialog's edge.
    const fit = await app.driver.executeScript(`
      const d = document.querySelector(".dialog"), g = d.querySelector(".tpls");
      return { w: innerWidth, h: innerHeight, dialog: d.scrollHeight - d.clientHeight,
               gap: d.getBoundingClientRect().bottom - g.getBoundingClientRect().bottom, scrolls: g.scrollHeight > g.clientHeight };`);
    assert.deepEqual([fit.w, fit.h, fit.dialog, fit.scrolls], [960, 640, 0, true], JSON.stringify(fit));
    assert.ok(fit.gap >= 19, JSON.stringify(fit));
    await clickTemplate(welcome, "Bureau de travail");
    await pickerClosed();
    const first = await savedWhen("the template applied", (d) => d.layouts.some((l) => l.name === "Bureau de travail"));
    assert.equal(first.layouts.length, 1);
    assert.deepEqual(first.layouts[0].panels.map((p) => p.kind), ["clock", "notes", "tiles", "agenda", "todo"]);
    assert.equal(first.welcomed, true);
    assert.equal(first.boardOn, true);
    assert.ok(first.groups.includes("Mes applications"));
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".board .panel"))).length === 5, 10000, "the five compartments");

    await (await menuEntry(" Appliquer un modèle…")).click();
    await clickTemplate(await picker("Choisir un modèle"), "Bureau de travail");
    await pickerClosed();
    // Give the delayed save its time, then nothing was added.
    await new Promise((r) => setTimeout(r, 1500));
    const again = doc();
    assert.equal(again.layouts.filter((l) => l.name === "Bureau de travail").length, 1);
    assert.equal(again.layouts.length, 1);
    assert.deepEqual(again.groups, first.groups);
  });

  it("stores the photograph of a look-only template as an image", async () => {
    await (await menuEntry(" Appliquer un modèle…")).click();
    await clickTemplate(await picker("Choisir un modèle"), "Tempête");
    await pickerClosed();
    const saved = await savedWhen("the look stored", (d) => typeof d.settings?.bgImage === "string" && d.settings.bgImage !== "");
    assert.match(saved.settings.bgImage, /^data:image\/jpeg;base64,/);
    assert.equal(saved.settings.accent, "#1f9e91");
    assert.equal(saved.layouts.length, 1);
  });

  it("saves the layout as a template named in the prompt, listed in the picker", async () => {
    await (await menuEntry(" Enregistrer comme modèle…")).click();
    const box = await waitFor("the prompt", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "prompt"), { timeoutMs: 10000 });
    assert.equal(box.text, "Nom du modèle");
    await control(socket, "dialogs.answer", { id: box.id, ok: true, text: "Mon bureau" });
    const saved = await savedWhen("the template stored", (d) => Array.isArray(d.myTpls) && d.myTpls.length === 1);
    assert.equal(saved.myTpls[0].name, "Mon bureau");
    assert.equal(saved.myTpls[0].panels.length, 5);
    assert.ok(saved.myTpls[0].panels.every((p) => p.id === undefined));
    await (await menuEntry(" Appliquer un modèle…")).click();
    const dialog = await picker("Choisir un modèle");
    const names = [];
    for (const b of await dialog.findElements(By.css(".tpl b"))) names.push((await b.getText()).trim());
    assert.equal(names.at(-1), "Mon bureau");
    assert.equal((await dialog.findElements(By.css(".tpl-x"))).length, 1);
  });

  it("exports the user's templates from the settings gallery and imports the file back twice", async () => {
    const main = await app.driver.getWindowHandle();
    // The welcome tour would lie over the first opening's page: seen already.
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    assert.deepEqual(await invokeIn(app.driver, "open_settings", { tab: "profils" }), { ok: true, value: null });
    await waitFor("the settings page", async () => {
      for (const handle of await app.driver.getAllWindowHandles()) {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.getCurrentUrl()).includes("view=settings")) return true;
      }
      return false;
    });
    const cardNames = () => app.driver.executeScript("return [...document.querySelectorAll('.tgal .tcard-b b')].map((b) => b.textContent.trim())");
    await waitFor("the gallery with the saved template", async () => (await cardNames()).includes("Mon bureau"), { timeoutMs: 10000 });
    const clickButton = async (label) => {
      const button = await waitFor(`the button ${label}`, async () => {
        for (const b of await app.driver.findElements(By.css(".tshare button"))) if ((await b.getText()).trim() === label) return b;
        return null;
      });
      await button.click();
    };
    const dialog = (kind, text) =>
      waitFor(`a ${kind} box ${text ?? ""}`, async () => (await control(socket, "dialogs.list")).find((d) => d.kind === kind && (text === undefined || d.text === text)), {
        timeoutMs: 10000,
      });
    const closeNotice = async (text) => control(socket, "dialogs.answer", { id: (await dialog("message", text)).id });
    // The notices of the earlier steps are closed first.
    for (const box of await control(socket, "dialogs.list")) if (box.kind === "message") await control(socket, "dialogs.answer", { id: box.id });

    const file = join(app.dirs.home, "mes-modeles-ombrelune.json");
    await clickButton("Exporter mes modèles…");
    const save = await dialog("save");
    assert.equal(save.title, "Exporter mes modèles");
    await control(socket, "dialogs.answer", { id: save.id, ok: true, paths: [file] });
    await closeNotice("1 modèle(s) exporté(s). Sur l'autre ordinateur : Personnalisation → Modèles → « Importer des modèles ».");
    const stored = doc().myTpls;
    assert.equal(readFileSync(file, "utf8"), JSON.stringify({ app: "ombrelune", kind: "modeles", version: 1, templates: stored }));

    for (let round = 0; round < 2; round++) {
      await clickButton("Importer des modèles…");
      const open = await dialog("open");
      assert.equal(open.title, "Importer des modèles");
      await control(socket, "dialogs.answer", { id: open.id, ok: true, paths: [file] });
      await closeNotice("1 modèle(s) importé(s).");
    }
    const names = ["Mon bureau", "Mon bureau (importé)", "Mon bureau (importé 3)"];
    const saved = await savedWhen("the imported templates", (d) => d.myTpls?.length === 3);
    assert.deepEqual(saved.myTpls.map((t) => t.name), names);
    assert.equal(new Set(saved.myTpls.map((t) => t.id)).size, 3);
    assert.ok(saved.myTpls.every((t) => t.mine === true && t.panels.length === 5));
    await waitFor("the gallery's new cards", async () => JSON.stringify((await cardNames()).slice(-3)) === JSON.stringify(names), { timeoutMs: 10000 });
    await app.driver.switchTo().window(main);
  });
});
