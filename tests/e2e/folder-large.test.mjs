// A folder of 2 010 entries (2 000 files, 10 folders) in a folder
// compartment: the host answers its first thousand, folders first, with the
// true counts; the compartment shows those counts and says in French that
// only part is shown and that the search finds the rest.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, By, startOnDocument, waitFor } from "./harness.mjs";

describe("a folder larger than the listing's bound", () => {
  let app;
  let base;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-folder-large-"));
    const folder = join(base, "Grand");
    mkdirSync(folder);
    for (let i = 0; i < 2000; i++) writeFileSync(join(folder, `f${String(i).padStart(4, "0")}.txt`), "");
    for (let i = 0; i < 10; i++) mkdirSync(join(folder, `Dossier ${i}`));
    const doc = boardDocument([{ id: "grand", title: "Grand", kind: "folder", path: folder, view: "list", x: 0, y: 0, w: 12, h: 10 }]);
    ({ app } = await startOnDocument(doc));
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  it("counts 2 000 files and 10 folders, lists every folder first and says the rest is found by the search", async () => {
    const seen = await waitFor("the listing", () =>
      app.driver.executeScript(`
        const p = document.querySelector('[data-panel="grand"]');
        const rows = [...(p?.querySelectorAll('.frow') ?? [])];
        if (rows.length === 0) return null;
        return {
          count: p.querySelector('.fpath').textContent,
          cut: p.querySelector('.fcut')?.textContent ?? null,
          firstTen: rows.slice(0, 10).map((r) => r.querySelector('.fname').textContent),
        };`),
    );
    assert.equal(seen.count, "Grand · 2000 fichiers, 10 dossiers");
    assert.equal(seen.cut, "Seuls les 1\u202f000 premiers éléments sur 2\u202f010 sont affichés (dossiers d'abord) ; la recherche trouve les autres.");
    assert.deepEqual([...seen.firstTen].sort(), Array.from({ length: 10 }, (_, i) => `Dossier ${i}`));
  });

  it("keeps the search bar and its typed text in sight over a listing scrolled down", async () => {
    // Scrolled to the end of the listing, then the search opened and typed into by the keyboard.
    await app.driver.executeScript(`
      let el = document.querySelector('[data-panel="grand"] .folder');
      while (el && getComputedStyle(el).overflowY !== "auto" && getComputedStyle(el).overflowY !== "scroll") el = el.parentElement;
      el.scrollTop = el.scrollHeight;`);
    await app.driver.findElement(By.css('[data-panel="grand"] button[aria-label="Rechercher ou filtrer"]')).click();
    const field = await app.driver.findElement(By.css('[data-panel="grand"] .fsearch input'));
    await field.sendKeys("f0001");
    const seen = await waitFor("the typed search", () =>
      app.driver.executeScript(`
        const p = document.querySelector('[data-panel="grand"]');
        const input = p.querySelector('.fsearch input');
        if (input.value !== "f0001") return null;
        const r = input.getBoundingClientRect();
        const tools = p.querySelector('.ftools').getBoundingClientRect();
        const hits = [0.1, 0.5, 0.9].map((f) => document.elementFromPoint(r.left + r.width * f, r.top + r.height / 2) === input);
        return { belowTools: r.top >= tools.bottom - 0.5, hits };`),
    );
    assert.deepEqual(seen, { belowTools: true, hits: [true, true, true] });
  });
});
