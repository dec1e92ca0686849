// e2e: one at a time
// Hostile or crowded input in the real program stays within its bounds of
// time and memory, and the page keeps answering: a tint call of 40 000² px
// and a backup whose zone was measured at 16 384² give tint windows no larger
// than the screen; a flood of statistics calls is answered, the surplus at
// once as busy; a fetch to a good server answers within its own limit while
// forty wait on a server that never answers; backups beyond the document's
// bounds are refused with their French reason. A watchdog ends the program
// past a memory bound, so a regression fails instead of filling the machine.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, By, control, invokeIn, startHttpsServer, startOnDocument, waitFor } from "./harness.mjs";

/** Resident memory of every process of the program's session (the host and its web processes), in bytes. */
function sessionMemory(home) {
  let total = 0;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`HOME=${home}`)) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${entry}/status`, "utf8"))?.[1];
      if (rss) total += Number(rss) * 1024;
    } catch {
      // gone, or not ours to read
    }
  }
  return total;
}

const utcStamp = (d) => d.toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
const wrap = (lines) => ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Essai//Hostile//FR", ...lines, "END:VCALENDAR", ""].join("\r\n");

/** The hostile agendas, each beside a harmless event that must still show, by path. */
function hostileAgendas(now) {
  // Begun an hour ago and running two hours: listed before every occurrence
  // of the secondly series, which begin now.
  const began = new Date(now.getTime() - 3_600_000);
  began.setUTCSeconds(0, 0);
  const ends = new Date(began.getTime() + 7_200_000);
  const event = (uid, title) => ["BEGIN:VEVENT", `UID:${uid}@essai`, `DTSTART:${utcStamp(began)}`, `DTEND:${utcStamp(ends)}`, `SUMMARY:${title}`, "END:VEVENT"];
  const secondly = Array.from({ length: 500 }, (_, i) => ["BEGIN:VEVENT", `UID:s${i}@essai`, `DTSTART:${utcStamp(now)}`, "RRULE:FREQ=SECONDLY", `SUMMARY:Seconde ${i}`, "END:VEVENT"]).flat();
  const dates = Array.from({ length: 1_000_000 }, (_, i) => utcStamp(new Date(now.getTime() + i * 60_000))).join(",");
  // The forged zone is left unread: its times are floating, local wall times.
  const two = (n) => String(n).padStart(2, "0");
  const wall = (d) => `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}T${two(d.getHours())}${two(d.getMinutes())}00`;
  return {
    "/secondes.ics": wrap([...secondly, ...event("bon1", "Réunion des secondes")]),
    "/zone.ics": wrap([
      "BEGIN:VTIMEZONE", "TZID:Forgée", "BEGIN:STANDARD", "DTSTART:19700101T000000", "RRULE:FREQ=SECONDLY", "TZOFFSETFROM:+0000", "TZOFFSETTO:+0000", "END:STANDARD", "END:VTIMEZONE",
      "BEGIN:VEVENT", "UID:z@essai", `DTSTART;TZID=Forgée:${wall(began)}`, `DTEND;TZID=Forgée:${wall(ends)}`, "SUMMARY:Rendez-vous forgé", "END:VEVENT",
    ]),
    "/dates.ics": wrap(["BEGIN:VEVENT", "UID:d@essai", `DTSTART:${utcStamp(now)}`, `RDATE:${dates}`, "SUMMARY:Dates", "END:VEVENT"]),
    "/titre.ics": wrap(event("t", "T".repeat(19_000_000))),
  };
}

/** Past this the watchdog ends the session: the faults it guards against took 4 to 9 GB. */
const MEMORY_BOUND = 2.5 * 1024 ** 3;

/** Samples the session's memory every 200 ms and ends it (SIGKILL) past MEMORY_BOUND. */
function guard(home) {
  const state = { peak: 0, overrun: null };
  const timer = setInterval(() => {
    const now = sessionMemory(home);
    state.peak = Math.max(state.peak, now);
    if (now <= MEMORY_BOUND || state.overrun !== null) return;
    state.overrun = now;
    for (const entry of readdirSync("/proc")) {
      try {
        if (/^\d+$/.test(entry) && readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`HOME=${home}`)) process.kill(Number(entry), "SIGKILL");
      } catch {
        // gone
      }
    }
  }, 200);
  return Object.assign(state, { stop: () => clearInterval(timer) });
}

/** Fails when the watchdog had to end the session; then the page answers a call of its own. */
async function checkBounded(app, watchdog, what) {
  assert.equal(watchdog.overrun, null, `${what}: ${Math.round((watchdog.overrun ?? 0) / 2 ** 20)} MB, past the bound`);
  const r = await invokeIn(app.driver, "data_path", {});
  assert.equal(r.ok, true, `${what}: the page answers`);
}

describe("crowded or hostile input stays bounded", () => {
  let app;
  let socket;
  let good;
  let base;
  let watchdog;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-crowded-"));
    good = await startHttpsServer(base, (req, res) => {
      res.writeHead(200, { "content-type": "text/plain" });
      res.end("bon serveur");
    });
    ({ app } = await startOnDocument(boardDocument([]), { windowManager: true, control: true, scriptTimeoutMs: 60000, env: { CURL_CA_BUNDLE: good.ca } }));
    socket = app.env.OMBRELUNE_CONTROL;
    watchdog = guard(app.dirs.home);
  });
  after(async () => {
    watchdog?.stop();
    await app?.stop();
    await good?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const boundedAndAnswering = (what) => checkBounded(app, watchdog, what);

  const tintWindows = async () => (await control(socket, "windows.list")).filter((w) => w.label.startsWith("ztint-"));
  const screen = async () => {
    const r = await invokeIn(app.driver, "list_screens", {});
    assert.equal(r.ok, true);
    return r.value[0];
  };

  it("gives a tint of 40 000² px a window no larger than its screen, and one off every screen none", async () => {
    const s = await screen();
    const tint = (id, x, y, w, h) => ({ id, x, y, w, h, color: "#2f9e44", alpha: 0.2, radius: 12 });
    const cases = [
      { what: "40 000² from the screen's corner", asked: tint("z1", s.x, s.y, 40000, 40000), box: { x: s.x, y: s.y, width: s.width, height: s.height } },
      { what: "16 384² from inside the screen", asked: tint("z2", s.x + 100, s.y + 50, 16384, 16384), box: { x: s.x + 100, y: s.y + 50, width: s.width - 100, height: s.height - 50 } },
      { what: "a measure off every screen", asked: tint("z3", s.x + 40000, s.y, 300, 200), box: null },
    ];
    for (const c of cases) {
      const started = Date.now();
      assert.deepEqual(await invokeIn(app.driver, "sync_zone_tints", { specs: [c.asked] }), { ok: true, value: null }, c.what);
      if (c.box === null) {
        assert.deepEqual(await tintWindows(), [], c.what);
      } else {
        const shown = await waitFor(c.what, async () => {
          const [w] = await tintWindows();
          return w && w.client.width === c.box.width && w.client.height === c.box.height ? w : null;
        });
        assert.deepEqual(shown.client, c.box, c.what);
      }
      assert.ok(Date.now() - started < 10000, `${c.what}: answered in ${Date.now() - started} ms`);
      await boundedAndAnswering(c.what);
    }
    await invokeIn(app.driver, "sync_zone_tints", { specs: [] });
  });

  it("answers a flood of statistics calls, the surplus at once as busy, with memory flat", async () => {
    const before = sessionMemory(app.dirs.home);
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const calls = Array.from({ length: 20000 }, () => window.shell.invoke("sys_stats", {}).then(() => "ok", (e) => String(e)));
      Promise.all(calls).then((all) => {
        const counts = {};
        for (const a of all) counts[a] = (counts[a] ?? 0) + 1;
        done(counts);
      });`);
    const busy = answers["Ombrelune est occupé : 256 appels « sys_stats » attendent déjà leur réponse."] ?? 0;
    assert.ok(busy > 0, JSON.stringify(answers));
    assert.equal(busy + (answers.ok ?? 0), 20000, JSON.stringify(answers));
    assert.ok(sessionMemory(app.dirs.home) - before < 200 * 2 ** 20, "the flood left its calls in memory");
    await boundedAndAnswering("the flood");
  });

  it("answers a good server within its own limit while forty fetches wait on a server that never answers", async () => {
    const held = [];
    const silent = createServer((c) => {
      held.push(c);
      c.on("error", () => {});
    });
    await new Promise((r) => silent.listen(0, "127.0.0.1", r));
    try {
      await app.driver.executeScript(
        `window.__slow = []; for (let i = 0; i < 40; i++) window.shell.invoke("fetch_text", { url: arguments[0] }).then(() => window.__slow.push("ok"), (e) => window.__slow.push(String(e)));`,
        `https://127.0.0.1:${silent.address().port}/lent.ics`,
      );
      await waitFor("the slow fetches connected", () => held.length >= 4);
      for (let turn = 0; turn < 3; turn++) {
        const started = Date.now();
        const r = await invokeIn(app.driver, "fetch_text", { url: `https://127.0.0.1:${good.port}/bon.ics` });
        assert.deepEqual(r, { ok: true, value: "bon serveur" }, `turn ${turn}`);
        assert.ok(Date.now() - started < 5000, `turn ${turn}: ${Date.now() - started} ms`);
      }
      assert.equal(held.length, 4, "the silent server holds half the pool");
      // Each slow fetch ends within its own limit, its wait for a turn counted in it.
      const slow = await waitFor("the slow fetches answered", () => app.driver.executeScript("return window.__slow.length === 40 && window.__slow"), { timeoutMs: 35000 });
      assert.ok(slow.includes("pas de réponse en 20 s : trop de téléchargements en cours"), JSON.stringify([...new Set(slow)]));
      assert.ok(!slow.includes("ok"));
    } finally {
      for (const c of held) c.destroy();
      await new Promise((r) => silent.close(r));
    }
    await boundedAndAnswering("the slow server");
  });

  it("refuses backups beyond the document's bounds with their reason, and takes a tiny one whose zone was measured at 16 384²", async () => {
    const importFile = async (name, text) => {
      const file = join(app.dirs.home, name);
      writeFileSync(file, text);
      const button = await waitFor("the Importer entry", async () => {
        for (const b of await app.driver.findElements(By.css("aside button"))) {
          if ((await b.getText()).trim() === "Importer" || (await b.getAttribute("aria-label")) === "Importer") return b;
        }
        return null;
      });
      await button.click();
      const open = await waitFor("the open dialog", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "open"));
      await control(socket, "dialogs.answer", { id: open.id, ok: true, paths: [file] });
    };
    const message = (text) =>
      waitFor(`the notice ${text}`, async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "message" && d.text === text), { timeoutMs: 20000 });
    const doc = (extra) => JSON.stringify(boardDocument([], extra));
    const panelsBefore = await app.driver.executeScript("return document.querySelectorAll('.panel').length");
    const many = (n, item) => Array.from({ length: n }, (_, i) => item(i));
    const panel = (i) => ({ id: `p${i}`, title: `C${i}`, kind: "notes", x: i % 40, y: Math.floor(i / 40), w: 1, h: 1 });
    const cases = [
      { what: "100 000 compartments", text: doc({ layouts: [{ id: "L", name: "Principale", panels: many(100000, panel) }] }), reason: "Sauvegarde refusée : la disposition « Principale » a 100000 compartiments, au plus 500." },
      { what: "10⁶ tiles", text: doc({ tiles: many(1000000, (i) => ({ id: `t${i}`, name: "x", target: "x", group: "Général" })) }), reason: "Sauvegarde refusée : 1000000 tuiles, au plus 20000." },
      { what: "300 layouts", text: doc({ layouts: many(300, (i) => ({ id: `L${i}`, name: `D${i}`, panels: [] })) }), reason: "Sauvegarde refusée : 300 dispositions, au plus 200." },
      { what: "1 000 agendas", text: doc({ calendars: many(1000, (i) => ({ id: `c${i}`, name: "A", url: "https://127.0.0.1:1/a.ics", on: false })) }), reason: "Sauvegarde refusée : 1000 agendas, au plus 100." },
      { what: "a file over 64 MB", text: doc({ notes: "x".repeat(65 * 2 ** 20) }), reason: "Fichier trop volumineux : une sauvegarde fait au plus 64 Mo." },
    ];
    for (const c of cases) {
      const started = Date.now();
      await importFile("sauvegarde.json", c.text);
      const box = await message(c.reason);
      assert.ok(Date.now() - started < 15000, `${c.what}: refused in ${Date.now() - started} ms`);
      await control(socket, "dialogs.answer", { id: box.id });
      await boundedAndAnswering(c.what);
    }

    // The board was left as it was: no compartment came in.
    assert.equal(await app.driver.executeScript("return document.querySelectorAll('.panel').length"), panelsBefore);

    // A few hundred bytes: desktop mode, every screen transparent, one tinted
    // zone whose stored measure is 16 384² px.
    const s = await screen();
    const zone = { id: "zgrand", title: "Grande", kind: "zone", x: 0, y: 0, w: 6, h: 6, ztint: 18, color: "#2f9e44", zpx: { x: s.x, y: s.y, w: 16384, h: 16384, hh: 44 }, zrule: { types: [], sort: "name", flow: "cols" } };
    const tiny = JSON.stringify(boardDocument([zone], { desktopMode: true, veilScreens: ["*"] }));
    await importFile("petite.json", tiny);
    const tint = await waitFor("the zone's tint", async () => (await tintWindows())[0], { timeoutMs: 20000 });
    // However it is measured again, no tint window is ever larger than the screen.
    const until = Date.now() + 3000;
    for (let w = tint; Date.now() < until; [w] = await tintWindows()) {
      if (w) assert.ok(w.client.width <= s.width && w.client.height <= s.height, JSON.stringify(w.client));
      await new Promise((r) => setTimeout(r, 200));
    }
    await boundedAndAnswering("the tiny backup");
    console.log(`# peak memory of the session: ${Math.round(watchdog.peak / 2 ** 20)} MB`);
  });
});

describe("hostile agendas stay bounded", () => {
  let app;
  let server;
  let base;
  let watchdog;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-agendas-"));
    const agendas = hostileAgendas(new Date());
    server = await startHttpsServer(base, (req, res) => {
      res.writeHead(200, { "content-type": "text/calendar; charset=utf-8" });
      res.end(agendas[req.url] ?? "");
    });
    const calendar = (id, name) => ({ id, name, url: `https://127.0.0.1:${server.port}/${id}.ics`, color: "#3b5bdb", on: true });
    const doc = boardDocument([{ id: "agenda", title: "Agenda", kind: "agenda", x: 0, y: 0, w: 12, h: 14, vw: "list" }], {
      remind: { on: false },
      calendars: [calendar("secondes", "Secondes"), calendar("zone", "Zone forgée"), calendar("dates", "Dates"), calendar("titre", "Titre")],
    });
    ({ app } = await startOnDocument(doc, { scriptTimeoutMs: 60000, env: { CURL_CA_BUNDLE: server.ca } }));
    watchdog = guard(app.dirs.home);
  });
  after(async () => {
    watchdog?.stop();
    await app?.stop();
    await server?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });
  const boundedAndAnswering = (what) => checkBounded(app, watchdog, what);

  it("reads hostile agendas within their bounds, names each cut one and why, and shows their harmless events", async () => {
    const inAgenda = (sel) => app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="agenda"] ${sel}')].map((n) => n.textContent);`);
    const hints = await waitFor(
      "the agenda's notices",
      async () => {
        const h = await inAgenda(".hint");
        return h.some((t) => t.startsWith("Secondes : ")) && h.some((t) => t.startsWith("Erreur — Dates : ")) ? h : null;
      },
      { timeoutMs: 90_000 },
    );
    assert.ok(hints.some((h) => /^Secondes : trop d'occurrences en tout ; \d+ série\(s\) n'ont pas été lues/.test(h)), JSON.stringify(hints));
    assert.ok(hints.includes("Erreur — Dates : trop de dates listées (plus de 20000) : agenda non lu"), JSON.stringify(hints));
    const titles = await waitFor("the harmless events", async () => {
      const t = await inAgenda(".aev .atitle");
      return t.includes("Réunion des secondes") && t.includes("Rendez-vous forgé") && t.some((x) => x.startsWith("TTT")) ? t : null;
    });
    assert.ok(titles.every((t) => t.length <= 301), "a title is kept to a few hundred characters");
    await boundedAndAnswering("the hostile agendas");
  });

});
