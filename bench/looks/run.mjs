// Generated-wallpaper benchmark: opens the real executable with its main
// window at the default size and, in its page, times each recipe drawn and
// encoded with a fresh cache, against a plain fill of a canvas of the
// window's inner size encoded the same way (JPEG, quality 0.86). For a recipe
// over 3 × the plain fill it also times its steps: the drawing without the
// grain, the grain (read, loop, write back) and the encoding.
// Options: --rounds N (7), --exe PATH.
import { join } from "node:path";
import { parseArgs } from "node:util";

const { values: opts } = parseArgs({
  options: {
    rounds: { type: "string", default: "7" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { ROOT, focusMainWindow, startApp, waitForRoot } = await import("../../tests/e2e/harness.mjs");
const { bundleForPage, runInPage } = await import("../../tests/e2e/helpers/pageBundle.mjs");
const ROUNDS = Number(opts.rounds);
const NAMES = ["studio", "papier", "aurore", "foret"];

const looks = JSON.stringify(join(ROOT, "ui", "styles", "looks.ts"));
const SOURCE = `export { lookRenderer, drawLook, addGrain, LOOK_QUALITY } from ${looks};`;

// Page code: one measure of what args[0] names, in milliseconds, with the URL's length.
const MEASURE = `
  const [what, name] = args;
  const canvas = () => document.createElement("canvas");
  const t0 = performance.now();
  if (what === "plain") {
    const c = canvas();
    c.width = window.innerWidth;
    c.height = window.innerHeight;
    const ctx = c.getContext("2d");
    ctx.fillStyle = "#1b2140";
    ctx.fillRect(0, 0, c.width, c.height);
    const url = c.toDataURL("image/jpeg", M.LOOK_QUALITY);
    return { ms: performance.now() - t0, length: url.length, size: [c.width, c.height] };
  }
  if (what === "recipe") {
    const url = M.lookRenderer(canvas)(name);
    return { ms: performance.now() - t0, length: url.length };
  }
  // The steps of one recipe: the drawing includes its own grain pass, so a
  // second pass, timed alone, is taken off it.
  const c = canvas();
  c.width = 1920;
  c.height = 1080;
  const ctx = c.getContext("2d");
  M.drawLook(ctx, name);
  const drawn = performance.now();
  const g0 = performance.now();
  const image = ctx.getImageData(0, 0, 1920, 1080);
  M.addGrain(image.data, 10, 53);
  ctx.putImageData(image, 0, 0);
  const grain = performance.now() - g0;
  const e0 = performance.now();
  c.toDataURL("image/jpeg", M.LOOK_QUALITY);
  const encode = performance.now() - e0;
  return { draw: drawn - t0 - grain, grain, encode };`;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => x.toFixed(1).padStart(7) + " ms";

const app = await startApp();
try {
  await focusMainWindow(app.driver);
  await waitForRoot(app.driver);
  await app.driver.executeScript(await bundleForPage("looks", SOURCE));
  const run = (...args) => runInPage(app.driver, "looks", MEASURE, ...args);
  // One round of each, not counted: the engine's first use of each operation.
  await run("plain");
  for (const name of NAMES) await run("recipe", name);

  const plain = [];
  let plainInfo;
  for (let i = 0; i < ROUNDS; i++) {
    plainInfo = await run("plain");
    plain.push(plainInfo.ms);
  }
  const plainMs = median(plain);
  console.log(`remplissage uni ${plainInfo.size.join(" × ")} : ${ms(plainMs)}, URL de ${plainInfo.length} caractères`);
  for (const name of NAMES) {
    const times = [];
    let length = 0;
    for (let i = 0; i < ROUNDS; i++) {
      const r = await run("recipe", name);
      times.push(r.ms);
      length = r.length;
    }
    const m = median(times);
    const ratio = m / plainMs;
    console.log(`${name.padEnd(7)} 1920 × 1080 : ${ms(m)}  (${ratio.toFixed(1)} × le remplissage uni), URL de ${length} caractères`);
    if (ratio > 3) {
      const steps = [];
      for (let i = 0; i < ROUNDS; i++) steps.push(await run("steps", name));
      const part = (k) => ms(median(steps.map((s) => s[k])));
      console.log(`        dessin sans grain ${part("draw")} · grain ${part("grain")} · encodage ${part("encode")}`);
    }
  }
} finally {
  await app.stop();
}
