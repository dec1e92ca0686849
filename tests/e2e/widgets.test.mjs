// Widget compartments in the real program: a folder compartment lists a
// small fixture folder through the host, its search bar searches the tree
// through search_dir, a real right click on an entry opens the native menu
// (answered through the control channel) and a click on a file starts it
// (the Linux backend records the program line instead of running it);
// notes and a task typed with real keys reach the data file.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { boardDocument, By, control, readDataFile, startOnDocument, waitFor } from "./harness.mjs";

const panel = (id, kind, x, extra = {}) => ({ id, title: id, kind, x, y: 0, w: 8, h: 8, ...extra });

describe("widget compartments", () => {
  let app;
  let dataFile;
  let base;
  let folder;
  let socket;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-widgets-"));
    folder = join(base, "Dossier");
    mkdirSync(folder);
    for (const name of ["rapport-2024.pdf", "notes.txt", "photo.png"]) writeFileSync(join(folder, name), "x");
    mkdirSync(join(folder, "Archives"));
    writeFileSync(join(folder, "Archives", "rapport-ancien.pdf"), "x");
    const fixture = join(base, "fixture.json");
    writeFileSync(fixture, JSON.stringify({ programs: { effects: "record" } }));
    const doc = boardDocument([panel("dossier", "folder", 0, { path: folder }), panel("notes", "notes", 8, { notes: "" }), panel("taches", "todo", 16, { todos: [] })]);
    ({ app, dataFile } = await startOnDocument(doc, { control: true, env: { OMBRELUNE_FIXTURE: fixture } }));
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const names = () =>
    app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="dossier"] .ftile')].map((t) => [t.querySelector('.nm').textContent, t.querySelector('.sub')?.textContent ?? ""]);`);
  const namesAre = (what, expected) =>
    waitFor(what, async () => {
      const got = await names();
      return JSON.stringify(got) === JSON.stringify(expected) ? got : null;
    });
  const savedPanel = (id) => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === id);
  const tile = (name) => app.driver.findElement(By.xpath(`//*[@data-panel="dossier"]//div[contains(@class, "ftile")][.//span[@class="nm" and text()="${name}"]]`));

  it("lists the folder, folders first", async () => {
    await namesAre("the listing", [
      ["Archives", ""],
      ["notes.txt", ""],
      ["photo.png", ""],
      ["rapport-2024.pdf", ""],
    ]);
    const tools = await app.driver.executeScript(`return document.querySelector('[data-panel="dossier"] .fpath').textContent`);
    assert.equal(tools, "Dossier · 3 fichiers, 1 dossier");
  });

  it("draws every grid tile's name inside its tile, a folder's too", async () => {
    // The name is read where the engine draws it: inside the tile, not pushed
    // out below the glyph, and the tile's own content at the name's centre.
    const drawn = await app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="dossier"] .ftile')].map((t) => {
      t.scrollIntoView({ block: "center" });
      const n = t.querySelector('.nm').getBoundingClientRect();
      const b = t.getBoundingClientRect();
      const hit = document.elementFromPoint(n.left + n.width / 2, n.top + n.height / 2);
      return [t.querySelector('.nm').textContent, n.height > 8 && n.top >= b.top && n.bottom <= b.bottom + 0.5 && hit === t.querySelector('.nm')];
    });`);
    assert.deepEqual(drawn, [
      ["Archives", true],
      ["notes.txt", true],
      ["photo.png", true],
      ["rapport-2024.pdf", true],
    ]);
  });

  it("narrows to the typed words through the tree search", async () => {
    await app.driver.findElement(By.css('[data-panel="dossier"] button[aria-label="Rechercher ou filtrer"]')).click();
    const field = await app.driver.findElement(By.css('[data-panel="dossier"] .fsearch input'));
    await field.sendKeys("rapport");
    // The subfolder's file comes from search_dir: a listing holds only the folder's own entries.
    await namesAre("the search results", [
      ["rapport-2024.pdf", ""],
      ["rapport-ancien.pdf", "Archives"],
    ]);
    const hint = await app.driver.executeScript(`return document.querySelector('[data-panel="dossier"] p.hint').textContent`);
    assert.equal(hint, "Résultats · sous-dossiers inclus");
    await field.sendKeys(Key.ESCAPE);
    await field.sendKeys(Key.ESCAPE);
    await namesAre("the listing again", [
      ["Archives", ""],
      ["notes.txt", ""],
      ["photo.png", ""],
      ["rapport-2024.pdf", ""],
    ]);
  });

  it("keeps typed notes and a typed task in the data file", async () => {
    const notes = await app.driver.findElement(By.css('[data-panel="notes"] textarea'));
    await notes.click();
    await notes.sendKeys("Acheter du pain");
    const task = await app.driver.findElement(By.css('[data-panel="taches"] input[type="text"]'));
    await task.click();
    await task.sendKeys("  Appeler Léa ", Key.ENTER);
    await waitFor("the saved notes and task", () => {
      const n = savedPanel("notes")?.notes;
      const t = savedPanel("taches")?.todos;
      return n === "Acheter du pain" && Array.isArray(t) && t.length === 1 && t[0].text === "Appeler Léa" && t[0].done === false;
    });
    assert.equal(await task.getAttribute("value"), "");
    assert.notEqual(readDataFile(dataFile).notes, "Acheter du pain", "the document's own notes stay as they were");
  });

  it("pins an entry from the native menu of a real right click, and stores the pin", async () => {
    await app.driver.actions().contextClick(await tile("photo.png")).perform();
    const menu = await waitFor("the entry's native menu", () => control(socket, "menu.current"));
    assert.equal(menu.window, "main");
    const texts = menu.items.filter((i) => i.type !== "separator").map((i) => i.text);
    assert.deepEqual(texts, ["Ouvrir", "Afficher dans l'Explorateur", "Copier le chemin", "Masquer : Images", "Épingler en haut"]);
    await control(socket, "menu.choose", { id: menu.items.find((i) => i.text === "Épingler en haut").id });
    await namesAre("the pinned entry first", [
      ["photo.png", ""],
      ["Archives", ""],
      ["notes.txt", ""],
      ["rapport-2024.pdf", ""],
    ]);
    await waitFor("the saved pin", () => JSON.stringify(savedPanel("dossier")?.fPins) === JSON.stringify(["photo.png"]));
  });

  it("starts a clicked file through the command interpreter", async () => {
    await control(socket, "programs.clear");
    await (await tile("notes.txt")).click();
    const started = await waitFor("the started program", async () => {
      const list = await control(socket, "programs.started");
      return list.length > 0 ? list : null;
    });
    assert.equal(started.length, 1);
    assert.equal(started[0].command_line.replace(/\^(.)/g, "$1"), `cmd /C start "" "${join(folder, "notes.txt")}"`);
  });
});
