// The settings window with the real window manager: "Personnalisation" opens
// it centred and kept above for a moment; open_settings turns it to a page;
// under a French keyboard the hotkey field records the key labelled A, which
// the host then answers to; "Tout réinitialiser" answered OK resets the
// data file's settings.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, ROOT, control, invokeIn, readDataFile, startOnDocument, transitionsDone, waitFor, xauthorityOf } from "./harness.mjs";
import { bundleForPage, runInPage } from "./helpers/pageBundle.mjs";

const COLOURS = `export { dominantColors } from ${JSON.stringify(join(ROOT, "ui", "settings", "image.ts"))};`;
// Page code: a 48 × 48 PNG painted with one colour per vertical half, as a data URL.
const HALVES = `
  const c = document.createElement("canvas");
  c.width = 48;
  c.height = 48;
  const ctx = c.getContext("2d");
  ctx.fillStyle = args[0];
  ctx.fillRect(0, 0, 24, 48);
  ctx.fillStyle = args[1];
  ctx.fillRect(24, 0, 24, 48);
  return c.toDataURL("image/png");`;

const DOC = {
  welcomed: true,
  groups: ["Bureau"],
  tiles: [],
  settings: { palette: "clair", escHides: false, sidebar: "masquee", autoUpdate: false, tileSize: 150 },
};
const TITLE = "Personnalisation · Ombrelune";

describe("settings window", () => {
  let app;
  let dataFile;
  let socket;
  let x;
  let main;
  before(async () => {
    ({ app, dataFile } = await startOnDocument(DOC, { windowManager: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    main = await app.driver.getWindowHandle();
    // The welcome tour would lie over the first opening's pages: seen already.
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    x = (cmd, ...args) =>
      execFileSync(cmd, args, {
        env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) },
        encoding: "utf8",
      });
  });
  after(async () => {
    try {
      x("setxkbmap", "us");
    } catch {
      // The display may be gone already.
    }
    await app?.stop();
  });

  const xWindow = (name) => {
    try {
      return x("xdotool", "search", "--onlyvisible", "--name", name).trim().split("\n")[0] || null;
    } catch {
      return null;
    }
  };
  const above = (id) => x("xprop", "-id", id, "_NET_WM_STATE").includes("_NET_WM_STATE_ABOVE");

  /** Makes the settings window's page the driver's current one. */
  const toSettings = () =>
    waitFor("the settings page", async () => {
      for (const handle of await app.driver.getAllWindowHandles()) {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.getCurrentUrl()).includes("view=settings")) return true;
      }
      return false;
    });
  const pageHeading = () => app.driver.executeScript("return document.querySelector('.s-page h3')?.textContent.trim() ?? null");
  const clickText = async (css, text) => {
    const found = await waitFor(`${css} « ${text} »`, async () => {
      for (const el of await app.driver.findElements(By.css(css))) if ((await el.getText()).trim() === text) return el;
      return null;
    });
    await found.click();
  };

  it("reads an image's main colours in the real engine, and none from a grey or a tainted image", async () => {
    await app.driver.switchTo().window(main);
    await app.driver.executeScript(await bundleForPage("colours", COLOURS));
    const halves = await runInPage(app.driver, "colours", HALVES, "#c83232", "#3232c8");
    // Equal counts keep the order first met, row by row: the left half first.
    assert.deepEqual(await runInPage(app.driver, "colours", "return M.dominantColors(args[0]);", halves), ["#c83232", "#3232c8"]);
    const grey = await runInPage(app.driver, "colours", HALVES, "#808080", "#7a7a7a");
    assert.deepEqual(await runInPage(app.driver, "colours", "return M.dominantColors(args[0]);", grey), []);

    // The same picture served from a folder: another origin, so its pixels cannot be read.
    const dir = mkdtempSync(join(tmpdir(), "ombrelune-colours-"));
    const file = join(dir, "moitiés.png");
    writeFileSync(file, Buffer.from(halves.split(",")[1], "base64"));
    assert.deepEqual(await invokeIn(app.driver, "allow_dir", { path: dir }), { ok: true, value: null });
    const address = `ombrefile://localhost/${encodeURIComponent(file)}`;
    const loaded = await runInPage(
      app.driver,
      "colours",
      "const i = new Image(); await new Promise((res, rej) => { i.onload = res; i.onerror = rej; i.src = args[0]; }); return i.naturalWidth;",
      address,
    );
    assert.equal(loaded, 48, "the served picture loads");
    assert.deepEqual(await runInPage(app.driver, "colours", "return M.dominantColors(args[0]);", address), []);
  });

  it("« Personnalisation » opens the window centred and above the others, released about a second later", async () => {
    await app.driver.switchTo().window(main);
    const button = await waitFor("the Personnalisation button", async () =>
      (await app.driver.findElements(By.css('button[aria-label="Personnalisation"]')))[0] ?? null,
    );
    await button.click();
    const id = await waitFor("the settings window on the X server", () => xWindow(`^${TITLE}$`));
    const openedAt = Date.now();
    assert.ok(above(id), "kept above at first");
    await waitFor("the release", () => !above(id), { timeoutMs: 5000, stepMs: 50 });
    const heldMs = Date.now() - openedAt;
    assert.ok(heldMs > 300 && heldMs < 3000, `released after ${heldMs} ms`);

    const g = Object.fromEntries(x("xdotool", "getwindowgeometry", "--shell", id).trim().split("\n").map((l) => l.split("=")));
    const screenSize = x("xdotool", "getdisplaygeometry").trim().split(" ").map(Number);
    const cx = Number(g.X) + Number(g.WIDTH) / 2;
    const cy = Number(g.Y) + Number(g.HEIGHT) / 2;
    assert.ok(Math.abs(cx - screenSize[0] / 2) < 60, `centre x ${cx} of ${screenSize[0]}`);
    assert.ok(Math.abs(cy - screenSize[1] / 2) < 80, `centre y ${cy} of ${screenSize[1]}`);
  });

  it("open_settings with a page turns the open window to it", async () => {
    // The event reaches only a page that listens: the window opened by the
    // previous case may still be loading its document under a loaded machine.
    await toSettings();
    await waitFor("the settings page drawn", async () => (await pageHeading()) !== null);
    // Its listeners are set up after the drawing that shows the heading.
    await transitionsDone(app.driver);
    await app.driver.switchTo().window(main);
    assert.deepEqual(await invokeIn(app.driver, "open_settings", { tab: "zones" }), { ok: true, value: null });
    await toSettings();
    await waitFor("the zones page", async () => (await pageHeading()) === "Mode bureau et zones", { timeoutMs: 30000 });
  });

  it("under a French keyboard, records Ctrl+Alt+A from the key labelled A, which then hides the main window", async () => {
    x("setxkbmap", "fr");
    await toSettings();
    await clickText(".s-tab", "Clavier et fenêtre");
    const id = xWindow(`^${TITLE}$`);
    x("xdotool", "windowactivate", "--sync", id);
    const [modify] = await app.driver.findElements(By.xpath("//button[normalize-space(.)='Modifier']"));
    await modify.click();
    await waitFor("recording", () => app.driver.executeScript("return !!document.querySelector('.s-hotkey.rec')"));
    // xdotool finds the keysym "a" on the French map: the key labelled A.
    x("xdotool", "key", "--clearmodifiers", "ctrl+alt+a");
    await waitFor("the hotkey stored", () => readDataFile(dataFile)?.hotkey === "Ctrl+Alt+A", { timeoutMs: 10000 });
    assert.deepEqual(await control(socket, "hotkeys.list").then((l) => l.includes("Control+Alt+A")), true);

    const mainId = await waitFor("main on the X server", () => xWindow("^Ombrelune$"));
    x("xdotool", "windowactivate", "--sync", mainId);
    await waitFor("main active", () => x("xdotool", "getactivewindow").trim() === mainId, { timeoutMs: 5000 });
    // Under Xvfb, keys sent with xdotool reach the window manager but not the
    // global-shortcut grab: the combination the host registered is pressed
    // through the control channel.
    await control(socket, "hotkeys.press", { accelerator: "Ctrl+Alt+A" });
    await waitFor("main hidden", () => xWindow("^Ombrelune$") === null, { timeoutMs: 10000 });
    x("setxkbmap", "us");
  });

  it("« Tout réinitialiser » answered OK resets the data file's settings", async () => {
    await toSettings();
    await clickText(".s-tab", "Modèles");
    await clickText(".s-adv summary", "Tout réinitialiser");
    await clickText("button.s-danger", "Tout réinitialiser");
    const box = await waitFor("the confirmation", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "confirm"), {
      timeoutMs: 10000,
    });
    assert.equal(box.text, "Rétablir tous les réglages visuels ?");
    await control(socket, "dialogs.answer", { id: box.id, ok: true });
    const settings = await waitFor("the reset settings saved", () => {
      const s = readDataFile(dataFile)?.settings;
      return s && s.palette === "nuit" ? s : null;
    }, { timeoutMs: 10000 });
    assert.equal(settings.escHides, true);
    assert.equal(settings.sidebar, "complete");
    assert.equal(settings.autoUpdate, true);
    assert.equal(settings.tileSize, 104);
  });
});
