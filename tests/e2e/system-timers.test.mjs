// The system, timer and world-clock compartments in the real program: a
// removable volume inserted into the Linux backend (through the control
// channel) opens an alert window; a click on a volume starts the opener's
// command line; an interval session started by a real pointer click ends on
// "Terminé" with its alert; a city typed with real keys joins the world clock.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, By, centreOf, control, readDataFile, realPointer, startOnDocument, waitFor } from "./harness.mjs";
import { Key } from "selenium-webdriver";

const GIB = 1024 ** 3;
const fixed = { root: "C:\\", label: "Système", type: "fixed", total: 500 * GIB, free: 120 * GIB };
const card = { root: "E:\\", label: "", type: "removable", total: 32 * GIB, free: 30.5 * GIB };
const system = (volumes) => ({
  idle: [60],
  memory: { total: 16 * GIB, available: 10 * GIB },
  volumes,
  interfaces: [{ alias: "Ethernet", in: 1000, out: 1000 }],
});
const panel = (id, kind, x, extra = {}) => ({ id, title: id, kind, x, y: 0, w: 8, h: 10, ...extra });

describe("system, timer and world-clock compartments", () => {
  let app;
  let dataFile;
  let base;
  let socket;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-systimers-"));
    const fixture = join(base, "fixture.json");
    writeFileSync(fixture, JSON.stringify({ programs: { effects: "record" }, system: system([fixed]) }));
    const doc = boardDocument(
      [
        panel("sys", "system", 0),
        panel("minuteur", "timer", 8, { timer: { mode: "intervalles", work: 3, rest: 0, rounds: 1 } }),
        panel("monde", "worldclock", 16),
      ],
      { v: 2 },
    );
    ({ app, dataFile } = await startOnDocument(doc, { control: true, windowManager: true, env: { OMBRELUNE_FIXTURE: fixture } }));
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const text = (css) => app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", css);

  // The alert cards open now, read in each alert window's page.
  const alertCards = async () => {
    const main = await app.driver.getWindowHandle();
    const cards = [];
    for (const handle of await app.driver.getAllWindowHandles()) {
      if (handle === main) continue;
      await app.driver.switchTo().window(handle);
      if (!(await app.driver.getCurrentUrl()).includes("view=alert")) continue;
      const c = await app.driver.executeScript(
        "const t = (c) => document.querySelector(c)?.textContent ?? null; return t('.alerttitle') === null ? null : [t('.alertkind'), t('.alerttitle'), t('.alertbody')];",
      );
      if (c) cards.push(c);
    }
    await app.driver.switchTo().window(main);
    return cards;
  };
  const cardTitled = (title) =>
    waitFor(`the alert « ${title} »`, async () => (await alertCards()).find((c) => c[1] === title) ?? null, { timeoutMs: 20000 });

  it("ends an interval session started by a real click with « Terminé » and its alert", async () => {
    const pointer = await realPointer(app);
    const play = await centreOf(app.driver, '[data-panel="minuteur"] .play');
    await pointer.click(...play);
    await waitFor("the running timer", async () => (await text('[data-panel="minuteur"] .play')) === " Pause", { timeoutMs: 5000 });
    await waitFor("the end", async () => (await text('[data-panel="minuteur"] .tphase')) === "Terminé", { timeoutMs: 10000 });
    assert.equal(await text('[data-panel="minuteur"] .tsub'), "1 séries faites");
    const shown = await cardTitled("Séance terminée");
    // The timer's card has a heading of its own; the volume's below keeps the reminders' one.
    assert.deepEqual(shown, ["Minuteur", "Séance terminée", "1 séries faites"]);
  });

  it("draws the modelled machine and announces a card inserted afterwards", async () => {
    await waitFor("the volume bar", async () => (await text('[data-panel="sys"] .sdisk .sbar-head')) === " C: Système120 Go libres");
    assert.equal(await text('[data-panel="sys"] .sbar-head'), " Processeur40 %");
    await control(socket, "system.load", { system: system([fixed, card]) });
    const shown = await cardTitled("Carte ou clé détectée : E:\\");
    assert.deepEqual(shown, ["Rappel d'agenda", "Carte ou clé détectée : E:\\", "Disque amovible · 32,0 Go (30,5 Go libres)"]);
    await waitFor("the new volume's row", async () =>
      (await app.driver.executeScript("return [...document.querySelectorAll('[data-panel=\"sys\"] .sdisk')].map((b) => b.title)")).join("|") ===
      "Ouvrir C:\\|Ouvrir E:\\",
    );
  });

  it("opens a clicked volume through the command interpreter", async () => {
    await control(socket, "programs.clear");
    await app.driver.findElement(By.css('[data-panel="sys"] .sdisk[title="Ouvrir E:\\\\"]')).click();
    const started = await waitFor("the started program", async () => {
      const list = await control(socket, "programs.started");
      return list.length > 0 ? list : null;
    });
    assert.deepEqual(
      started.map((s) => s.command_line.replace(/\^(.)/g, "$1")),
      ['cmd /C start "" "E:\\"'],
    );
  });

  it("adds a city typed in the world clock while organising, on Enter, and only it", async () => {
    await app.driver.executeScript("[...document.querySelectorAll('.bar button')].find((e) => e.textContent.trim() === 'Organiser').click()");
    const field = await waitFor("the add field", async () => (await app.driver.findElements(By.css('[data-panel="monde"] .wc-add')))[0] ?? null);
    // A name begun and Enter, with the suggestions open: nothing is added, neither a city never typed.
    await field.sendKeys("tok", Key.ENTER);
    await field.sendKeys("yo", Key.ENTER);
    await waitFor("Tokyo in the list", async () =>
      (await app.driver.executeScript("return [...document.querySelectorAll('[data-panel=\"monde\"] .wc-name')].map((i) => i.value)")).join("|") === "Paris|Tokyo",
    );
    assert.equal(await field.getAttribute("value"), "");
    const saved = await waitFor("the saved zones", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === "monde")?.tzs ?? null);
    assert.deepEqual(saved.map((z) => [z.label, z.tz]), [["Paris", "Europe/Paris"], ["Tokyo", "Asia/Tokyo"]]);
  });
});
