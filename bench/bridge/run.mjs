// Bridge benchmark: the program's page ↔ host traffic against the bare engine
// (bench/anchor/anchor.c) timed in the same run, rounds interleaved: a round
// of the anchor, then the same round in the program's main window, and so on.
//  - save: save_data of a 1 MiB document, against a 1 MiB message page → host
//    written by the anchor as a careful save does (write, fsync, rename, fsync
//    of the folder);
//  - round trip: the tiny command data_path, against a message echo;
//  - event: an event of 1 MiB from the page to the pages (back to the same
//    page), against a 1 MiB message page → host sent back to the page as a
//    function argument.
// The first round of each side is a warm-up, not counted. Medians per side
// and their ratio. Options: --rounds N (5), --exe PATH.
import { parseArgs } from "node:util";
import { fmtMs, median, row, runAnchor } from "../anchor/anchor.mjs";

const { values: opts } = parseArgs({
  options: { rounds: { type: "string", default: "5" }, exe: { type: "string" } },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { focusMainWindow, startApp, waitForRoot, xauthorityOf, EXECUTABLE } = await import("../../tests/e2e/harness.mjs");
const ROUNDS = Number(opts.rounds) + 1;
const SAVES = 10;
const ECHOES = 400;
const EVENTS = 10;

// In the program's page: `n` saves of a valid 1 MiB document, each timed.
function savesInPage(n, done) {
  (async () => {
    const ms = [];
    for (let i = 0; i < n; i++) {
      const json = JSON.stringify({ v: 1, groups: [], tiles: [], layouts: [], note: "x".repeat(1 << 20) + i });
      const t0 = performance.now();
      await window.shell.invoke("save_data", { json });
      ms.push(performance.now() - t0);
    }
    return { ms };
  })().then(done, (e) => done({ error: String(e) }));
}

// In the program's page: `n` data_path calls, timed in blocks of 20.
function echoesInPage(n, done) {
  (async () => {
    const ms = [];
    for (let i = 0; i < n; i += 20) {
      const t0 = performance.now();
      for (let j = 0; j < 20; j++) await window.shell.invoke("data_path", {});
      ms.push((performance.now() - t0) / 20);
    }
    return { ms };
  })().then(done, (e) => done({ error: String(e) }));
}

// In the program's page: `n` events of 1 MiB to the pages, each timed from the
// emit until this page's listener has it.
function eventsInPage(n, done) {
  (async () => {
    const ms = [];
    let got = null;
    const stop = await window.shell.listen("bench-big", (e) => got && got(e.payload));
    for (let i = 0; i < n; i++) {
      const s = "x".repeat(1 << 20) + i;
      const arrived = new Promise((r) => (got = r));
      const t0 = performance.now();
      window.shell.emit("bench-big", s);
      const back = await arrived;
      if (back.length !== s.length) throw new Error("événement tronqué");
      ms.push(performance.now() - t0);
    }
    stop();
    return { ms };
  })().then(done, (e) => done({ error: String(e) }));
}

const figures = [
  { name: "save_data de 1 Mio", anchor: ["save", SAVES], page: savesInPage, n: SAVES },
  { name: "aller-retour (data_path)", anchor: ["echo", ECHOES], page: echoesInPage, n: ECHOES },
  { name: "événement de 1 Mio aux pages", anchor: ["event", EVENTS], page: eventsInPage, n: EVENTS },
];

console.log(`Pont d'Ombrelune contre le moteur nu — ${ROUNDS - 1} tours (+1 d'échauffement), ${EXECUTABLE}`);
const app = await startApp({ scriptTimeoutMs: 600000 });
const results = figures.map(() => ({ program: [], anchor: [] }));
try {
  await focusMainWindow(app.driver);
  await waitForRoot(app.driver);
  // The anchor shows on the program's display.
  const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  for (let round = 0; round < ROUNDS; round++) {
    for (const [i, f] of figures.entries()) {
      const a = await runAnchor(...f.anchor, { env });
      const p = await app.driver.executeAsyncScript(f.page, f.n);
      if (p.error) throw new Error(`${f.name} : ${p.error}`);
      if (round === 0) continue;
      // The first figures of each run pay the engine's first use too.
      results[i].anchor.push(...a.ms.slice(1));
      results[i].program.push(...p.ms.slice(1));
    }
  }
} finally {
  await app.stop();
}
console.log("");
for (const [i, f] of figures.entries())
  console.log(row(f.name, median(results[i].program), median(results[i].anchor), fmtMs));
