// Alert windows and desktop notifications in the real program, under a window
// manager: the notification permission follows a notification server on the
// session bus (a small one of the test's, reading markup in bodies, that
// records each Notify call); a snoozed notice comes back through the main
// window's delivery as a notification and an alert window that stands centred
// on the screen without taking the focus; its "Dans 5 min" button, clicked
// with the real pointer, closes it and snoozes again.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { By, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));

describe("alert windows and notifications", () => {
  let app;
  let base;
  let server;
  let record;
  let x;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-alerts-"));
    record = join(base, "notifications.jsonl");
    const gio = execFileSync("pkg-config", ["--cflags", "--libs", "gio-2.0"], { encoding: "utf8" }).trim().split(/\s+/);
    execFileSync("cc", ["-O1", "-o", join(base, "notify_server"), join(HERE, "notify_server.c"), ...gio]);
    const doc = { v: 2, groups: ["Général"], tiles: [], boardOn: true, welcomed: true, activeLayout: "L", layouts: [{ id: "L", name: "Principale", panels: [] }] };
    ({ app } = await startOnDocument(doc, { windowManager: true }));
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    x = (...args) => execFileSync("xdotool", args.map(String), { env, encoding: "utf8" }).trim();
  });
  after(async () => {
    server?.kill();
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const op = (area, name, args = {}) =>
    app.driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.shell.op(arguments[0], arguments[1], arguments[2]).then(done, (e) => done({ error: String(e) }));", area, name, args);
  const notifications = () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l)) : []);
  const alertWindows = () => {
    try {
      return x("search", "--onlyvisible", "--name", "^Rappel · Ombrelune$").split("\n").filter(Boolean);
    } catch {
      return [];
    }
  };

  it("grants notifications only while a notification server runs", async () => {
    assert.equal(await op("notification", "is_permission_granted"), false);
    assert.equal(await op("notification", "permission_state"), "denied");
    server = spawn(join(base, "notify_server"), [record], { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.bus }, stdio: ["ignore", "pipe", "inherit"] });
    await new Promise((resolve, reject) => {
      server.stdout.on("data", (d) => String(d).includes("ready") && resolve());
      server.on("exit", (code) => reject(new Error(`notification server ended (${code})`)));
    });
    assert.equal(await op("notification", "is_permission_granted"), true);
  });

  it("brings a snoozed notice back as an escaped notification and a centred alert window that leaves the focus", async () => {
    const mainWindow = x("getactivewindow");
    await app.driver.executeScript("window.__snoozes = []; window.shell.listen('snooze-alert', (m) => window.__snoozes.push(m.payload));");
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.emit('snooze-alert', { title: 'R&D', body: 'Dans 10 min · 14:00 · R&D <équipe>', minutes: 0 }).then(() => done(), done);",
    );
    const [shown] = await waitFor("the notification", async () => (notifications().length > 0 ? notifications() : null));
    assert.deepEqual(shown, { summary: "R&D", body: "Rappel · 14:00 · R&amp;D &lt;équipe&gt;" });
    const [win] = await waitFor("the alert window", async () => (alertWindows().length > 0 ? alertWindows() : null));
    // Mapped first, then framed and placed by the window manager: read once it sits centred.
    const geometry = () => Object.fromEntries(x("getwindowgeometry", "--shell", win).split("\n").map((l) => l.split("=")));
    const g = await waitFor("the alert window placed", () => {
      const g = geometry();
      return g.X === String((1600 - 500) / 2) && g.Y === String((1000 - 250) / 2) ? g : null;
    }, { timeoutMs: 5000 }).catch(() => geometry());
    assert.deepEqual([g.WIDTH, g.HEIGHT], ["500", "250"]);
    assert.deepEqual([g.X, g.Y], [String((1600 - 500) / 2), String((1000 - 250) / 2)]);
    assert.equal(x("getactivewindow"), mainWindow, "the alert window took the focus");
    assert.equal(notifications().length, 1);
  });

  it("« Dans 5 min » closes the alert window and snoozes its notice again", async () => {
    const main = await app.driver.getWindowHandle();
    let button;
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      if (!(await app.driver.getCurrentUrl()).includes("view=alert")) continue;
      const card = await waitFor("the alert card", () =>
        app.driver.executeScript(
          "const t = (c) => document.querySelector(c)?.textContent ?? null; if (!t('.alertbtn')) return null; return [t('.alertkind'), t('.alerttitle'), t('.alertbody'), [...document.querySelectorAll('.alertbtn')].map((b) => b.textContent)];",
        ),
      );
      assert.deepEqual(card, ["Rappel d'agenda", "R&D", "Rappel · 14:00 · R&D <équipe>", ["Dans 5 min", "Dans 15 min", "Fermer"]]);
      button = await app.driver.executeScript("const b = document.querySelectorAll('.alertbtn')[0].getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];");
    }
    await app.driver.switchTo().window(main);
    assert.ok(button, "no page of an alert window");
    const [win] = alertWindows();
    const g = Object.fromEntries(x("getwindowgeometry", "--shell", win).split("\n").map((l) => l.split("=")));
    x("mousemove", "--sync", Number(g.X) + Math.round(button[0]), Number(g.Y) + Math.round(button[1]));
    x("click", "1");
    await waitFor("the alert window to close", async () => alertWindows().length === 0);
    const snoozes = await waitFor("the snooze", async () => {
      const s = await app.driver.executeScript("return window.__snoozes");
      return s.length >= 2 ? s : null;
    });
    assert.deepEqual(snoozes[1], { title: "R&D", body: "Rappel · 14:00 · R&D <équipe>", minutes: 5 });
  });
});

// A notification server that refuses every notification: the shell's notify
// fails with the server's text, and the settings page's test button, in the
// mode that only notifies, says that nothing could be shown.
describe("a refused notification", () => {
  let app;
  let base;
  let server;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-refused-"));
    const gio = execFileSync("pkg-config", ["--cflags", "--libs", "gio-2.0"], { encoding: "utf8" }).trim().split(/\s+/);
    execFileSync("cc", ["-O1", "-o", join(base, "notify_server"), join(HERE, "notify_server.c"), ...gio]);
    const doc = { v: 2, groups: ["Général"], tiles: [], welcomed: true, remind: { on: true, lead: 10, allDay: false, mode: "windows" } };
    ({ app } = await startOnDocument(doc));
    server = spawn(join(base, "notify_server"), [join(base, "record.jsonl"), "refuse"], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.bus },
      stdio: ["ignore", "pipe", "inherit"],
    });
    await new Promise((resolve, reject) => {
      server.stdout.on("data", (d) => String(d).includes("ready") && resolve());
      server.on("exit", (code) => reject(new Error(`notification server ended (${code})`)));
    });
  });
  after(async () => {
    server?.kill();
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  it("answers the refusal to the page, and the test button says nothing could be shown", async () => {
    const main = await app.driver.getWindowHandle();
    const answer = await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('notification', 'notify', { title: 'Essai' }).then(() => done({ ok: true }), (e) => done({ ok: false, error: String(e) }));",
    );
    assert.equal(answer.ok, false);
    assert.match(answer.error, /^notification non affichée : .*notifications refused/);

    // The welcome tour would lie over the page: seen already.
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    await app.driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.shell.invoke('open_settings', { tab: 'rappels' }).then(done, done);");
    await waitFor("the settings page", async () => {
      for (const handle of await app.driver.getAllWindowHandles()) {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.getCurrentUrl()).includes("view=settings")) return true;
      }
      return false;
    });
    const button = await waitFor("the test button", async () => {
      for (const b of await app.driver.findElements(By.css("button"))) if ((await b.getText()).includes("Envoyer une notification de test")) return b;
      return null;
    });
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
    // The page may still lay itself out (a window that has just opened): clicked once it takes the click.
    await waitFor("the click on the test button", () => button.click().then(() => true, () => false), { timeoutMs: 10000 });
    const hint = await waitFor("the test's outcome", () =>
      app.driver.executeScript(
        "const b = [...document.querySelectorAll('button')].find((e) => e.textContent.includes('Envoyer une notification de test')); const h = b?.nextElementSibling; return h && h.classList.contains('s-hint') ? h.textContent : null;",
      ),
    );
    assert.equal(hint, "Rien n'a pu s'afficher : vérifie Paramètres > Système > Notifications.");
    await app.driver.switchTo().window(main);
  });
});
