// The slideshow in the real engine: each photograph is shown drawn at the
// size of its frame (a canvas copy in an object URL), not as the whole file,
// and the next picture is ready when the show turns.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, ROOT, startOnDocument, waitFor } from "./harness.mjs";

describe("slideshow", () => {
  let app;
  let base;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-slides-"));
    const photos = join(base, "Photos");
    mkdirSync(photos);
    for (const name of ["beton-bleu.jpg", "tempete.jpg"]) copyFileSync(join(ROOT, "resources", "photos", name), join(photos, name));
    const slide = { path: photos, every: 3, random: false };
    ({ app } = await startOnDocument(boardDocument([{ id: "photos", title: "Photos", kind: "slideshow", x: 0, y: 0, w: 8, h: 8, slide }])));
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  /** The shown picture: its address, its decoded size and its frame's size in device pixels. */
  const shown = () =>
    app.driver.executeScript(`
      const img = document.querySelector('[data-panel="photos"] .sl-img.in');
      if (!img || !img.complete || img.naturalWidth === 0) return null;
      const frame = img.parentElement.getBoundingClientRect();
      return { src: img.src, w: img.naturalWidth, h: img.naturalHeight,
               fw: frame.width * devicePixelRatio, fh: frame.height * devicePixelRatio };`);
  const drawnAtFrameSize = async (what, other) =>
    waitFor(what, async () => {
      const s = await shown();
      return s && s.src.startsWith("blob:") && s.src !== other ? s : null;
    });

  it("shows each photograph drawn at its frame's size, the next one ready at the turn", async () => {
    const first = await drawnAtFrameSize("the first picture drawn at its frame's size");
    // A 2560 x 1429 photograph cut to the frame: no side beyond the frame's, rounded up to 64 pixels.
    assert.ok(first.w <= Math.ceil(first.fw / 64) * 64 && first.h <= Math.ceil(first.fh / 64) * 64, JSON.stringify(first));
    assert.ok(first.w < 2560 && first.h < 1429, JSON.stringify(first));
    const second = await drawnAtFrameSize("the second picture after the turn", first.src);
    assert.ok(second.w <= Math.ceil(second.fw / 64) * 64, JSON.stringify(second));
  });
});
