// Agenda benchmark: opens the real executable (under WebDriver, in a virtual
// X server) on a board whose one agenda compartment reads a generated
// iCalendar file of 5 000 events from a loopback HTTPS server, and measures
// in the real engine:
//  - the baseline: the same expansion run whole on the page's thread (the
//    built worker module loaded into the page itself and handed the text),
//    i.e. how long the page would freeze without the worker;
//  - the compartment's own path: a change of view (list ↔ week) expands the
//    text again in the worker; the time from the click to the drawn view,
//    and the longest main-thread stalls meanwhile (a 4 ms timer notes every
//    gap in its turns), apart for the click's own drawing (the board drawn
//    again for the new view), the worker's run, and the drawing of its answer;
//  - the longest stall of the idle page over 3 s (the machine's noise);
//  - fetch_text of the file alone, from the page.
// The file: 4 250 single events over two years around today, 250 daily
// series begun three years ago (each walked over about 1 100 visits; 25 of
// them still run, the others ended yesterday), 250 weekly series begun two
// years ago, and 250 moved occurrences of those.
// Options: --rounds N (5), --exe PATH.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";

const { values: opts } = parseArgs({
  options: {
    rounds: { type: "string", default: "5" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { boardDocument, startOnDocument, waitFor, EXECUTABLE } = await import("../../tests/e2e/harness.mjs");
const ROUNDS = Number(opts.rounds);
const GOAL_BLOCK_MS = 50;

const stamp = (d) => d.toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
const DAY = 86_400_000;

function generate(now) {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Banc//Agenda//FR"];
  const ev = (uid, start, minutes, summary, extra = []) =>
    lines.push("BEGIN:VEVENT", `UID:${uid}`, `DTSTAMP:${stamp(now)}`, `DTSTART:${stamp(start)}`, `DTEND:${stamp(new Date(start.getTime() + minutes * 60000))}`, `SUMMARY:${summary}`, ...extra, "END:VEVENT");
  const base = Math.floor(now.getTime() / 3_600_000) * 3_600_000;
  let count = 0;
  for (let i = 0; i < 4250; i++, count++) ev(`s${i}@banc`, new Date(base - 365 * DAY + i * ((730 * DAY) / 4250)), 45, `Rendez-vous ${i}`, ["LOCATION:Salle " + (i % 12)]);
  // Every daily series is walked from its start; 25 still run, the others ended yesterday.
  for (let i = 0; i < 250; i++, count++) {
    const rule = i < 25 ? "RRULE:FREQ=DAILY" : `RRULE:FREQ=DAILY;UNTIL=${stamp(new Date(base - DAY))}`;
    ev(`d${i}@banc`, new Date(base - 3 * 365 * DAY + i * 60000), 30, `Quotidien ${i}`, [rule]);
  }
  for (let i = 0; i < 250; i++, count++) {
    const first = new Date(base - 2 * 365 * DAY + (i % 7) * DAY + i * 60000);
    ev(`w${i}@banc`, first, 60, `Hebdo ${i}`, ["RRULE:FREQ=WEEKLY"]);
  }
  for (let i = 0; i < 250; i++, count++) {
    const first = new Date(base - 2 * 365 * DAY + (i % 7) * DAY + i * 60000);
    const weeks = Math.floor((now.getTime() - first.getTime()) / (7 * DAY)) + 1;
    const original = new Date(first.getTime() + weeks * 7 * DAY);
    ev(`w${i}@banc`, new Date(original.getTime() + 2 * 3_600_000), 60, `Hebdo ${i} (déplacé)`, [`RECURRENCE-ID:${stamp(original)}`]);
  }
  lines.push("END:VCALENDAR", "");
  return { text: lines.join("\r\n"), count };
}

// In the page: a timer that notes the longest gap in its turns.
function installProbe() {
  const probe = { maxStall: 0, running: false, stalls: [] };
  window.__ab = probe;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    if (probe.running) {
      const stall = now - last - 4;
      probe.maxStall = Math.max(probe.maxStall, stall);
      if (stall > 1) probe.stalls.push([last, stall]);
    }
    last = now;
    setTimeout(tick, 4);
  };
  setTimeout(tick, 4);
}

// In the page: clicks a view, then waits for that view's content to be drawn.
function switchView(title, readySelector, done) {
  const probe = window.__ab;
  const panel = document.querySelector('[data-panel="agenda"]');
  const button = panel.querySelector(`.vsw button[title="${title}"]`);
  probe.maxStall = 0;
  probe.stalls = [];
  probe.running = true;
  const t0 = performance.now();
  const check = () => {
    if (panel.querySelector(".widget.agenda").getAttribute("aria-busy") === "false" && panel.querySelector(readySelector) !== null) {
      requestAnimationFrame(() => {
        probe.running = false;
        // Stalls that began before the worker's answer came are the expansion's; the rest is drawing.
        const answers = performance.getEntriesByName("agenda-expand-answer").map((m) => m.startTime).filter((t) => t >= t0);
        const answered = answers.length > 0 ? answers[answers.length - 1] : Infinity;
        const clickDrawn = Math.min(probe.clickDrawn, answered);
        const before = probe.stalls.filter(([at]) => at >= clickDrawn && at < answered).map(([, s]) => s);
        const after = probe.stalls.filter(([at]) => at >= answered).map(([, s]) => s);
        done({ ms: performance.now() - t0, click: Math.max(0, clickDrawn - t0), expanding: Math.max(0, ...before), drawing: Math.max(0, ...after) });
      });
    } else setTimeout(check, 1);
  };
  button.click();
  // The click's own drawing ends with the frame after it.
  probe.clickDrawn = Infinity;
  requestAnimationFrame(() => setTimeout(() => (probe.clickDrawn = performance.now()), 0));
  check();
}

// In the page: the worker module run on the page's own thread, whole.
function mainThreadBaseline(url, calendar, done) {
  window.shell.invoke("fetch_text", { url }).then(async (text) => {
    const t0 = performance.now();
    const tFetched = t0;
    await import("/assets/expand.worker.js");
    const onReply = (e) => {
      if (!e.data || !Array.isArray(e.data.results)) return;
      window.removeEventListener("message", onReply);
      const r = e.data.results[0];
      done({ ms: blocked, n: r.occurrences ? r.occurrences.length : -1, error: r.error ?? null, at: tFetched });
    };
    window.addEventListener("message", onReply);
    let blocked = 0;
    // The module's listener answers with window.postMessage: the time spent
    // inside the dispatch is the page's frozen stretch.
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      const s = performance.now();
      window.dispatchEvent(new MessageEvent("message", { data: { id: 1, jobs: [{ text, calendar }] } }));
      blocked = performance.now() - s;
    };
    ch.port2.postMessage(0);
  }, (e) => done({ error: String(e) }));
}

function timeFetch(url, times, done) {
  const out = [];
  const next = () => {
    if (out.length >= times) return done(out);
    const t0 = performance.now();
    window.shell.invoke("fetch_text", { url }).then((t) => {
      out.push({ ms: performance.now() - t0, bytes: t.length });
      next();
    }, (e) => done({ error: String(e) }));
  };
  next();
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};
const ms = (x) => `${Math.round(x)} ms`;

const base = mkdtempSync(join(tmpdir(), "ombrelune-bench-agenda-"));
const key = join(base, "key.pem");
const cert = join(base, "cert.pem");
execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert], { stdio: "ignore" });
const { text, count } = generate(new Date());
const server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (_req, res) => {
  res.writeHead(200, { "content-type": "text/calendar; charset=utf-8" });
  res.end(text);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `https://127.0.0.1:${server.address().port}/banc/basic.ics`;
const calendar = { id: "banc", name: "Banc", url, color: "#3b5bdb", on: true };
console.log(`Agenda d'Ombrelune — ${count} événements (${(text.length / 1e6).toFixed(1)} Mo), ${EXECUTABLE}`);

const doc = boardDocument([{ id: "agenda", title: "Agenda", kind: "agenda", x: 0, y: 0, w: 24, h: 20, vw: "list" }], {
  remind: { on: false },
  calendars: [calendar],
});
const { app } = await startOnDocument(doc, { env: { CURL_CA_BUNDLE: cert } });
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 600000 });
  await waitFor("the first list drawn", () => driver.executeScript(`return document.querySelector('[data-panel="agenda"] .aev') !== null`), { timeoutMs: 120000 });
  await driver.executeScript(installProbe);

  const idle = await driver.executeAsyncScript(function idleStall(done) {
    const probe = window.__ab;
    probe.maxStall = 0;
    probe.running = true;
    setTimeout(() => {
      probe.running = false;
      done(probe.maxStall);
    }, 3000);
  });
  const fetches = await driver.executeAsyncScript(timeFetch, url, 3);
  if (fetches.error) throw new Error(fetches.error);
  const rounds = [];
  for (let i = 0; i < ROUNDS; i++) {
    rounds.push(await driver.executeAsyncScript(switchView, "Semaine", ".acols .aci"));
    rounds.push(await driver.executeAsyncScript(switchView, "Liste", ".aday .aev"));
  }
  const paths = await driver.executeScript(`return performance.getEntriesByType("mark").map((m) => m.name).filter((n) => n.startsWith("agenda-expand-"))`);
  const baseline = await driver.executeAsyncScript(mainThreadBaseline, url, calendar);
  if (baseline.error) throw new Error(baseline.error);

  const longest = Math.max(...rounds.map((r) => r.expanding));
  const drawing = Math.max(...rounds.map((r) => r.drawing));
  const click = rounds.map((r) => r.click);
  console.log(`chemins des expansions : ${[...new Set(paths)].join(", ")}`);
  console.log("");
  console.log("| mesure | résultat | but |");
  console.log("|---|---|---|");
  console.log(`| plus long blocage de la page au repos, 3 s (bruit de la machine) | ${ms(idle)} | — |`);
  console.log(`| fetch_text du fichier seul | médiane ${ms(median(fetches.map((f) => f.ms)))} | — |`);
  console.log(`| base : expansion entière sur le fil de la page (${baseline.n} occurrences sur 7 jours) | bloque ${ms(baseline.ms)} | — |`);
  console.log(`| changement de vue → vue dessinée (worker), ${rounds.length} fois | médiane ${ms(median(rounds.map((r) => r.ms)))}, plus long ${ms(Math.max(...rounds.map((r) => r.ms)))} | — |`);
  console.log(`| le clic et son dessin (le tableau redessiné pour la nouvelle vue) | médiane ${ms(median(click))}, plus long ${ms(Math.max(...click))} | — |`);
  console.log(`| plus long blocage de la page pendant l'analyse et l'expansion dans le worker | ${ms(longest)} | < ${GOAL_BLOCK_MS} ms ${longest < GOAL_BLOCK_MS ? "✓" : "✗"} |`);
  console.log(`| plus long blocage après la réponse (dessin des occurrences) | ${ms(drawing)} | — |`);
} finally {
  await app.stop();
  server.close();
  rmSync(base, { recursive: true, force: true });
}
