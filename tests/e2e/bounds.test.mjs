// Crowded or hostile input in the real program stays bounded: a flood of
// alerts stands at most five windows, the last gathering the others; a list
// of more tinted zones than the host stands is refused and a cleared tint's
// window and web process go; fetches to a server that never
// answers leave the statistics, the media session and the desktop icons
// their threads; too long lists of rectangles or screens are refused; a
// 50 MB text on the X clipboard reaches the history cut, with the main loop
// free, and a 10 MB write answers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { boardDocument, control, invokeIn, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

describe("bounds of crowded or hostile input", () => {
  let app;
  let socket;
  before(async () => {
    ({ app } = await startOnDocument(boardDocument([]), { windowManager: true, control: true, scriptTimeoutMs: 60000 }));
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
  });

  const labels = async (prefix) => (await control(socket, "windows.list")).map((w) => w.label).filter((l) => l.startsWith(prefix));

  /** The program's running web processes (zombies are gone). */
  const webProcesses = () =>
    readdirSync("/proc")
      .filter((e) => /^\d+$/.test(e))
      .filter((pid) => {
        try {
          const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
          const name = /\(([^)]*)\)/.exec(stat)?.[1] ?? "";
          const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
          return name.startsWith("WebKitWebProces") && state !== "Z" && readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`HOME=${app.dirs.home}`);
        } catch {
          return false;
        }
      }).length;

  it("stands at most five alert windows for sixty alerts, the fifth counting and naming the others", async () => {
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const calls = Array.from({ length: 60 }, (_, i) => window.shell.invoke("show_alert", { title: "Alerte " + i, body: "corps " + i }).then(() => "ok", (e) => String(e)));
      Promise.all(calls).then(done);`);
    assert.deepEqual([...new Set(answers)], ["ok"]);
    const open = await waitFor("the gathered card", async () => {
      const l = await labels("alert-");
      assert.ok(l.length <= 5, `${l.length} alert windows`);
      return l.length === 5 ? l : null;
    });
    const main = await app.driver.getWindowHandle();
    let card = null;
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      if (!(await app.driver.getCurrentUrl()).includes("more=")) continue;
      card = await waitFor("the card drawn", () =>
        app.driver.executeScript("const t = (c) => document.querySelector(c)?.textContent ?? null; return t('.alertmorecount') && [t('.alerttitle'), t('.alertmorecount'), document.querySelectorAll('.alertmorelist li').length];"),
      );
    }
    await app.driver.switchTo().window(main);
    // The calls run side by side: which alert comes fifth is not fixed.
    assert.match(card[0], /^Alerte \d+$/);
    assert.deepEqual(card.slice(1), ["Et 55 autres rappels", 50]);
    for (const label of open) await control(socket, "windows.close", { label });
    await waitFor("the alert windows closed", async () => (await labels("alert-")).length === 0);
  });

  it("refuses more tinted zones than it stands, and a cleared tint's window goes with no web process of its own left", async () => {
    const tint = (i) => ({ id: `z${i}`, x: 10 + i, y: 10, w: 40, h: 40, color: "#2f9e44", alpha: 0.2, radius: 12 });
    const before = webProcesses();
    const refused = await invokeIn(app.driver, "sync_zone_tints", { specs: Array.from({ length: 33 }, (_, i) => tint(i)) });
    assert.equal(refused.error, "Trop de zones teintées : 33 demandées, au plus 32 à la fois.");
    assert.deepEqual(await labels("ztint-"), []);
    assert.deepEqual(await invokeIn(app.driver, "sync_zone_tints", { specs: [tint(1), tint(2), tint(3)] }), { ok: true, value: null });
    assert.equal((await labels("ztint-")).length, 3);
    // The tints' pages run in the main window's web process: none has a
    // process of its own that could outlive its window.
    assert.equal(webProcesses(), before);
    assert.deepEqual(await invokeIn(app.driver, "sync_zone_tints", { specs: [] }), { ok: true, value: null });
    assert.deepEqual(await labels("ztint-"), []);
    assert.equal(webProcesses(), before);
  });

  it("keeps threads for the statistics, the media session and the desktop icons while forty fetches wait on a silent server", async () => {
    const held = [];
    const server = createServer((c) => {
      held.push(c);
      c.on("error", () => {});
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    try {
      const url = `https://127.0.0.1:${server.address().port}/agenda.ics`;
      await app.driver.executeScript(
        `window.__fetched = 0; for (let i = 0; i < 40; i++) window.shell.invoke("fetch_text", { url: arguments[0] }).finally(() => window.__fetched++);`,
        url,
      );
      await waitFor("the fetches connected", () => held.length >= 4);
      for (const name of ["sys_stats", "media_info", "desktop_icons"]) {
        const r = await invokeIn(app.driver, name, {});
        assert.ok(r.ok || typeof r.error === "string", name);
      }
      assert.equal(await app.driver.executeScript("return window.__fetched"), 0, "a fetch ended before the other calls were answered");
      // One server holds half the network pool, whatever it is sent.
      assert.equal(held.length, 4, "fetches running at once");
    } finally {
      for (const c of held) c.destroy();
      await new Promise((r) => server.close(r));
    }
  });

  it("refuses lists of rectangles and screens beyond their bounds, and takes the longest allowed", async () => {
    const rects = (n) => Array.from({ length: n }, (_, i) => [(i % 100) * 4, Math.floor(i / 100) * 4, 3, 3, 0]);
    const refused = await invokeIn(app.driver, "set_input_region", { label: "main", rects: rects(10001) });
    assert.equal(refused.error, "Trop de rectangles pour la zone cliquable : 10001 reçus, au plus 10000.");
    assert.deepEqual(await invokeIn(app.driver, "set_input_region", { label: "main", rects: rects(10000) }), { ok: true, value: null });
    const main = (await control(socket, "windows.list")).find((w) => w.label === "main");
    assert.equal(main.region.length, 10000);
    assert.deepEqual(await invokeIn(app.driver, "set_input_region", { label: "main", rects: [] }), { ok: true, value: null });

    // Keys of no plugged screen: none gets a window, however many.
    const keys = (n) => Array.from({ length: n }, (_, i) => `pos:${(i + 1) * 7919},${i + 1}`);
    const tooMany = await invokeIn(app.driver, "sync_screens", { screens: keys(257), veilScreens: [] });
    assert.equal(tooMany.error, "Trop d'écrans demandés : 257 reçus, au plus 256.");
    assert.deepEqual(await invokeIn(app.driver, "sync_screens", { screens: keys(256), veilScreens: keys(256) }), { ok: true, value: null });
    assert.deepEqual(await labels("nusk-"), []);
  });

  it("takes a 50 MB clipboard text into the history cut to 2 000 code points, and a 10 MB write answers", async () => {
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    const big = join(app.dirs.base, "grand.txt");
    // 2-byte code points, so a cut in bytes would show.
    const unit = "é".repeat(999) + "\n";
    writeFileSync(big, unit.repeat(Math.ceil(50_000_000 / Buffer.byteLength(unit))));
    const owner = spawn("xclip", ["-selection", "clipboard", "-i", big], { env, stdio: "ignore" });
    try {
      await waitFor("the text on the clipboard", () => {
        try {
          return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", "TARGETS"], { env, encoding: "utf8" }).includes("UTF8_STRING");
        } catch {
          return false;
        }
      });
      const entry = await waitFor(
        "the history entry",
        async () => {
          const h = await invokeIn(app.driver, "clipboard_history", {});
          return h.ok && h.value.length > 0 && h.value[0].text.startsWith("é") ? h.value[0] : null;
        },
        { timeoutMs: 30000 },
      );
      assert.equal([...entry.text].length, 2000);
      assert.equal(entry.text, unit.repeat(3).slice(0, 2000));
      assert.equal(entry.cut, true);
      // The main loop answers while the watcher reads on.
      assert.equal((await invokeIn(app.driver, "data_path", {})).ok, true);

      const written = await app.driver.executeAsyncScript(
        "const done = arguments[arguments.length - 1]; window.shell.invoke('clipboard_set', { text: 'y'.repeat(10000000) }).then(() => done('ok'), (e) => done(String(e)));",
      );
      assert.equal(written, "ok");
      const next = await waitFor("the written text in the history", async () => {
        const h = await invokeIn(app.driver, "clipboard_history", {});
        return h.ok && h.value[0]?.text.startsWith("y") ? h.value[0] : null;
      });
      assert.deepEqual(next, { text: "y".repeat(2000), cut: true });
    } finally {
      owner.kill();
    }
  });
});
