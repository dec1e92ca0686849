// Layouts and their rules in the real program: a copy made from the top bar's
// menu with its name typed in the native prompt, a look linked to it and
// brought back by choosing it again; a deletion confirmed in the native box;
// the tray's choice; and a rule on an application that the Linux backend
// puts in front, kept while the program's own window has the focus.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, control, readDataFile, startOnDocument, waitFor } from "./harness.mjs";

const layout = (id, name, panels = []) => ({ id, name, panels });
const panel = (id, x) => ({ id, title: "Compartiment " + id, kind: "notes", x, y: 0, w: 6, h: 4 });

describe("layouts in the real program", () => {
  let app;
  let dataFile;
  let socket;
  const doc = () => readDataFile(dataFile);

  before(async () => {
    ({ app, dataFile } = await startOnDocument(
      {
        welcomed: true,
        boardOn: true,
        groups: ["Bureau"],
        tiles: [],
        layouts: [layout("l1", "Travail", [panel("p1", 0), panel("p2", 8)]), layout("l2", "Jeux")],
        activeLayout: "l1",
        settings: { palette: "ocean" },
        rules: [],
      },
      { control: true, windowManager: true },
    ));
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
  });

  const answer = async (kind, reply) => {
    const box = await waitFor(`a ${kind} box`, async () => (await control(socket, "dialogs.list")).find((d) => d.kind === kind), { timeoutMs: 10000 });
    await control(socket, "dialogs.answer", { id: box.id, ...reply });
    return box;
  };
  const openMenu = async () => {
    await (await app.driver.findElement(By.css('button[title="Changer de disposition"]'))).click();
    return app.driver.wait(async () => (await app.driver.findElements(By.css(".lmenu")))[0] ?? null, 5000, "the layout menu");
  };
  const menuEntry = async (label) => {
    const menu = await openMenu();
    for (const button of await menu.findElements(By.css("button"))) {
      if ((await button.getText()).trim() === label.trim()) return button;
    }
    throw new Error(`no entry "${label}" in the layout menu`);
  };
  const savedWhen = (what, check) => waitFor(what, () => { const d = doc(); return d && check(d) ? d : null; }, { timeoutMs: 10000 });

  it("copies the shown layout, links the look, and brings it back when the layout is chosen again", async () => {
    await (await menuEntry(" Dupliquer celle-ci")).click();
    const box = await answer("prompt", { ok: true, text: "  Copie du soir " });
    assert.deepEqual(box.buttons, ["Annuler", "OK"]);
    assert.equal(box.text, "Nom de la copie");
    const copied = await savedWhen("the copy saved", (d) => d.layouts.length === 3);
    const copy = copied.layouts[2];
    assert.equal(copy.name, "Copie du soir");
    assert.equal(copied.activeLayout, copy.id);
    assert.deepEqual(copy.panels.map((p) => [p.title, p.x]), [["Compartiment p1", 0], ["Compartiment p2", 8]]);
    assert.ok(copy.panels.every((p) => p.id !== "p1" && p.id !== "p2"), "the copy's compartments have new ids");
    assert.equal(copy.look, undefined);

    await (await menuEntry("Lier l'apparence actuelle")).click();
    const linked = await savedWhen("the look linked", (d) => d.layouts[2].look !== undefined);
    assert.equal(linked.layouts[2].look.s.palette, "ocean");

    // The settings window sends its document after a change of palette.
    const changed = { ...linked, settings: { ...linked.settings, palette: "sable" } };
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'settings', data: arguments[0] } }).then(done, done);",
      changed,
    );
    await savedWhen("the new palette", (d) => d.settings.palette === "sable");

    const row = await (await openMenu()).findElement(By.xpath(`.//div[contains(@class, 'lrow')]/button[normalize-space(.)='Copie du soir']`));
    await row.click();
    await savedWhen("the linked palette back", (d) => d.settings.palette === "ocean");
  });

  it("deletes a layout and its rules once the native box is answered OK", async () => {
    const before = doc();
    const rules = [
      { id: "r1", layoutId: "l2", on: false, days: [], from: "", to: "", app: "" },
      { id: "r2", layoutId: "l1", on: false, days: [], from: "", to: "", app: "" },
    ];
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'settings', data: arguments[0] } }).then(done, done);",
      { ...before, rules },
    );
    await savedWhen("the rules", (d) => Array.isArray(d.rules) && d.rules.length === 2);
    const menu = await openMenu();
    await (await menu.findElement(By.css('button.lx[aria-label="Supprimer Jeux"]'))).click();
    const box = await answer("confirm", { ok: true });
    assert.equal(box.text, "Supprimer la disposition « Jeux » ?");
    // French buttons whatever the system's locale (the session runs without one).
    assert.deepEqual(box.buttons, ["Annuler", "OK"]);
    const after = await savedWhen("the deletion saved", (d) => !d.layouts.some((l) => l.id === "l2"));
    assert.deepEqual(after.rules.map((r) => r.id), ["r2"]);
  });

  it("shows the layout chosen in the tray, with the board on", async () => {
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'settings', data: arguments[0] } }).then(done, done);",
      { ...doc(), boardOn: false },
    );
    await savedWhen("the simple page", (d) => d.boardOn === false);
    // The page has sent its layouts to the tray's menu.
    await waitFor("the tray's layout items", async () => JSON.stringify((await control(socket, "tray.read"))?.items ?? []).includes("layout:l1"));
    await control(socket, "tray.choose", { item: "layout:l1" });
    const shown = await savedWhen("the tray's layout shown", (d) => d.activeLayout === "l1" && d.boardOn === true);
    assert.equal(shown.screenLayout, undefined);
  });

  it("switches layout when a rule's application comes in front, and keeps it while the board has the focus", async () => {
    const current = doc();
    const other = current.layouts.find((l) => l.id !== "l1");
    const rules = [
      { id: "lr", layoutId: other.id, on: true, days: [], from: "", to: "", app: "lightroom" },
      { id: "any", layoutId: "l1", on: true, days: [], from: "", to: "", app: "" },
    ];
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'settings', data: arguments[0] } }).then(done, done);",
      { ...current, rules, activeLayout: "l1" },
    );
    await savedWhen("the rules stored", (d) => Array.isArray(d.rules) && d.rules.some((r) => r.id === "lr"));
    await control(socket, "foreground.set", { image: "C:\\Lightroom\\Lightroom.exe" });
    const started = Date.now();
    await waitFor("the rule's layout", () => doc()?.activeLayout === other.id, { timeoutMs: 4000 });
    assert.ok(Date.now() - started <= 4000);
    await control(socket, "foreground.set", { label: "main" });
    // Two passes of the engine with the program in front.
    await new Promise((r) => setTimeout(r, 7000));
    assert.equal(doc().activeLayout, other.id);
  });
});
