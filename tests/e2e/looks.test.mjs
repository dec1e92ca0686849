// Generated wallpapers in the real web engine: every recipe encodes a JPEG of
// 1920 × 1080 that decodes back, a new page draws the identical text, names
// without a recipe differ by their seed, and pixels away from the random parts
// have the colour the recipe composes there.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { ROOT, focusMainWindow, startApp, waitForRoot } from "./harness.mjs";
import { bundleForPage, runInPage } from "./helpers/pageBundle.mjs";

const SOURCE = `export { renderLook, lookRenderer } from ${JSON.stringify(join(ROOT, "ui", "styles", "looks.ts"))};`;
const NAMES = ["studio", "papier", "aurore", "foret", ""];

// Page code: the decoded size of a data URL and the colours at some points.
const DECODE = `
  const img = new Image();
  await new Promise((res, rej) => { img.onload = res; img.onerror = () => rej(new Error("not decoded")); img.src = args[0]; });
  const c = document.createElement("canvas");
  c.width = img.naturalWidth;
  c.height = img.naturalHeight;
  const ctx = c.getContext("2d");
  ctx.drawImage(img, 0, 0);
  const points = (args[1] || []).map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)));
  return { width: img.naturalWidth, height: img.naturalHeight, points };`;

/** `colour` laid over `base` with `alpha` (source-over). */
const over = (base, colour, alpha) => base.map((b, i) => b * (1 - alpha) + colour[i] * alpha);
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
/**
 * A glow laid over `base` at distance d: its gradient runs from the colour to
 * transparent black, and the engine interpolates colour and alpha apart
 * (not premultiplied), so the colour darkens as it fades.
 */
const glow = (base, d, radius, colour, alpha) => {
  const k = d >= radius ? 0 : 1 - d / radius;
  return over(base, colour.map((v) => v * k), k * alpha);
};
const vignetteAlpha = (x, y, strength) => {
  const d = Math.hypot(x - 960, y - 540);
  return Math.min(1, Math.max(0, (d - 432) / (1134 - 432))) * strength;
};

// Points where the recipe is only its gradients, glows and vignette.
const expectations = [
  {
    name: "studio",
    at: [960, 540],
    colour: () => {
      let c = mix(hex("#23252b"), hex("#0d0e11"), 0.5);
      c = glow(c, Math.hypot(960 - 345.6, 540 - 108), 900, hex("#ffb454"), 0.28);
      c = glow(c, Math.hypot(960 - 1632, 540 - 1026), 800, hex("#5a6178"), 0.22);
      return glow(c, Math.hypot(960 - 1152, 540 - 324), 500, hex("#ffffff"), 0.05);
    },
  },
  {
    name: "foret",
    at: [12, 12],
    colour: () => over(mix(hex("#2b4a3c"), hex("#d3e2d0"), 12.5 / 1080), [0, 0, 0], vignetteAlpha(12, 12, 0.3)),
  },
  {
    name: "aurore",
    at: [1900, 20],
    colour: () => {
      let c = mix(hex("#1a1230"), hex("#0b1530"), (1900 * 1920 + 20 * 1080) / (1920 * 1920 + 1080 * 1080));
      const glows = [[0.15, 0.25, 800, "#8b5cf6", 0.85], [0.55, 0.1, 700, "#3b82f6", 0.7], [0.85, 0.35, 760, "#ec4899", 0.65], [0.4, 0.95, 900, "#14b8a6", 0.5], [0.95, 0.95, 600, "#6366f1", 0.5]];
      for (const [gx, gy, r, col, a] of glows) c = glow(c, Math.hypot(1900 - gx * 1920, 20 - gy * 1080), r, hex(col), a);
      return over(c, [0, 0, 0], vignetteAlpha(1900, 20, 0.35));
    },
  },
];

describe("generated wallpapers in the real web engine", () => {
  let app;
  let script;
  const load = async () => {
    await waitForRoot(app.driver);
    await app.driver.executeScript(script);
  };
  before(async () => {
    script = await bundleForPage("looks", SOURCE);
    app = await startApp();
    await focusMainWindow(app.driver);
    await load();
  });
  after(async () => {
    await app?.stop();
  });

  const render = () => runInPage(app.driver, "looks", "return args[0].map((n) => M.renderLook(n));", NAMES);

  it("draws every recipe as a JPEG of 1920 × 1080, the same text on a new page", async () => {
    const first = await render();
    for (const [i, url] of first.entries()) {
      assert.ok(url.startsWith("data:image/jpeg;base64,"), `${JSON.stringify(NAMES[i])} gives a JPEG data URL`);
      const seen = await runInPage(app.driver, "looks", DECODE, url);
      assert.deepEqual([seen.width, seen.height], [1920, 1080], `${JSON.stringify(NAMES[i])} decodes at full size`);
    }
    assert.notEqual(first[3], first[4], '"foret" and "" have their own seeds');
    await app.driver.navigate().refresh();
    await load();
    assert.deepEqual(await render(), first);
  });

  it("has the recipe's colours where no random part is drawn", async () => {
    for (const { name, at, colour } of expectations) {
      const url = await runInPage(app.driver, "looks", "return M.renderLook(args[0]);", name);
      const seen = await runInPage(app.driver, "looks", DECODE, url, [at]);
      const expected = colour();
      const got = seen.points[0];
      for (let i = 0; i < 3; i++) {
        assert.ok(Math.abs(got[i] - expected[i]) <= 6, `${name} at ${at}: ${JSON.stringify(got)} is not ${JSON.stringify(expected.map(Math.round))} ± 6`);
      }
    }
  });
});
