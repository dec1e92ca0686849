// Messages in sight at the compartments' default sizes: "Verrouiller" on a
// desktop whose two lock programs both refuse says in French that the session
// could not be locked, inside the actions compartment (above its buttons, not
// under them out of sight); the music compartment's line with no player is
// drawn whole.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, centreOf, realPointer, startOnDocument, waitFor } from "./harness.mjs";

// Whether the element's box is drawn whole: inside every clipping ancestor
// up to its compartment, its text not cut, and the element hit at its middle.
const DRAWN_WHOLE = `
  const el = document.querySelector(arguments[0]);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  const panel = el.closest('[data-panel]');
  const cuts = [];
  for (let a = el.parentElement; a && a !== panel.parentElement; a = a.parentElement) {
    const s = getComputedStyle(a);
    if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
    const b = a.getBoundingClientRect();
    if (r.left < b.left - 0.5 || r.right > b.right + 0.5 || r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5) cuts.push(a.className);
  }
  if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1) cuts.push('its own text');
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return { text: el.textContent, cuts, hit: hit === el || el.contains(hit) };`;

describe("messages in sight", () => {
  let app;
  let base;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-messages-"));
    const bin = join(base, "bin");
    mkdirSync(bin);
    // Both lock programs are there and both fail, as on a session that refuses a lock.
    for (const name of ["loginctl", "xdg-screensaver"]) {
      writeFileSync(join(bin, name), "#!/bin/sh\necho refused >&2\nexit 1\n");
      chmodSync(join(bin, name), 0o755);
    }
    const doc = boardDocument([
      { id: "actions", title: "Actions", kind: "actions", x: 0, y: 0, w: 6, h: 4 },
      { id: "musique", title: "Musique", kind: "music", x: 6, y: 0, w: 6, h: 4 },
    ]);
    ({ app } = await startOnDocument(doc, { env: { PATH: `${bin}:${process.env.PATH}` } }));
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  it("says in the compartment, in sight, that the session could not be locked", async () => {
    const pointer = await realPointer(app);
    await pointer.click(...(await centreOf(app.driver, '[data-panel="actions"] .qa-btn[title="Verrouiller"]')));
    const seen = await waitFor("the lock's message", () => app.driver.executeScript(DRAWN_WHOLE, '[data-panel="actions"] .s-error'));
    assert.deepEqual(seen, {
      text: "La session n'a pas pu être verrouillée (loginctl, xdg-screensaver ont échoué).",
      cuts: [],
      hit: true,
    });
  });

  it("draws the music compartment's line with no player whole", async () => {
    const seen = await waitFor("the music line", () =>
      app.driver.executeScript(`return document.querySelector('[data-panel="musique"] .widget.music.empty span')?.textContent.startsWith('Rien') ? true : null`),
    );
    assert.ok(seen);
    const drawn = await app.driver.executeScript(DRAWN_WHOLE, '[data-panel="musique"] .widget.music.empty span');
    assert.deepEqual(drawn, { text: "Rien en lecture. Lance Spotify, Amazon Music, YouTube…", cuts: [], hit: true });
  });
});
