// The focused field's caret rests as GTK's own entries do: after
// gtk-cursor-blink-timeout seconds without input it stops blinking and stays
// shown; a real key makes it blink again, and it rests again after the
// timeout. The caret is painted magenta and read from the screen (X11), so
// what is seen is what the user sees.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, decodePng, realPointer, sleep, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

// A blink every 250 ms, and rest after 3 s.
const SETTINGS = "[Settings]\ngtk-cursor-blink=true\ngtk-cursor-blink-time=500\ngtk-cursor-blink-timeout=3\n";
const TIMEOUT_MS = 3000;

describe("the caret's rest", () => {
  let app;
  let field;
  let x;
  before(async () => {
    const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
    mkdirSync(join(base, "config", "gtk-3.0"), { recursive: true });
    writeFileSync(join(base, "config", "gtk-3.0", "settings.ini"), SETTINGS);
    ({ app } = await startOnDocument(boardDocument([]), { reuseDirs: { base } }));
    await app.driver.wait(
      () => app.driver.executeScript("return document.activeElement?.getAttribute('aria-label') === 'Rechercher'"),
      10000,
      "the search field focused at the start",
    );
    const rect = await app.driver.executeScript(`
      const f = document.activeElement;
      f.style.caretColor = "#ff00ff";
      const r = f.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };`);
    const { origin } = await realPointer(app);
    field = {
      x: Math.round(origin[0] + rect.left),
      y: Math.round(origin[1] + rect.top),
      w: Math.round(rect.width),
      h: Math.round(rect.height),
    };
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    x = (cmd, ...args) => execFileSync(cmd, args.map(String), { env, maxBuffer: 64 << 20 });
  });
  after(async () => {
    await app?.stop();
  });

  /** Whether the screen shows the magenta caret inside the field now. */
  const caretShown = () => {
    const png = decodePng(x("import", "-window", "root", "-crop", `${field.w}x${field.h}+${field.x}+${field.y}`, "-depth", "8", "png24:-"));
    for (let py = 0; py < png.height; py++)
      for (let px = 0; px < png.width; px++) {
        const [r, g, b] = png.pixel(px, py);
        if (r > 180 && b > 180 && g < 90) return true;
      }
    return false;
  };
  /** The caret read `count` times, every `stepMs`. */
  const watch = async (count, stepMs) => {
    const seen = [];
    for (let i = 0; i < count; i++) {
      seen.push(caretShown());
      await sleep(stepMs); // the reads' spacing samples the blink
    }
    return seen;
  };

  it("stops blinking shown after the timeout, blinks again at a key and rests again", async () => {
    // Nothing has touched the window since it took the focus. The time is the claim: the caret
    // rests once the blink timeout has run out.
    await sleep(TIMEOUT_MS + 1500);
    assert.deepEqual(await watch(10, 110), Array(10).fill(true), "the resting caret stays shown");

    x("xdotool", "type", "--delay", "0", "a");
    await app.driver.wait(() => app.driver.executeScript("return document.activeElement.value === 'a'"), 5000, "the key typed in the field");
    const blinking = await watch(14, 70);
    assert.ok(blinking.includes(true) && blinking.includes(false), `the caret blinks after a key (${blinking})`);

    await sleep(TIMEOUT_MS + 1000); // the timeout run out again
    assert.deepEqual(await watch(10, 110), Array(10).fill(true), "the caret rests shown again");
  });
});
