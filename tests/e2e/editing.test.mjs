// Building a board by hand in the real program: a right click on the empty
// board opens the native background menu, whose "+  Nouveau compartiment…"
// opens the compartment editor; the compartment is then edited from its own
// menu, receives a tile through the add dialog (the native open dialog) and
// the tile editor, and is deleted with its tiles after the confirmation box.
// Menus and boxes are answered through the control channel, the way a user's
// click would answer them; the editors are real pages typed into.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key, Origin } from "selenium-webdriver";
import { boardDocument, By, control, readDataFile, realPointer, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const seeded = boardDocument([]);

/** The entries of a native menu tree, depth first. */
function entriesOf(items) {
  return items.flatMap((item) => (item.type === "submenu" ? entriesOf(item.items) : [item]));
}

describe("building a board by hand", () => {
  let app;
  let socket;
  let dataFile;

  before(async () => {
    ({ app, dataFile } = await startOnDocument(seeded, { control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".board"))).length > 0, 20000);
  });

  after(async () => {
    await app?.stop();
  });

  const saved = () => readDataFile(dataFile);
  const panels = () => saved()?.layouts?.find((l) => l.id === "L")?.panels ?? [];

  /** Right-clicks at a viewport point, then chooses the native menu entry labelled `text`. */
  const chooseFromMenu = async (point, text) => {
    await app.driver.actions().move({ x: point.x, y: point.y, origin: Origin.VIEWPORT }).contextClick().perform();
    const menu = await waitFor("the native menu", () => control(socket, "menu.current"), { timeoutMs: 10000 });
    const entry = entriesOf(menu.items).find((e) => e.text === text);
    assert.ok(entry, `"${text}" in ${JSON.stringify(entriesOf(menu.items).map((e) => e.text))}`);
    assert.equal(entry.enabled, true, `"${text}" is enabled`);
    await control(socket, "menu.choose", { id: entry.id });
    await waitFor("the menu to close", async () => (await control(socket, "menu.current")) === null, { timeoutMs: 5000 });
  };

  /** The centre of the first element matching `css`, in viewport pixels. */
  const centreOf = async (css) => {
    const el = await app.driver.findElement(By.css(css));
    const [x, y] = await app.driver.executeScript(
      "const b = arguments[0].getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
      el,
    );
    return { x: Math.round(x), y: Math.round(y) };
  };

  /** The button of the open dialog whose text, or the text of one of its parts, is `text`. */
  const dialogButton = (text) =>
    app.driver.wait(async () => {
      const t = JSON.stringify(text);
      const found = await app.driver.findElements(
        By.xpath(`//div[contains(concat(' ', @class, ' '), ' dialog ')]//button[normalize-space(.)=${t} or .//*[normalize-space(text())=${t}]]`),
      );
      return found[0] ?? null;
    }, 10000, `a dialog button "${text}"`);

  /**
   * Types `text` on the X display's real keyboard: the driver's own key
   * actions lose the Shift of capitals and cannot type accented letters.
   * The display gets a French keyboard first, so every letter typed here has
   * a key of its own (a letter outside the keymap would get a borrowed key
   * that xdotool may take back before the page has read it).
   */
  let keyboardSet = false;
  const typeText = (text) => {
    const xauth = xauthorityOf(app.display);
    assert.ok(xauth, "no X authority file for " + app.display);
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauth };
    if (!keyboardSet) {
      execFileSync("setxkbmap", ["-layout", "fr"], { env });
      keyboardSet = true;
    }
    execFileSync("xdotool", ["type", "--delay", "30", text], { env });
  };

  /** Empties the text input of the open dialog's row labelled `label`, then types `text` into it. */
  const fillField = async (label, text) => {
    const input = await app.driver.wait(async () => {
      const found = await app.driver.findElements(
        By.xpath(`//div[contains(concat(' ', @class, ' '), ' dialog ')]//*[contains(@class, 'srow')][./*[contains(@class, 'slabel')][normalize-space(.)=${JSON.stringify(label)}]]//input`),
      );
      return found[0] ?? null;
    }, 10000, `the field "${label}"`);
    await input.click();
    await input.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    typeText(text);
    await app.driver
      .wait(async () => (await input.getAttribute("value")) === text, 5000)
      .catch(async () => assert.fail(`"${text}" typed in "${label}" reads "${await input.getAttribute("value")}"`));
  };

  /** Waits for one open box or dialog of `kind` and answers it. */
  const answerDialog = async (kind, answer) => {
    const box = await waitFor(`a ${kind} box`, async () => (await control(socket, "dialogs.list")).find((d) => d.kind === kind), { timeoutMs: 10000 });
    await control(socket, "dialogs.answer", { id: box.id, ...answer });
    return box;
  };

  it("creates, edits, fills and deletes a compartment", async () => {
    const viewport = await app.driver.executeScript("return [window.innerWidth, window.innerHeight];");
    // 1. The background menu opens the editor; the kind "Raccourcis" gives a tiles compartment.
    await chooseFromMenu({ x: Math.round(viewport[0] / 2), y: Math.round(viewport[1] - 80) }, "+  Nouveau compartiment…");
    await (await dialogButton("Raccourcis")).click();
    await fillField("Titre", "Projets");
    await (await dialogButton("Ajouter")).click();
    const created = await waitFor("the new compartment saved", () => panels().find((p) => p.title === "Projets"), { timeoutMs: 10000 }).catch(async (e) => {
      throw new Error(`${e.message}: saved ${JSON.stringify(panels())}, page ${await app.driver.executeScript("return document.body.innerText.slice(0, 400)")}`);
    });
    assert.equal(created.kind, "tiles");
    assert.equal(created.own, true);
    assert.equal(created.source, "Projets");
    assert.deepEqual([created.x, created.y, created.w, created.h], [0, 0, 8, 6]);
    assert.deepEqual(saved().groups, ["Général", "Projets"]);

    // 2. Its own menu edits it: a new title renames the group it owns.
    const header = `.panel[data-panel="${created.id}"] .ptitle`;
    await app.driver.wait(async () => (await app.driver.findElements(By.css(header))).length > 0, 10000);
    await chooseFromMenu(await centreOf(header), "Modifier le compartiment…");
    await fillField("Titre", "Chantiers d'été");
    await (await dialogButton("Enregistrer")).click();
    await waitFor("the renamed compartment saved", () => {
      const p = panels().find((q) => q.id === created.id);
      return p?.title === "Chantiers d'été" && p.source === "Chantiers d'été" && saved().groups.includes("Chantiers d'été") && !saved().groups.includes("Projets");
    }, { timeoutMs: 10000 });

    // 3. A file chosen in the native open dialog becomes a tile of its group; the tile editor renames it.
    const file = join(app.dirs.home, "devis.txt");
    writeFileSync(file, "devis\n");
    await chooseFromMenu(await centreOf(header), "Ajouter une tuile…");
    await (await dialogButton("Un programme ou un fichier")).click();
    const open = await answerDialog("open", { ok: true, paths: [file] });
    assert.equal(open.title, "Choisir un programme, un raccourci ou un fichier");
    const tile = await waitFor("the tile saved", () => saved().tiles.find((t) => t.target === file), { timeoutMs: 10000 });
    assert.equal(tile.group, "Chantiers d'été");
    const tileCss = `.panel[data-panel="${created.id}"] .tile[data-tile="${tile.id}"]`;
    await app.driver.wait(async () => (await app.driver.findElements(By.css(tileCss))).length > 0, 10000);
    await chooseFromMenu(await centreOf(tileCss), "Modifier…");
    await fillField("Nom", "Devis signé");
    await (await dialogButton("Enregistrer")).click();
    await waitFor("the renamed tile saved", () => saved().tiles.find((t) => t.id === tile.id)?.name === "Devis signé", { timeoutMs: 10000 });

    // 4. Deleting asks first, since its own group's tile goes with it; Cancel keeps everything.
    await chooseFromMenu(await centreOf(header), "Supprimer le compartiment");
    const question = "Supprimer « Chantiers d'été » ? Ses 1 tuile(s) seront supprimées aussi.";
    assert.equal((await answerDialog("confirm", { ok: false })).text, question);
    await chooseFromMenu(await centreOf(header), "Supprimer le compartiment");
    assert.equal((await answerDialog("confirm", { ok: true })).text, question);
    await waitFor("the deletion saved", () => panels().length === 0 && saved().tiles.length === 0, { timeoutMs: 10000 });
    assert.deepEqual(saved().groups, ["Général"]);

    // 5. Ctrl+Z brings the compartment back with its group and its tile; Ctrl+Y deletes them again.
    // The window took the focus back from the confirmation box, which puts it in the search field,
    // where Ctrl+Z is the field's own: a click on the emptied board takes the focus out first.
    const ctrl = (letter) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(letter).keyUp(Key.CONTROL).perform();
    const empty = await centreOf(".board");
    await (await realPointer(app)).click(empty.x, empty.y);
    await app.driver.wait(() => app.driver.executeScript("return document.activeElement === document.body"), 5000, "the focus left the search field");
    await ctrl("z");
    await waitFor("the undone deletion saved", () => {
      const doc = saved();
      return panels().some((p) => p.id === created.id) && doc.tiles.some((t) => t.id === tile.id && t.group === "Chantiers d'été" && t.name === "Devis signé");
    }, { timeoutMs: 10000 });
    assert.deepEqual(saved().groups, ["Général", "Chantiers d'été"]);
    await app.driver.wait(async () => (await app.driver.findElements(By.css(tileCss))).length > 0, 10000, "the tile drawn again in its compartment");
    await ctrl("y");
    await waitFor("the redone deletion saved", () => panels().length === 0 && saved().tiles.length === 0, { timeoutMs: 10000 });
    assert.deepEqual(saved().groups, ["Général"]);
  });

  it("asks for a web link in the shell's own box from the Nouveau menu, with the board on", async () => {
    const pointer = await realPointer(app);
    const askLink = async () => {
      const button = await centreOf(".bar .lwrap > button.accent");
      await pointer.click(button.x, button.y);
      const entry = await waitFor("the Nouveau menu", () =>
        app.driver.executeScript(
          "const e = [...document.querySelectorAll('.lmenu .lrow')].find((r) => r.textContent.trim() === 'Lien web…'); if (!e) return null; const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
        ),
      );
      await pointer.click(...entry);
      return waitFor("the prompt box", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "prompt"), { timeoutMs: 10000 });
    };
    const box = await askLink();
    assert.deepEqual(
      { title: box.title, text: box.text, default: box.options.default },
      { title: "Ombrelune", text: "Lien ou chemin à ajouter (https://… ou C:\\…)", default: "" },
    );
    await control(socket, "dialogs.answer", { id: box.id, ok: true, text: "  https://exemple.org/agenda " });
    const made = await waitFor("the link's tile saved", () => saved().tiles.find((t) => t.target === "https://exemple.org/agenda"), { timeoutMs: 10000 });
    assert.equal(made.group, "Général");
    assert.equal(await app.driver.executeScript("return document.querySelector('.lmenu') === null"), true, "the menu closed");
    // Cancel adds nothing: the next answer is the only other tile.
    await control(socket, "dialogs.answer", { id: (await askLink()).id, ok: false });
    await control(socket, "dialogs.answer", { id: (await askLink()).id, ok: true, text: "https://exemple.org/suite" });
    await waitFor("the second link saved", () => saved().tiles.some((t) => t.target === "https://exemple.org/suite"), { timeoutMs: 10000 });
    assert.equal(saved().tiles.length, 2);
  });
});
