// The frame and a full board from 1280×720 to 2560×1440, in the default look
// and in Aurore's (cristal, aubergine, its wallpaper): the top bar on one row,
// every control of the bar and the sidebar inside the window and reached by
// the pointer at its middle (Personnaliser, Exporter and Importer below a
// long list of compartments), every compartment's name in the sidebar whole,
// and the timer's controls and presets whole inside their compartment at its
// default size and at the Forêt template's. One program start; the window is resized
// between sizes.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { boardDocument, centreOf, realPointer, startOnDocument, waitFor } from "./harness.mjs";

// The default size a new timer compartment gets (ui/board/kinds.tsx).
const DEFAULT_TIMER = { w: 8, h: 6 };
const SIZES = [
  [1280, 720],
  [1366, 768],
  [1920, 1080],
  [2560, 1440],
];
const LOOKS = {
  défaut: null,
  Aurore: { palette: "aubergine", accent: "#7048e8", surface: "cristal", wallpaper: "aurore", bgDim: 0 },
};

// Seventeen compartments, so that the sidebar's list is longer than a small
// window; the timer at its default size and at the Forêt template's.
const PANELS = [
  { id: "minuteur", title: "Minuteur", kind: "timer", x: 0, y: 0, w: DEFAULT_TIMER.w, h: DEFAULT_TIMER.h },
  { id: "foret", title: "Minuteur Forêt", kind: "timer", x: 16, y: 0, w: 6, h: 7 },
  { id: "apps", title: "Mes applications", kind: "tiles", own: true, x: 8, y: 0, w: 8, h: 5 },
  { id: "semaine", title: "Semaine", kind: "agenda", vw: "week", x: 0, y: 24, w: 12, h: 8 },
  ...Array.from({ length: 14 }, (_, i) => ({ id: `n${i}`, title: `Notes ${i + 1}`, kind: "notes", x: (i % 4) * 6, y: 8 + Math.floor(i / 4) * 4, w: 6, h: 4 })),
];

// What is cut or out of reach, by its label: outside the window, clipped by
// an ancestor that does not scroll, or covered at its middle.
const CUT = `
  const vw = innerWidth, vh = innerHeight;
  const out = [];
  const label = (el) => (el.getAttribute('aria-label') || el.getAttribute('title') || el.textContent.trim()).slice(0, 40);
  const check = (el, where) => {
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return;
    const name = where + ': ' + label(el);
    if (r.left < -0.5 || r.top < -0.5 || r.right > vw + 0.5 || r.bottom > vh + 0.5) return out.push(name + ' outside the window');
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
      const b = a.getBoundingClientRect();
      if (r.left < b.left - 0.5 || r.right > b.right + 0.5 || r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5) return out.push(name + ' cut by .' + a.className);
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!(hit === el || el.contains(hit))) out.push(name + ' covered');
  };
  const bar = document.querySelector('.main > .bar');
  // A new row starts where an item stands below the bottom of the first one.
  const items = [...bar.children].map((c) => c.getBoundingClientRect()).filter((r) => r.height > 0);
  const firstBottom = Math.min(...items.map((r) => r.bottom));
  if (items.some((r) => r.top >= firstBottom - 1)) out.push('top bar on more than one row');
  for (const el of bar.querySelectorAll('button, input, select')) check(el, 'bar');
  // The search field's placeholder whole (its key cap may give way).
  const input = bar.querySelector('.searchbox input');
  const cs = getComputedStyle(input);
  const ctx = document.createElement('canvas').getContext('2d');
  ctx.font = cs.fontSize + ' ' + cs.fontFamily;
  const room = input.getBoundingClientRect().width - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  if (ctx.measureText(input.placeholder).width > room) out.push('bar: the placeholder of the search field cut');
  for (const el of document.querySelectorAll('.aside > .nav')) check(el, 'sidebar');
  // Every compartment's name in the sidebar whole (on two lines at most).
  for (const el of document.querySelectorAll('.aside .navlist .navlabel')) {
    if (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1) out.push('sidebar: ' + el.textContent + ' cut');
  }
  for (const id of ['minuteur', 'foret']) {
    const timer = document.querySelector('[data-panel="' + id + '"]');
    timer.querySelector('.pbody').scrollTop = 0;
    for (const el of timer.querySelectorAll('.tset button, .tset input, .tctl button, .tmodes button')) check(el, id);
  }
  return out;`;

describe("from 1280×720 to 2560×1440", () => {
  let app;
  let doc;

  before(async () => {
    // A calendar that answers nothing: the week's navigation is drawn all the same.
    doc = boardDocument(PANELS, { remind: { on: false }, calendars: [{ id: "c", name: "Rien", url: "https://127.0.0.1:9/rien.ics", color: "#3b5bdb", on: true }] });
    ({ app } = await startOnDocument(doc, { screen: "2600x1500" }));
  });
  after(async () => {
    await app?.stop();
  });

  const look = async (settings) => {
    await app.driver.executeAsyncScript(
      function (data, done) {
        window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload: { from: "e2e-sizes", data } }).then(() => done(true), (e) => done(String(e)));
      },
      settings ? { ...doc, settings } : doc,
    );
    await waitFor("the look", () =>
      app.driver.executeScript("return document.documentElement.getAttribute('data-surface') === arguments[0] || null", settings?.surface ?? "sobre"),
    );
  };

  it("cuts nothing and leaves every control in reach", async () => {
    const failures = [];
    for (const [name, settings] of Object.entries(LOOKS)) {
      await look(settings);
      for (const [w, h] of SIZES) {
        await app.driver.manage().window().setRect({ x: 0, y: 0, width: w, height: h });
        await waitFor(`the window at ${w}×${h}`, () =>
          app.driver.executeScript("return Math.abs(innerWidth - arguments[0]) <= 2 && Math.abs(innerHeight - arguments[1]) <= 40 || null", w, h),
        );
        // Two frames for the layout to follow the new size.
        await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
        for (const cut of await app.driver.executeScript(CUT)) failures.push(`${name} at ${w}×${h}: ${cut}`);
      }
    }
    assert.deepEqual(failures, []);
  });

  it("keeps the week's « Suivant » in place: thirteen quick clicks at one spot move thirteen weeks", async () => {
    await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 720 });
    await app.driver.executeScript("document.querySelector('[data-panel=\"semaine\"]').scrollIntoView({ block: 'center' })");
    const label = () => app.driver.executeScript("return document.querySelector('[data-panel=\"semaine\"] .anav > button:nth-child(2)').textContent");
    const first = await waitFor("the week's navigation", label);
    const pointer = await realPointer(app);
    const at = await centreOf(app.driver, '[data-panel="semaine"] .anav button[aria-label="Suivant"]');
    const labels = [first];
    for (let i = 0; i < 13; i++) {
      await pointer.click(...at);
      labels.push(await waitFor(`week ${i + 1}`, async () => {
        const now = await label();
        return now !== labels.at(-1) ? now : null;
      }, { timeoutMs: 3000 }));
    }
    assert.equal(new Set(labels).size, 14, labels.join(" | "));
  });
});
