// Folder benchmark: opens the real executable (under WebDriver, in a virtual
// X server) on a board whose one folder compartment shows a generated folder
// of 20 000 entries of mixed types, and measures in the real engine:
//  - list_dir and search_dir alone, called from the page (the baseline;
//    list_dir is an immediate command, so it blocks the host's main loop
//    while it runs);
//  - each answer's time to the drawn view: from the page receiving the
//    answer (the view's "folder-answer" mark) to the frame after the view's
//    last change, for searches typed in the search bar and for the plain
//    listing coming back when the search is cleared;
//  - an unchanged poll: how many changes it makes to the view (none is the
//    goal) and the page's main-thread time around it (a message loop notes
//    every gap in its turns);
//  - the longest main-thread stall over the whole run, seen by a 10 ms timer.
// performance.now() counts whole milliseconds in this engine.
// Options: --entries N (20000), --rounds N (3), --polls N (3), --exe PATH.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { Key } from "selenium-webdriver";

const { values: opts } = parseArgs({
  options: {
    entries: { type: "string", default: "20000" },
    rounds: { type: "string", default: "3" },
    polls: { type: "string", default: "3" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { boardDocument, By, startOnDocument, waitFor, sleep, EXECUTABLE } = await import("../../tests/e2e/harness.mjs");
const ENTRIES = Number(opts.entries);
const ROUNDS = Number(opts.rounds);
const POLLS = Number(opts.polls);
const EXTS = ["pdf", "docx", "txt", "xlsx", "png", "jpg", "mp3", "mp4", "zip", "exe", "lnk", "psd", "csv", "md", "xyz", ""];
const WORDS = ["rapport", "facture", "photo", "budget", "notes", "projet", "vacances", "contrat"];

/** A flat folder: one entry in 20 a folder, the rest files of every category. */
function generateFolder(root) {
  for (let i = 0; i < ENTRIES; i++) {
    const word = WORDS[i % WORDS.length];
    if (i % 20 === 0) {
      mkdirSync(join(root, `${word} ${i}`));
      continue;
    }
    const ext = EXTS[i % EXTS.length];
    writeFileSync(join(root, `${word}-${i}${ext === "" ? "" : "." + ext}`), "");
  }
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : "—");
const verdict = (ok) => (ok ? "✓" : "✗");

// In the page: times one command, `times` times, from the call to its answer.
function timeCommand(name, args, times, done) {
  const out = [];
  const next = () => {
    if (out.length >= times) return done(out);
    const t0 = performance.now();
    window.shell.invoke(name, args).then(
      (v) => {
        out.push({ ms: performance.now() - t0, n: Array.isArray(v) ? v.length : Array.isArray(v?.entries) ? v.entries.length : -1 });
        next();
      },
      (e) => done({ error: String(e) }),
    );
  };
  next();
}

// In the page: the probes. Each "folder-answer" mark opens a record; the
// view's changes that follow close it at the frame after the last one.
function installProbes() {
  const fb = { answers: [], maxStall: 0 };
  window.__fb = fb;
  let last = performance.now();
  fb.stalls = [];
  setInterval(() => {
    const now = performance.now();
    const stall = now - last - 10;
    fb.maxStall = Math.max(fb.maxStall, stall);
    if (stall > 1) fb.stalls.push([now, stall]);
    last = now;
  }, 10);
  // The observers' callbacks come late (performance entries are delivered in
  // a task of their own): the view's changes are kept with their times and
  // matched to the answers afterwards.
  fb.commits = [];
  const view = document.querySelector('[data-panel="dossier"]');
  new MutationObserver((records) => {
    const commit = { t: performance.now(), n: records.length, drawn: null };
    fb.commits.push(commit);
    requestAnimationFrame(() => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => {
        commit.drawn = performance.now();
      };
      ch.port2.postMessage(0);
    });
  }).observe(view, { subtree: true, childList: true, characterData: true, attributes: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      if (e.name === "folder-answer") fb.answers.push({ at: e.startTime, work: null });
      else if (e.name === "folder-answer-work" && fb.answers.length > 0) fb.answers[fb.answers.length - 1].work = e.duration;
    }
  }).observe({ entryTypes: ["mark", "measure"] });
}

const tilesNow = (driver) => driver.executeScript(`return document.querySelectorAll('[data-panel="dossier"] .ftile').length`);

console.log(`Dossier d'Ombrelune — ${ENTRIES} entrées, ${EXECUTABLE}`);
const base = mkdtempSync(join(tmpdir(), "ombrelune-bench-folder-"));
const folder = join(base, "Gros dossier");
mkdirSync(folder);
generateFolder(folder);
const doc = boardDocument([{ id: "dossier", title: "Gros dossier", kind: "folder", x: 0, y: 0, w: 24, h: 20, path: folder }]);
const { app } = await startOnDocument(doc, { scriptTimeoutMs: 600000 });
try {
  const { driver } = app;
  await waitFor("the first listing drawn", async () => (await tilesNow(driver)) > 0, { timeoutMs: 60000 });

  const list = await driver.executeAsyncScript(timeCommand, "list_dir", { path: folder }, 5);
  const search = await driver.executeAsyncScript(timeCommand, "search_dir", { path: folder, query: "rapport", exts: [], dirsOnly: false }, 3);
  if (list.error || search.error) throw new Error(list.error ?? search.error);

  await driver.executeScript(installProbes);
  const field = async () => {
    const found = await driver.findElements(By.css('[data-panel="dossier"] .fsearch input'));
    if (found.length > 0) return found[0];
    await driver.findElement(By.css('[data-panel="dossier"] button[aria-label="Rechercher ou filtrer"]')).click();
    return driver.findElement(By.css('[data-panel="dossier"] .fsearch input'));
  };
  /** The view's changes after answer i, up to the next answer: the first one is the answer's own drawing. */
  const afterAnswer = (fb, i) => {
    const from = fb.answers[i].at;
    const to = i + 1 < fb.answers.length ? fb.answers[i + 1].at : Infinity;
    return fb.commits.filter((c) => c.t >= from && c.t < to);
  };
  const snapshot = () => driver.executeScript("return JSON.parse(JSON.stringify(window.__fb))");
  const settled = async (count) => {
    await waitFor("the answer drawn", async () => {
      const fb = await snapshot();
      return fb.answers.length >= count && afterAnswer(fb, count - 1)[0]?.drawn > 0;
    });
    await sleep(300);
  };
  const searchDrawn = [];
  const listDrawn = [];
  for (let round = 0; round < ROUNDS; round++) {
    let count = await driver.executeScript("return window.__fb.answers.length");
    const input = await field();
    await input.sendKeys(WORDS[round % WORDS.length]);
    await settled(++count);
    searchDrawn.push(count - 1);
    await input.sendKeys(Key.ESCAPE);
    await settled(++count);
    listDrawn.push(count - 1);
  }

  // Unchanged polls of the plain listing.
  const before = await driver.executeScript("return window.__fb.answers.length");
  await waitFor("the unchanged polls", async () => (await driver.executeScript("return window.__fb.answers.length")) >= before + POLLS, {
    timeoutMs: (POLLS + 2) * 4000,
  });
  await sleep(200);
  const fb = await snapshot();
  const drawnMs = (i) => afterAnswer(fb, i)[0].drawn - fb.answers[i].at;
  // An unchanged poll's work: the view's handling of the answer (its
  // comparison; it sets no state), and the longest stall the probe saw
  // around it (the shell's parse of the answer's text included).
  const polls = fb.answers.slice(before, before + POLLS).map((a) => {
    const stall = Math.max(0, ...fb.stalls.filter(([t]) => t >= a.at - 1 && t <= a.at + 60).map(([, d]) => d));
    return { mutations: afterAnswer(fb, fb.answers.indexOf(a)).reduce((n, c) => n + c.n, 0), work: a.work ?? NaN, stall };
  });
  const toDrawn = [...searchDrawn, ...listDrawn].map(drawnMs);
  const pollWork = polls.map((p) => p.work);
  const pollChanges = polls.reduce((n, p) => n + p.mutations, 0);
  console.log("");
  console.log(`list_dir seul                     médiane ${ms(median(list.map((r) => r.ms)))}, plus long ${ms(Math.max(...list.map((r) => r.ms)))} (${list[0].n} entrées)`);
  console.log(`search_dir seul                   médiane ${ms(median(search.map((r) => r.ms)))}, plus long ${ms(Math.max(...search.map((r) => r.ms)))} (${search[0].n} entrées)`);
  console.log(`réponse → vue (recherche)         ${searchDrawn.map((i) => ms(drawnMs(i))).join(", ")}`);
  console.log(`réponse → vue (liste)             ${listDrawn.map((i) => ms(drawnMs(i))).join(", ")}`);
  console.log(`sondage inchangé                  ${pollChanges} changement(s) de la vue, travail de la vue ${pollWork.map(ms).join(", ")}, plus long blocage autour ${ms(Math.max(...polls.map((p) => p.stall)))} (${polls.length} sondages)`);
  console.log(`plus long blocage (sonde 10 ms)   ${ms(fb.maxStall)}`);
  console.log("");
  console.log(`objectifs : vue en moins de 100 ms ${verdict(Math.max(...toDrawn) < 100)}, sondage inchangé sans dessin ${verdict(pollChanges === 0)} et sous 5 ms ${verdict(Math.max(...pollWork) < 5)}, aucun blocage au-delà de 50 ms ${verdict(fb.maxStall <= 50)}`);
} finally {
  await app.stop();
  rmSync(base, { recursive: true, force: true });
}
