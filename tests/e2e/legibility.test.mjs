// What the user reads, measured in the real engine: texts against what they
// are drawn on in every palette, surface and accent; dialogs and menus that
// stay readable where the engine draws no backdrop blur; the stylesheet's
// stated values of the help, the tour and the small widgets' rows against
// the computed styles.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, By, startOnDocument, waitFor } from "./harness.mjs";
import { styleDifferences } from "./style_rows.mjs";

const PALETTES = { nuit: "#14161c", minuit: "#000000", ocean: "#0b1c2c", foret: "#101c16", aubergine: "#1c1424", sable: "#f3efe6", clair: "#f4f6fb" };
const SURFACES = ["sobre", "verre", "cristal"];
const ACCENTS = ["#3b5bdb", "#7048e8", "#d6336c", "#f03e3e", "#f76707", "#f59f00", "#37b24d", "#0ca678", "#1971c2", "#868e96"];

// In the page: the contrast of an element's text with what lies under it
// (its own and its ancestors' backgrounds composited over the palette's
// background, a compartment's surface included), its opacity counted; and
// the opacity of the stack under it within `within`.
const MEASURE = `
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  const rgba = (css) => {
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = "#000";
    ctx.fillStyle = css;
    ctx.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3])).concat(1);
  const lum = ([r, g, b]) => {
    const f = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const layersUnder = (el, within) => {
    const layers = [];
    let opacity = 1;
    for (let e = el; e && e !== document.documentElement; e = e.parentElement) {
      const s = getComputedStyle(e);
      opacity *= Number(s.opacity);
      layers.push({ el: e, c: rgba(s.backgroundColor) });
      if (e.classList.contains("panel")) layers.push({ el: e, c: rgba(getComputedStyle(e, "::before").backgroundColor) });
      if (e === within) break;
    }
    return { layers, opacity };
  };
  window.__legible = (selector, within) => {
    const el = document.querySelector(selector);
    if (!el) return null;
    const { layers, opacity } = layersUnder(el, null);
    let under = rgba(getComputedStyle(document.documentElement).getPropertyValue("--bg"));
    for (const l of layers.reverse()) under = over(l.c, under);
    const text = rgba(getComputedStyle(el).color);
    text[3] *= opacity;
    const shown = over(text, under);
    const [a, b] = [lum(shown), lum(under)].sort((x, y) => y - x);
    let cover = 0;
    if (within) {
      const own = layersUnder(el, el.closest(within)).layers;
      cover = own.reduce((left, l) => left * (1 - l.c[3]), 1);
      cover = 1 - cover;
    }
    return { ratio: (a + 0.05) / (b + 0.05), cover };
  };`;

describe("legibility", () => {
  let app;
  let base;
  let doc;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-legible-"));
    const folder = join(base, "Dossier");
    mkdirSync(join(folder, "Archives"), { recursive: true });
    for (const name of ["notes.txt", "photo.png"]) writeFileSync(join(folder, name), "x");
    const panels = [
      { id: "dossier", title: "Dossier", kind: "folder", path: folder, fGroup: "type", x: 0, y: 0, w: 10, h: 8 },
      { id: "monde", title: "Monde", kind: "worldclock", vw: "cards", x: 10, y: 0, w: 10, h: 6, items: [{ id: "p", label: "Paris", tz: "Europe/Paris" }, { id: "t", label: "Tokyo", tz: "Asia/Tokyo" }] },
      { id: "heure", title: "Heure", kind: "clock", x: 20, y: 0, w: 4, h: 4 },
    ];
    doc = boardDocument(panels);
    doc.layouts.push({ id: "S", name: "Soir", panels: [] });
    ({ app } = await startOnDocument(doc));
    await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-panel="dossier"] .fsec-head'))).length > 0, 20000);
    await app.driver.executeScript(MEASURE);
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const look = async (settings) => {
    await app.driver.executeAsyncScript(
      function (data, done) {
        const payload = { from: "e2e-legible", data };
        window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload }).then(() => done(true), (e) => done(String(e)));
      },
      { ...doc, settings },
    );
    await waitFor(`the look ${JSON.stringify(settings)}`, () =>
      app.driver.executeScript(
        `const r = document.documentElement; return getComputedStyle(r).getPropertyValue("--bg").trim() === arguments[0] && r.getAttribute("data-surface") === arguments[1] && getComputedStyle(r).getPropertyValue("--accent").trim().toLowerCase() === arguments[2];`,
        PALETTES[settings.palette],
        settings.surface,
        settings.accent,
      ),
    );
  };
  const open = (script, css) =>
    app.driver.executeScript(script).then(() => app.driver.wait(async () => (await app.driver.findElements(By.css(css))).length > 0, 5000, css));

  // [what, selector, least contrast, the component inside which the text's background must cover at least 90 %]
  const MENU = [
    ["the layout menu's danger entry", ".lmenu > .danger", 4.5],
    ["the layout menu's current layout", ".lmenu div.lrow.cur > button", 4.5, ".lmenu"],
    // The board scrolls under the top bar: what lies behind must not show through it.
    ["the top bar's layout button", '.main > .bar .lwrap > button[aria-haspopup="menu"]:not(.accent)', 4.5, ".bar"],
    ["the folder's path in its tool bar", '[data-panel="dossier"] .ftools .fpath', 4.5, ".ftools"],
    ["the folder's section heading", '[data-panel="dossier"] .fsec-head', 4.5, ".fsec-head"],
  ];
  const PICKER = [
    ["the chosen apply mode", ".tplmode .choice.on > b", 4.5],
    ["the chosen apply mode's caption (muted)", ".tplmode .choice.on > span", 3],
    ["a dialog's title", ".dialog header h2", 4.5, ".dialog"],
  ];

  it("keeps every text readable on what it is drawn on, in every palette, surface and accent", async () => {
    const failures = [];
    const measure = async (table, settings) => {
      for (const [what, selector, least, within] of table) {
        const m = await app.driver.executeScript("return window.__legible(arguments[0], arguments[1])", selector, within ?? null);
        assert.ok(m, `${what}: ${selector} drawn`);
        const name = `${settings.palette} × ${settings.surface} × ${settings.accent}: ${what}`;
        if (m.ratio < least) failures.push(`${name} at ${m.ratio.toFixed(2)}:1`);
        if (within && m.cover < 0.9) failures.push(`${name} over a background ${Math.round(m.cover * 100)} % opaque`);
      }
    };
    for (const [phase, table, show, shown] of [
      ["menu", MENU, "document.querySelector('.bar .lwrap > button[aria-haspopup=\"menu\"]:not(.accent)').click()", ".lmenu"],
      ["picker", PICKER, "[...document.querySelectorAll('.lmenu [role=menuitem]')].find((b) => b.textContent.includes('Appliquer un modèle')).click()", ".tplmode .choice.on"],
    ]) {
      await open(show, shown);
      for (const palette of Object.keys(PALETTES))
        for (const surface of SURFACES)
          for (const accent of ACCENTS) {
            const settings = { palette, surface, accent };
            await look(settings);
            if ((await app.driver.findElements(By.css(shown))).length === 0) await open(show, shown);
            await measure(table, settings);
          }
      assert.ok(phase);
    }
    assert.deepEqual(failures, []);
  });

  // [component, selector, pseudo-element, property, value] as the stylesheet states them.
  const ROWS = [
    ["dialogs", ".dialog", null, "border-top-left-radius", "18px"],
    ["template apply mode", ".tplmode", null, "grid-template-columns", /^(\S+ ){2}\S+$/],
    ["world clock cards", '[data-panel="monde"] .wc-card', null, "border-top-width", "1px"],
    ["the clock's date", '[data-panel="heure"] .date', null, "text-transform", "none"],
    ["the clock's date", '[data-panel="heure"] .date', "::first-letter", "text-transform", "uppercase"],
    ["folder grid names", '[data-panel="dossier"] .ftile .nm', null, "font-size", "11.48px"],
  ];
  it("computes the stated values of the dialogs' and widgets' rows", async () => {
    await look({ palette: "nuit", surface: "sobre", accent: "#3b5bdb" });
    const seen = await styleDifferences(app.driver, ROWS);
    // The large cards keep their lines apart: no two lines of a card overlap.
    const overlaps = await app.driver.executeScript(`
      return [...document.querySelectorAll('[data-panel="monde"] .wc-card')].flatMap((card) => {
        const lines = [...card.children].map((c) => c.getBoundingClientRect()).filter((r) => r.height > 0);
        return lines.slice(1).filter((r, i) => r.top < lines[i].bottom - 0.5).map(() => card.textContent);
      });`);
    assert.deepEqual(overlaps, [], "world clock cards whose lines overlap");
    assert.deepEqual(seen, []);
  });

  // The help and the tour, as the settings page shows them the first time.
  const HELP_ROWS = [
    ["tour layer", ".tour", null, "backdrop-filter", "blur(3px)"],
    ["tour layer", ".tour", null, "background-color", "rgba(0, 0, 0, 0.55)"],
    ["tour card", ".tour-card", null, "border-top-left-radius", "20px"],
    ["tour card", ".tour-card", null, "padding-top", "28px"],
    ["tour card", ".tour-card", null, "width", "460px"],
    ["tour card", ".tour-card", null, "box-shadow", /0px 24px 70px/],
    ["tour icon box", ".tour-ico", null, "width", "56px"],
    ["tour icon box", ".tour-ico", null, "border-top-left-radius", "16px"],
    ["tour's current dot", ".tour-dots span.on", null, "width", "22px"],
    ["tour's other dots", ".tour-dots span:not(.on)", null, "width", "8px"],
  ];
  const TOPIC_ROWS = [
    ["topic cards", ".h-card", null, "border-top-left-radius", "14px"],
    ["topic cards", ".h-card", null, "padding-top", "14px"],
  ];
  const ARTICLE_ROWS = [
    ["article", ".h-article", null, "max-width", "680px"],
    ["article", ".h-article", null, "line-height", /^2[12]\.\d*px$/],
    ["article title", ".h-article h4", null, "font-size", "17.5px"],
    ["step circles", ".h-steps li", "::before", "width", "26px"],
    ["step indent", ".h-steps li", null, "padding-left", "40px"],
    ["notes", ".h-note", null, "border-top-left-radius", "12px"],
    ["Essayer buttons", ".h-try", null, "min-height", "38px"],
    ["Essayer buttons", ".h-try", null, "border-top-left-radius", "10px"],
  ];
  const differences = (rows) => styleDifferences(app.driver, rows);
  it("draws the help and the tour with the stylesheet's stated values", async () => {
    await app.driver.get("app://localhost/index.html?view=settings&tab=aide");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".tour-card"))).length > 0, 20000, "the tour on the first visit");
    const seen = await differences(HELP_ROWS);
    await app.driver.executeScript("[...document.querySelectorAll('.tour-btns button')].find((b) => b.textContent === 'Passer la visite').click()");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".h-card"))).length > 0, 5000, "the help's topics");
    seen.push(...(await differences(TOPIC_ROWS)));
    const narrowest = await app.driver.executeScript("return Math.min(...[...document.querySelectorAll('.h-card')].map((c) => c.getBoundingClientRect().width))");
    assert.ok(narrowest >= 230, `topic cards at least 230px wide: ${narrowest}`);
    await app.driver.executeScript("[...document.querySelectorAll('.h-card')].find((c) => c.textContent.includes('Zones')).click()");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".h-article .h-steps"))).length > 0, 5000, "the zones topic");
    seen.push(...(await differences(ARTICLE_ROWS)));
    // The help buttons beside the fields of a settings page.
    await app.driver.get("app://localhost/index.html?view=settings&tab=zones");
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".s-page .h-q"))).length > 0, 20000, "the zones page's help buttons");
    seen.push(...(await differences([["help button", ".s-page .h-q", null, "width", "24px"], ["help button", ".s-page .h-q", null, "height", "24px"]])));
    // A settings drop-down: one box, one chevron (the list inside draws neither box nor chevron).
    await app.driver.get("app://localhost/index.html?view=settings&tab=texte");
    await app.driver.wait(async () => (await app.driver.findElements(By.css("div.s-select > select"))).length > 0, 20000, "a settings drop-down");
    seen.push(
      ...(await differences([
        ["settings drop-down's list", "div.s-select > select", null, "background-image", "none"],
        ["settings drop-down's list", "div.s-select > select", null, "border-top-width", "0px"],
        ["settings drop-down", "div.s-select", null, "min-height", "36px"],
      ])),
    );
    assert.deepEqual(seen, []);
  });
});
