// Board benchmark: opens the real executable (under WebDriver, in a virtual X
// server) on a generated document of 300 compartments and 3000 tiles, and
// measures in the real engine:
//  - exec → first paint of the board (the page's "first-paint" mark of the
//    start-up trace, with the board on);
//  - one drag frame: a pointer move on a compartment's title, one column per
//    frame across the grid, timed from the move until the compartment stands
//    at its new place on the page (its box, transforms included) with layout
//    done (median and 95th percentile), and the interval between animation
//    frames during the drag (the whole frame: the document change, layout,
//    painting and composing);
//  - one undo (Ctrl+Z) of that drag, until the compartment has moved with
//    layout done; it should be back where the drag started. A drag that
//    paused for more than 500 ms (a page that stalls) is two undo steps:
//    the bench then says where the undo left it.
// Before the rounds, a warm-up drag (and its undo) of another compartment
// pays the engine's one-time costs (first use of each drawing operation);
// its longest frame is printed, not counted.
// After each round the bare page (bench/anchor/anchor.c) moves one box with a
// lifted compartment's radius and shadow a column per frame, as many frames;
// its frame intervals are the anchor of the drag's.
// Options: --frames N (drag frames per round, 60), --rounds N (3), --warmup N
// (warm-up drags, 1), --panels N (300), --tiles N (3000; --tiles 0 shows the
// board's own share), --exe PATH.
import { writeFileSync, rmSync, existsSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { Key } from "selenium-webdriver";
import { fmtMs, row, runAnchor } from "../anchor/anchor.mjs";

const { values: opts } = parseArgs({
  options: {
    frames: { type: "string", default: "60" },
    rounds: { type: "string", default: "3" },
    warmup: { type: "string", default: "1" },
    panels: { type: "string", default: "300" },
    tiles: { type: "string", default: "3000" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { By, dataFilePath, focusMainWindow, readDataFile, startApp, waitFor, waitForRoot, sleep, xauthorityOf, EXECUTABLE } = await import(
  "../../tests/e2e/harness.mjs"
);
const FRAMES = Number(opts.frames);
const ROUNDS = Number(opts.rounds);
const WARMUP = Number(opts.warmup);
const PANELS = Number(opts.panels);
const TILES = Number(opts.tiles);
const GROUPS = 30;
const KINDS = ["tiles", "notes", "clock", "todo", "system", "month"];

function generated() {
  const groups = Array.from({ length: GROUPS }, (_, i) => `Groupe ${i + 1}`);
  const tiles = Array.from({ length: TILES }, (_, i) => ({
    id: `t${i}`,
    name: `Tuile ${i}`,
    target: `/usr/bin/true-${i}`,
    group: groups[i % GROUPS],
    fav: i % 17 === 0,
    // Already inspected, as in a document in use.
    kind: "file",
  }));
  // Four 6 x 4 compartments per band of rows; every other one shows tiles.
  const panels = Array.from({ length: PANELS }, (_, i) => {
    const kind = i % 2 === 0 ? "tiles" : KINDS[1 + ((i >> 1) % (KINDS.length - 1))];
    return {
      id: `p${i}`,
      title: `Compartiment ${i}`,
      kind,
      source: kind === "tiles" ? groups[(i >> 1) % GROUPS] : "",
      x: (i % 4) * 6,
      y: Math.floor(i / 4) * 4,
      w: 6,
      h: 4,
    };
  });
  // The current icon version: an older one makes the program drop every
  // tile's kind at load and inspect all 3000 again, which is a first start
  // after an upgrade, not the board in use that is measured here.
  return { v: 1, iconVer: 2, groups, tiles, workspaces: [], boardOn: true, welcomed: true, activeLayout: "L", layouts: [{ id: "L", name: "Grand", panels }] };
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : "—");

// In the page: drags compartment `id` by its title one column per animation frame.
function dragInPage(id, frames, done) {
  const el = document.querySelector(`.board .panel[data-panel="${id}"]`);
  const head = el.querySelector(".phead");
  const board = document.querySelector(".board");
  const cw = board.clientWidth / 24;
  const r = head.getBoundingClientRect();
  const x0 = r.left + 20;
  const y0 = r.top + 10;
  const opts = (x, y) => ({ bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, button: 0, buttons: 1, clientX: x, clientY: y, screenX: x, screenY: y });
  head.dispatchEvent(new PointerEvent("pointerdown", opts(x0, y0)));
  const work = [];
  const intervals = [];
  let last = null;
  let i = 0;
  let dir = 1;
  let col = 0;
  const step = (ts) => {
    if (last !== null) intervals.push(ts - last);
    last = ts;
    if (i >= frames) {
      window.dispatchEvent(new PointerEvent("pointerup", opts(x0 + col * cw, y0)));
      done({ work, intervals });
      return;
    }
    // Back and forth across the whole grid, one column a frame.
    if (col + dir > 18 || col + dir < 0) dir = -dir;
    col += dir;
    const before = el.getBoundingClientRect().left;
    const t0 = performance.now();
    window.dispatchEvent(new PointerEvent("pointermove", opts(x0 + col * cw, y0 + (col % 3) * 40)));
    const settle = () => {
      if (el.getBoundingClientRect().left === before && performance.now() - t0 < 30000) {
        const ch = new MessageChannel();
        ch.port1.onmessage = settle;
        ch.port2.postMessage(0);
        return;
      }
      work.push(performance.now() - t0);
      i++;
      requestAnimationFrame(step);
    };
    settle();
  };
  requestAnimationFrame(step);
}

// In the page: waits for the next Ctrl+Z (pressed through WebDriver, as a
// user would) and times it from the key until compartment `id` has moved,
// layout done; the result (with whether it stands at `left` again) lands in
// window.__undo.
function watchUndo(id, left) {
  const el = document.querySelector(`.board .panel[data-panel="${id}"]`);
  window.__undo = null;
  const onKey = (e) => {
    if (e.key !== "z" || !e.ctrlKey) return;
    window.removeEventListener("keydown", onKey, true);
    const from = el.style.left;
    const t0 = performance.now();
    const settle = () => {
      if (el.style.left === from && performance.now() - t0 < 30000) {
        const ch = new MessageChannel();
        ch.port1.onmessage = settle;
        ch.port2.postMessage(0);
        return;
      }
      el.getBoundingClientRect();
      window.__undo = { ms: performance.now() - t0, moved: el.style.left !== from, back: el.style.left === left, at: el.style.left };
    };
    settle();
  };
  window.addEventListener("keydown", onKey, true);
}

console.log(`Tableau d'Ombrelune — ${PANELS} compartiments, ${TILES} tuiles, ${EXECUTABLE}`);
let app = await startApp({ startupTrace: true, scriptTimeoutMs: 600000 });
try {
  await focusMainWindow(app.driver);
  await waitForRoot(app.driver);
  const file = await dataFilePath(app);
  await waitFor("first save", () => readDataFile(file));
  await app.stop({ keepDirs: true });
  writeFileSync(file, JSON.stringify(generated()));
  const trace = join(app.dirs.base, "startup-trace.txt");
  if (existsSync(trace)) rmSync(trace);
  app = await startApp({ startupTrace: true, scriptTimeoutMs: 600000, reuseDirs: app.dirs });
  await focusMainWindow(app.driver);
  await waitForRoot(app.driver);
  await app.driver.wait(async () => (await app.driver.findElements(By.css(".board .panel"))).length >= PANELS, 60000);
  const marks = await waitFor("first-paint mark", () => {
    const m = new Map(app.startupTrace().map((e) => [e.mark, e.ms]));
    return m.has("first-paint") && m;
  });
  const shown = await app.driver.executeScript("return document.querySelectorAll('.board .panel').length");

  let warmLongest = NaN;
  for (let round = 0; round < WARMUP; round++) {
    // A compartment of the first column below the measured ones, in sight.
    const d = await app.driver.executeAsyncScript(dragInPage, `p${12 + 4 * round}`, FRAMES);
    warmLongest = Math.max(Number.isNaN(warmLongest) ? 0 : warmLongest, ...d.intervals);
    await sleep(700);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await sleep(1500);
  }

  const work = [];
  const intervals = [];
  const anchorIntervals = [];
  const undos = [];
  let back = 0;
  for (let round = 0; round < ROUNDS; round++) {
    const id = `p${round * 4}`;
    const left = await app.driver.executeScript(`return document.querySelector('.board .panel[data-panel="${id}"]').style.left`);
    const d = await app.driver.executeAsyncScript(dragInPage, id, FRAMES);
    work.push(...d.work);
    intervals.push(...d.intervals);
    await sleep(700); // the drag becomes one undo step
    await app.driver.executeScript(watchUndo, id, left);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    const u = await waitFor("the undo", () => app.driver.executeScript("return window.__undo"), { timeoutMs: 60000 });
    if (u.moved) undos.push(u.ms);
    else console.error(`l'annulation n'a pas déplacé ${id} en ${Math.round(u.ms)} ms`);
    if (u.moved && u.back) back++;
    else if (u.moved) console.error(`l'annulation a mis ${id} à ${u.at} et non à ${left} : la glissade comptait deux pas d'annulation`);
    await sleep(700);
    // The anchor shows on the program's display.
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    anchorIntervals.push(...(await runAnchor("box", FRAMES, { env })).intervals);
  }

  console.log("");
  console.log(`compartiments affichés            ${shown}`);
  console.log(`exec → first-paint (tableau)      ${ms(marks.get("first-paint"))}`);
  console.log(`image de glisser (travail)        médiane ${ms(median(work))}, 95e centile ${ms(quantile(work, 0.95))} (${work.length} images)`);
  console.log(`intervalle entre images           médiane ${ms(median(intervals))}, 95e centile ${ms(quantile(intervals, 0.95))}, plus long ${ms(Math.max(...intervals))}`);
  if (WARMUP > 0) console.log(`échauffement (non compté)         ${WARMUP} glisser(s), plus long intervalle ${ms(warmLongest)}`);
  console.log(`une annulation (Ctrl+Z)           médiane ${ms(median(undos))} (${undos.length} essais, ${back} remis au départ)`);
  console.log("");
  console.log(row("intervalle entre images, médiane", median(intervals), median(anchorIntervals), fmtMs));
  console.log(row("intervalle entre images, 95e centile", quantile(intervals, 0.95), quantile(anchorIntervals, 0.95), fmtMs));
} finally {
  await app.stop();
}
