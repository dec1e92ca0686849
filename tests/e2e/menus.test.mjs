// Native pop-up menus and message boxes in the real program. A page asks the
// shell for a menu (window.shell.op("menu", "popup")); the control channel
// shows what is on screen and answers it the way the user would, and real
// keys pressed on the X display (xdotool) go through GTK's own handling. The
// page's confirm() and the open dialog are answered through the channel too.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { control, focusMainWindow, startApp, waitFor, xauthorityOf } from "./harness.mjs";

/** Base64 of a 16 x 16 disc of one colour, as the page draws colour swatches. */
function disc(r, g, b) {
  const bytes = Buffer.alloc(16 * 16 * 4);
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) {
      const d = Math.hypot(x - 7.5, y - 7.5);
      const a = d <= 7 ? 255 : d <= 8 ? Math.round(255 * (8 - d)) : 0;
      bytes.set([r, g, b, a], (y * 16 + x) * 4);
    }
  }
  return bytes.toString("base64");
}

const ITEMS = [
  { type: "text", id: 1, text: "Annuler", enabled: false, accelerator: "CmdOrCtrl+Z" },
  { type: "text", id: 2, text: "Rétablir", enabled: true, accelerator: "CmdOrCtrl+Y" },
  { type: "separator" },
  {
    type: "submenu",
    text: "Couleur",
    items: [
      { type: "text", id: 3, text: "Aucune couleur", enabled: true },
      { type: "icon", id: 4, text: "Bleu", image: { width: 16, height: 16, rgba: disc(0x19, 0x71, 0xc2) } },
    ],
  },
  { type: "check", id: 5, text: "Barre latérale", enabled: true, checked: true, accelerator: "CmdOrCtrl+B" },
];

// The tree as the shell reports it: defaults written out.
const SHOWN = [
  ITEMS[0],
  ITEMS[1],
  ITEMS[2],
  {
    type: "submenu",
    text: "Couleur",
    items: [ITEMS[3].items[0], { ...ITEMS[3].items[1], enabled: true }],
  },
  ITEMS[4],
];

describe("native menus and dialogs", () => {
  let app;
  let socket;
  before(async () => {
    app = await startApp({ control: true });
    socket = app.env.OMBRELUNE_CONTROL;
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  /** Starts a page call of a shell operation; its outcome is read with outcome(). */
  const start = (area, op, args) =>
    app.driver.executeScript(
      `window.__outcome = null;
       window.shell.op(arguments[0], arguments[1], arguments[2]).then(
         (value) => { window.__outcome = { ok: true, value }; },
         (error) => { window.__outcome = { ok: false, error: typeof error === "string" ? error : "not a text: " + String(error) }; });`,
      area,
      op,
      args,
    );
  const outcome = () => waitFor("the page's answer", () => app.driver.executeScript("return window.__outcome"));
  const pending = () => app.driver.executeScript("return window.__outcome");
  const shownMenu = () => waitFor("the shown menu", () => control(socket, "menu.current"));

  it("pops a menu up, shows its tree, and answers the id chosen in a submenu", async () => {
    await start("menu", "popup", { items: ITEMS });
    const current = await shownMenu();
    assert.equal(current.window, "main");
    assert.deepEqual(current.items, SHOWN);
    assert.equal(await pending(), null, "the page is answered only once the menu closes");

    await control(socket, "menu.choose", { id: 4 });
    assert.deepEqual(await outcome(), { ok: true, value: 4 });
    assert.equal(await control(socket, "menu.current"), null);
  });

  it("refuses to choose a disabled item, and a dismissed menu answers null", async () => {
    await start("menu", "popup", { items: ITEMS });
    await shownMenu();
    await assert.rejects(control(socket, "menu.choose", { id: 1 }), /item 1 is disabled/);
    assert.equal(await pending(), null);
    await control(socket, "menu.dismiss");
    assert.deepEqual(await outcome(), { ok: true, value: null });
    assert.equal(await control(socket, "menu.current"), null);
  });

  it("answers real keys the way GTK handles them: Escape dismisses, Down then Return chooses", async () => {
    const xauth = xauthorityOf(app.display);
    assert.ok(xauth, "no X authority file for " + app.display);
    const xdo = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauth } });

    await start("menu", "popup", { items: ITEMS });
    await shownMenu();
    xdo("key", "Escape");
    assert.deepEqual(await outcome(), { ok: true, value: null });

    await start("menu", "popup", { items: ITEMS });
    await shownMenu();
    // The first enabled item: the disabled "Annuler" is skipped.
    xdo("key", "Down");
    xdo("key", "Return");
    assert.deepEqual(await outcome(), { ok: true, value: 2 });
  });

  it("rejects malformed items with their text and shows nothing", async () => {
    const cases = [
      [[{ type: "bouton", id: 1, text: "x" }], "menu invalide : type inconnu « bouton » (élément 1)"],
      [
        [{ type: "submenu", text: "S", items: [{ type: "icon", id: 1, text: "Rouge", image: { width: 8, height: 16, rgba: disc(255, 0, 0) } }] }],
        "menu invalide : taille d'image invalide : 1024 octets pour 8 × 16 pixels (512 attendus) (élément 1.1)",
      ],
      [[{ type: "text", id: "1", text: "x" }], "menu invalide : l'identifiant doit être un nombre entier (élément 1)"],
    ];
    for (const [items, error] of cases) {
      await start("menu", "popup", { items });
      assert.deepEqual(await outcome(), { ok: false, error });
      assert.equal(await control(socket, "menu.current"), null);
    }
  });

  it("answers the page's confirm box with OK, then with Cancel", async () => {
    for (const ok of [true, false]) {
      await app.driver.executeScript(
        `window.__confirmed = undefined;
         window.confirm("Supprimer ce compartiment ?").then((v) => { window.__confirmed = v; });`,
      );
      const box = await waitFor("the confirm box", async () =>
        (await control(socket, "dialogs.list")).find((d) => d.kind === "confirm"),
      );
      assert.equal(box.window, "main");
      assert.equal(box.text, "Supprimer ce compartiment ?");
      assert.equal(await app.driver.executeScript("return window.__confirmed"), null, "still waiting for the user");
      await control(socket, "dialogs.answer", { id: box.id, ok });
      const answer = await waitFor("the confirm answer", async () => {
        const v = await app.driver.executeScript("return window.__confirmed");
        return v === undefined || v === null ? null : { v };
      });
      assert.equal(answer.v, ok);
      assert.deepEqual(await control(socket, "dialogs.list"), []);
    }
  });

  it("closes the page's alert notice through the channel", async () => {
    await app.driver.executeScript(`window.alert("Rappel enregistré");`);
    const box = await waitFor("the notice", async () =>
      (await control(socket, "dialogs.list")).find((d) => d.kind === "message"),
    );
    assert.equal(box.text, "Rappel enregistré");
    assert.equal(box.title, "Ombrelune");
    await control(socket, "dialogs.answer", { id: box.id });
    await waitFor("the notice closed", async () => (await control(socket, "dialogs.list")).length === 0);
  });

  it("answers file dialogs with chosen paths or a cancel, refusing what a user could not pick", async () => {
    const file = join(app.dirs.home, "notes.txt");
    writeFileSync(file, "bonjour\n");
    const filters = [{ name: "Texte", extensions: ["txt"] }];
    const target = join(app.dirs.home, "export.json");
    const cases = [
      { op: "open", args: { title: "Importer", filters }, refused: [file + ".absent", /not a file/], answer: { ok: true, paths: [file] }, value: file },
      { op: "open", args: { title: "Importer", multiple: true }, refused: [app.dirs.home, /not a file/], answer: { ok: true, paths: [file] }, value: [file] },
      { op: "open", args: { title: "Dossier", directory: true }, refused: [file, /not a folder/], answer: { ok: true, paths: [app.dirs.home] }, value: app.dirs.home },
      { op: "open", args: { title: "Importer", filters }, answer: { ok: false }, value: null },
      { op: "save", args: { title: "Exporter", defaultPath: "export.json" }, refused: [join(app.dirs.home, "absent", "x.json"), /no such folder/], answer: { ok: true, paths: [target] }, value: target },
      { op: "save", args: { title: "Exporter" }, answer: { ok: false }, value: null },
    ];
    for (const c of cases) {
      await start("dialog", c.op, c.args);
      const box = await waitFor(`the ${c.op} dialog`, async () =>
        (await control(socket, "dialogs.list")).find((d) => d.kind === c.op),
      );
      assert.equal(box.title, c.args.title);
      if (c.args.filters) assert.deepEqual(box.options.filters, c.args.filters);
      if (c.refused) {
        const [path, error] = c.refused;
        await assert.rejects(control(socket, "dialogs.answer", { id: box.id, ok: true, paths: [path] }), error);
        assert.equal(await pending(), null, "a refused answer leaves the dialog open");
      }
      await control(socket, "dialogs.answer", { id: box.id, ...c.answer });
      assert.deepEqual(await outcome(), { ok: true, value: c.value });
      assert.deepEqual(await control(socket, "dialogs.list"), []);
    }
  });
});
