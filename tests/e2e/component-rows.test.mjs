// The stylesheet's stated sizes, as the engine computes them: the frame, the
// sidebar, the top bar, the corner, the tiles, the board's compartments and
// zones, the widgets, the dialogs and templates, the page's own context menu,
// the settings window and the alert card. Each screen is opened as a user
// opens it, then its elements' computed styles are read against a table of
// [what, selector, pseudo-element, property, value]; every difference of a
// screen is listed at once.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Key, Origin } from "selenium-webdriver";
import { boardDocument, By, chooseMenuEntry, focusMainWindow, invokeIn, startOnDocument, toWindow, transitionsDone, transparentDesktopDocument, waitFor } from "./harness.mjs";
import { styleDifferences } from "./style_rows.mjs";

// The default look: palette nuit, accent #3b5bdb.
const NUIT = { panel: [15, 17, 22], tile: [27, 30, 39], text: [231, 233, 238] };
const ACCENT_RGB = [59, 91, 219];
const ZONE_RGB = [55, 178, 77];
const ORANGE_RGB = [245, 159, 0];
const ACCENT = "rgb(59, 91, 219)";
const ACCENT_SOFT = "rgba(59, 91, 219, 0.2)";
const DANGER = "rgb(255, 123, 123)";
const REM = 14;

// Expected values other than an exact text: a length within rounding, a colour
// as color-mix() makes it, grid tracks (how many, how wide at least).
const px = (n) => Object.assign((got) => /px$/.test(got) && Math.abs(parseFloat(got) - n) < 0.02, { text: `${n}px` });
const rem = (n) => px(n * REM);
/** A computed colour as [r, g, b, a] (0 to 255, alpha 0 to 1): rgb(), rgba() or color(srgb …). */
const channels = (text) => {
  let m = /^rgba?\(([\d.]+), ([\d.]+), ([\d.]+)(?:, ([\d.]+))?\)$/.exec(text);
  if (m) return [+m[1], +m[2], +m[3], m[4] === undefined ? 1 : +m[4]];
  m = /^color\(srgb ([\d.e-]+) ([\d.e-]+) ([\d.e-]+)(?: \/ ([\d.e-]+))?\)$/.exec(text);
  if (m) return [+m[1] * 255, +m[2] * 255, +m[3] * 255, m[4] === undefined ? 1 : +m[4]];
  return null;
};
/** `rgb` at `share`, over the opaque `under` or over nothing, as color-mix() makes it. */
const mix = (rgb, share, under = null) => {
  const want = under === null ? [...rgb, share] : [...rgb.map((v, i) => v * share + under[i] * (1 - share)), 1];
  return Object.assign(
    (got) => {
      const c = channels(got);
      return c !== null && c.every((v, i) => Math.abs(v - want[i]) <= (i === 3 ? 0.005 : 1.5));
    },
    { text: `rgba(${want.map((v, i) => (i === 3 ? v : Math.round(v))).join(", ")})` },
  );
};
const tracks = (count, least) =>
  Object.assign(
    (got) => {
      const widths = got.split(" ").map(parseFloat);
      return (count === null || widths.length === count) && widths.every((w) => w >= least - 0.01);
    },
    { text: `${count ?? "any number of"} tracks of at least ${least}px` },
  );
const atLeast = (n) => Object.assign((got) => parseFloat(got) >= n - 0.01, { text: `at least ${n}px` });

const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");

describe("the stylesheet's component rows", () => {
  let app;
  let base;
  let doc;
  let main;

  const notes = (id, title, x, y, w, h, extra = {}) => ({ id, title, kind: "notes", x, y, w, h, notes: "", ...extra });

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-rows-"));
    const folder = join(base, "Dossier");
    mkdirSync(join(folder, "Archives"), { recursive: true });
    writeFileSync(join(folder, "notes.txt"), "x");
    writeFileSync(join(folder, "photo.png"), PNG);
    const panels = [
      notes("notes", "Notes", 0, 0, 6, 5, { color: "#f59f00" }),
      notes("sans-titre", "", 6, 0, 4, 5),
      notes("verrou", "Verrouillé", 10, 0, 4, 5, { locked: true }),
      notes("roule", "Roulé", 14, 0, 4, 5, { collapsed: true }),
      notes("onglet-a", "Courses", 18, 0, 6, 5, { tab: "T", tabOn: true }),
      notes("onglet-b", "Voyage", 18, 0, 6, 5, { tab: "T" }),
      { id: "heure", title: "Heure", kind: "clock", x: 0, y: 5, w: 6, h: 4, clock: { size: 3 } },
      { id: "minuteur", title: "Minuteur", kind: "timer", x: 6, y: 5, w: 12, h: 6 },
      { id: "systeme", title: "Système", kind: "system", x: 18, y: 5, w: 6, h: 6 },
      { id: "mois", title: "Mois", kind: "month", x: 0, y: 11, w: 8, h: 9 },
      // Seven columns: narrow enough that cells of less than 96px would fit three abreast.
      { id: "actions", title: "Actions", kind: "actions", x: 8, y: 11, w: 7, h: 5 },
      { id: "semaine", title: "Semaine", kind: "agenda", vw: "week", x: 16, y: 11, w: 8, h: 6 },
      { id: "monde", title: "Monde", kind: "worldclock", vw: "dials", x: 8, y: 16, w: 8, h: 4, items: [{ id: "p", label: "Paris", tz: "Europe/Paris" }] },
      { id: "compte", title: "Compte", kind: "countdown", vw: "big", vsz: 2, x: 16, y: 17, w: 8, h: 3, countdown: [{ id: "v", label: "Vacances", date: "2099-07-01" }] },
      { id: "grille", title: "Dossier", kind: "folder", path: folder, x: 0, y: 20, w: 12, h: 4 },
      { id: "liste", title: "Liste", kind: "folder", path: folder, view: "list", fGroup: "type", x: 12, y: 20, w: 12, h: 4 },
    ];
    doc = boardDocument(panels, {
      boardOn: false,
      groups: ["Outils", "Vide"],
      tiles: [
        { id: "t1", name: "Terminal", target: "/bin/t1", group: "Outils", fav: false, kind: "file" },
        { id: "t2", name: "Documents", target: folder, group: "Outils", fav: false, kind: "dir" },
      ],
      myTpls: [{ id: "mien", name: "Mon bureau", desc: "", icon: "grid", panels: [] }],
      // An address where nothing answers: the week's columns show at once, with the error.
      calendars: [{ id: "c", name: "Nulle part", url: "https://127.0.0.1:9/rien.ics", color: "#3b5bdb", on: true }],
      remind: { on: false },
      settings: { animations: true },
    });
    ({ app } = await startOnDocument(doc, { control: true }));
    main = await app.driver.getWindowHandle();
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
    await waitFor("1280 px", async () => (await app.driver.executeScript("return innerWidth")) === 1280, { timeoutMs: 5000 });
    // The welcome tour of the settings window, seen already.
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const shown = (css, what = css, timeoutMs = 10000) =>
    app.driver.wait(async () => (await app.driver.findElements(By.css(css))).length > 0, timeoutMs, what);
  const gone = (css, what = css) => app.driver.wait(async () => (await app.driver.findElements(By.css(css))).length === 0, 5000, what);
  const run = (script, ...args) => app.driver.executeScript(script, ...args);
  const clickText = (css, text) =>
    run("const b = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])); if (!b) return false; b.click(); return true;", css, text).then((ok) =>
      assert.ok(ok, `${css} "${text}"`),
    );
  /** Another window's state: the main window takes it whole. */
  const push = (data) =>
    app.driver.executeAsyncScript(
      function (data, done) {
        window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload: { from: "e2e-rows", data } }).then(() => done(true), (e) => done(String(e)));
      },
      data,
    );
  const differences = (rows) => styleDifferences(app.driver, rows);
  const FRAME = [
    ["frame", ".app", null, "display", "flex"],
    ["frame", ".app", null, "flex-direction", "row"],
    ["frame", ".app", null, "border-top-width", "2px"],
    ["frame", ".app", null, "border-top-color", "rgba(0, 0, 0, 0)"],
    ["frame", ".app", null, "height", px(800)],
    ["background layer", ".bglayer", null, "position", "absolute"],
    ["background layer", ".bglayer", null, "z-index", "0"],
    ["background layer", ".bglayer", null, "inset", "0px"],
    ["sidebar", ".aside", null, "width", "180px"],
    ["sidebar", ".aside", null, "padding", "14px 10px"],
    ["sidebar", ".aside", null, "background-color", mix(NUIT.panel, 0.88)],
    ["sidebar", ".aside", null, "z-index", "1"],
    ["sidebar entry", ".aside .nav:not(.on)", null, "border-top-left-radius", "8px"],
    ["sidebar entry", ".aside .nav:not(.on)", null, "padding", "8px 10px"],
    ["current group", ".aside .nav.on", null, "background-color", ACCENT],
    ["main area", ".main", null, "flex-direction", "column"],
    ["main area", ".main", null, "row-gap", "12px"],
    ["main area", ".main", null, "padding", "14px"],
    ["main area", ".main", null, "overflow-y", "auto"],
    ["main area", ".main", null, "z-index", "1"],
    ["top bar", ".bar", null, "border-top-left-radius", "16px"],
    ["top bar", ".bar", null, "padding", "6px"],
    ["top bar", ".bar", null, "column-gap", "8px"],
    ["top bar", ".bar", null, "border-top-width", "1px"],
    ["top bar button", ".bar .lwrap > button", null, "min-height", "38px"],
    ["top bar button", ".bar .lwrap > button", null, "border-top-left-radius", "10px"],
    ["view switch", ".vseg", null, "height", "44px"],
    ["view switch", ".vseg", null, "border-top-left-radius", "14px"],
    ["view switch", ".vseg", null, "border-top-width", "2px"],
    ["view switch", ".vseg", null, "border-top-color", mix(ACCENT_RGB, 0.55)],
    ["chosen view", ".vseg button.on", null, "background-color", ACCENT],
    ["chosen view", ".vseg button.on", null, "box-shadow", /px 0px 12px 0px$/],
    // The window is 1280 px wide: the view switch's label, shown from 1440 px, leaves the bar its one row.
    ["view switch label", ".vlabel", null, "display", "none"],
    ["search field", ".searchbox input", null, "height", "40px"],
    ["search field", ".searchbox input", null, "border-top-left-radius", "12px"],
    ["search field", ".searchbox input", null, "padding-left", "42px"],
    ["search field", ".searchbox input", null, "padding-right", "150px"],
    ["corner", ".chrome", null, "right", "10px"],
    ["corner", ".chrome", null, "bottom", "10px"],
    ["corner", ".chrome", null, "z-index", "6"],
    ["corner button", ".chrome-btn", null, "width", "32px"],
    ["corner button", ".chrome-btn", null, "height", "32px"],
    ["corner button", ".chrome-btn", null, "border-top-left-radius", "50%"],
    ["corner button", ".chrome-btn", null, "opacity", "0.4"],
    ["tile grid", ".main > .grid", null, "grid-template-columns", tracks(null, 104)],
    ["tile grid", ".main > .grid", null, "row-gap", "10px"],
    ["tile", '.tile[data-tile="t1"]', null, "padding", "14px 8px 10px"],
    ["tile", '.tile[data-tile="t1"]', null, "border-top-width", "1px"],
    ["tile", '.tile[data-tile="t1"]', null, "border-top-left-radius", "12px"],
    ["tile", '.tile[data-tile="t1"]', null, "background-color", "rgb(27, 30, 39)"],
    ["tile", '.tile[data-tile="t1"]', null, "-webkit-user-select", "none"],
    ["tile", '.tile[data-tile="t1"]', null, "transition-duration", "0.12s, 0.12s, 0.12s"],
    ["tile icon", '.tile[data-tile="t1"] .ico', null, "width", "48px"],
    ["tile icon", '.tile[data-tile="t1"] .ico', null, "height", "48px"],
    ["tile icon", '.tile[data-tile="t1"] .ico', null, "border-top-left-radius", "13px"],
    ["tile icon", '.tile[data-tile="t1"] .ico', null, "color", "rgb(255, 255, 255)"],
    ["tile icon", '.tile[data-tile="t1"] .ico', null, "font-size", "16px"],
    ["folder glyph", '.tile[data-tile="t2"] .ico.folder svg', null, "width", px(48 * 0.62)],
    ["folder glyph", '.tile[data-tile="t2"] .ico.folder', null, "color", ACCENT],
    ["tile name", '.tile[data-tile="t1"] .nm', null, "font-size", rem(0.9)],
    ["tile name", '.tile[data-tile="t1"] .nm', null, "text-overflow", "ellipsis"],
    ["simple page's widget row", ".main > .widgets", null, "flex-wrap", "wrap"],
    ["simple page's widget row", ".main > .widgets", null, "column-gap", "10px"],
    ["widget on the simple page", ".widgets > .widget", null, "min-width", "190px"],
    ["widget on the simple page", ".widgets > .widget", null, "padding", "12px 16px"],
    ["widget on the simple page", ".widgets > .widget", null, "border-top-left-radius", "12px"],
    ["widget on the simple page", ".widgets > .widget", null, "border-top-width", "1px"],
  ];
  const EMPTY = [
    ["empty text", ".main .empty", null, "color", "rgb(135, 147, 174)"],
    ["empty text", ".main .empty", null, "text-align", "center"],
    ["empty text", ".main .empty", null, "margin-top", "60px"],
  ];
  const COMPACT = [
    ["compact sidebar", ".sb-compacte .aside", null, "width", "64px"],
    ["compact sidebar's title letter", ".sb-compacte .aside .brand", null, "color", ACCENT],
    ["compact sidebar's entries", ".sb-compacte .aside .nav:not(.on)", null, "justify-content", "center"],
  ];
  const PEEKS = [
    ["left hot zone", ".hotzone.left", null, "width", "8px"],
    ["left hot zone", ".hotzone.left", null, "z-index", "7"],
    ["top hot zone", ".hotzone.top", null, "height", "8px"],
    ["top hot zone", ".hotzone.top", null, "z-index", "7"],
  ];
  const SIDE_PEEK = [
    ["peeking sidebar", ".aside.peek", null, "position", "absolute"],
    ["peeking sidebar", ".aside.peek", null, "z-index", "8"],
    ["peeking sidebar", ".aside.peek", null, "box-shadow", /^rgba\(0, 0, 0, 0\.4\) 8px 0px 24px 0px$/],
  ];
  const BAR_PEEK = [
    ["peeking top bar", ".bar.peek", null, "position", "absolute"],
    ["peeking top bar", ".bar.peek", null, "top", "8px"],
    ["peeking top bar", ".bar.peek", null, "left", "14px"],
    ["peeking top bar", ".bar.peek", null, "right", "14px"],
    ["peeking top bar", ".bar.peek", null, "z-index", "8"],
  ];
  const TILE_HOVER = [
    ["tile under the pointer", '.tile[data-tile="t1"]', null, "transform", "matrix(1, 0, 0, 1, 0, -3)"],
    ["tile under the pointer", '.tile[data-tile="t1"]', null, "box-shadow", /^rgba\(0, 0, 0, 0\.333\) 0px 8px 20px 0px$/],
  ];
  const CORNER_MENU = [
    ["corner menu", ".chrome-menu", null, "border-top-left-radius", "12px"],
    ["corner menu", ".chrome-menu", null, "box-shadow", /^rgba\(0, 0, 0, 0\.4\) 0px 8px 24px 0px$/],
  ];

  it("draws the frame, the sidebar, the top bar, the corner and the tiles of the simple page", async () => {
    await shown('.main > .grid .tile[data-tile="t2"]', "the simple page's tiles", 20000);
    const seen = await differences(FRAME);
    const tile = await app.driver.findElement(By.css('.tile[data-tile="t1"]'));
    await app.driver.actions().move({ origin: tile }).perform();
    await transitionsDone(app.driver);
    seen.push(...(await differences(TILE_HOVER)));

    // A group without tiles: the empty text.
    await clickText(".aside .nav", "Vide");
    await shown(".main .empty");
    seen.push(...(await differences(EMPTY)));
    await clickText(".aside .nav", "Outils");
    await shown('.main > .grid .tile[data-tile="t1"]');

    // The compact sidebar.
    await push({ ...doc, settings: { ...doc.settings, sidebar: "compacte" } });
    await shown(".sb-compacte .aside", "the compact sidebar");
    seen.push(...(await differences(COMPACT)));

    // Both bars hidden: the hot zones, then each bar peeking under the pointer.
    await push({ ...doc, hideSide: true, hideTop: true });
    await shown(".hotzone.left", "the left hot zone");
    await shown(".hotzone.top", "the top hot zone");
    seen.push(...(await differences(PEEKS)));
    const pointer = (x, y) => app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    await pointer(600, 400);
    await pointer(3, 400);
    await shown(".aside.peek", "the peeking sidebar");
    seen.push(...(await differences(SIDE_PEEK)));
    // A move inside it first: the engine then knows the pointer is over it, and tells when it leaves.
    await pointer(20, 400);
    await pointer(600, 400);
    await gone(".aside.peek", "the peeking sidebar to go");
    await pointer(600, 3);
    await shown(".bar.peek", "the peeking top bar");
    seen.push(...(await differences(BAR_PEEK)));
    await pointer(600, 400);
    await push(doc);
    await shown(".aside:not(.peek)", "the sidebar back");

    // The corner's menu.
    await run("document.querySelector('.chrome-btn').click()");
    await shown(".chrome-menu");
    seen.push(...(await differences(CORNER_MENU)));
    await run("document.querySelector('.chrome-btn').click()");

    // Narrower still, the view switch shows no label either.
    await app.driver.manage().window().setRect({ width: 1100, height: 800 });
    await waitFor("1100 px", async () => (await run("return innerWidth")) === 1100, { timeoutMs: 5000 });
    seen.push(...(await differences([["view switch label", ".vlabel", null, "display", "none"]])));
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
    await waitFor("1280 px", async () => (await run("return innerWidth")) === 1280, { timeoutMs: 5000 });
    assert.deepEqual(seen, []);
  });

  const BOARD = [
    ["compartment", '.panel[data-panel="notes"]', null, "position", "absolute"],
    ["compartment", '.panel[data-panel="notes"]', null, "display", "flex"],
    ["compartment", '.panel[data-panel="notes"]', null, "flex-direction", "column"],
    ["compartment", '.panel[data-panel="notes"]', null, "border-top-left-radius", "12px"],
    ["compartment", '.panel[data-panel="notes"]', null, "transition-duration", "0.18s"],
    ["compartment", '.panel[data-panel="notes"]', null, "transition-property", "height"],
    ["colour line", '.panel[data-panel="notes"]', "::after", "height", "2px"],
    ["colour line", '.panel[data-panel="notes"]', "::after", "left", "14px"],
    ["colour line", '.panel[data-panel="notes"]', "::after", "right", "14px"],
    ["colour line", '.panel[data-panel="notes"]', "::after", "top", "0px"],
    ["colour line", '.panel[data-panel="notes"]', "::after", "background-color", "rgb(245, 159, 0)"],
    ["header", '.panel[data-panel="notes"] .phead', null, "padding", "9px 8px 7px 12px"],
    ["header", '.panel[data-panel="notes"] .phead', null, "font-size", rem(0.85)],
    ["header", '.panel[data-panel="notes"] .phead', null, "cursor", "grab"],
    ["header", '.panel[data-panel="notes"] .phead', null, "background-color", mix(ORANGE_RGB, 0.09)],
    ["body", '.panel[data-panel="notes"] .pbody', null, "padding", "8px"],
    ["body", '.panel[data-panel="notes"] .pbody', null, "overflow-y", "auto"],
    ["resize handle", '.panel[data-panel="notes"] .presize', null, "width", "22px"],
    ["resize handle", '.panel[data-panel="notes"] .presize', null, "height", "22px"],
    ["resize handle", '.panel[data-panel="notes"] .presize', null, "right", "0px"],
    ["resize handle", '.panel[data-panel="notes"] .presize', null, "bottom", "0px"],
    ["resize handle", '.panel[data-panel="notes"] .presize', null, "opacity", "0"],
    ["resize handle's mark", '.panel[data-panel="notes"] .presize', "::after", "width", "9px"],
    ["resize handle's mark", '.panel[data-panel="notes"] .presize', "::after", "height", "9px"],
    ["edit button", '.panel[data-panel="notes"] .pbtn[aria-label="Modifier le compartiment"]', null, "opacity", "0"],
    ["delete button", '.panel[data-panel="notes"] .phead [aria-label="Supprimer le compartiment"]', null, "opacity", "0"],
    ["grip strip", '.panel[data-panel="sans-titre"] .pgrip', null, "height", "14px"],
    ["grip strip", '.panel[data-panel="sans-titre"] .pgrip', null, "z-index", "3"],
    ["floating delete button", '.panel[data-panel="sans-titre"] .pdel.floating', null, "z-index", "4"],
    ["locked compartment", '.panel[data-panel="verrou"] .presize', null, "display", "none"],
    ["locked compartment", '.panel[data-panel="verrou"] .phead', null, "cursor", "default"],
    ["rolled compartment", '.panel[data-panel="roule"] .pbody', null, "display", "none"],
    ["tab", ".ptab:not(.on)", null, "max-width", "180px"],
    ["tab", ".ptab:not(.on)", null, "border-top-left-radius", "8px"],
    ["tab", ".ptab:not(.on)", null, "border-bottom-left-radius", "0px"],
    ["tab", ".ptab:not(.on)", null, "border-bottom-width", "3px"],
    ["tab", ".ptab:not(.on)", null, "border-bottom-color", mix(ACCENT_RGB, 0.35)],
    ["tab", ".ptab:not(.on)", null, "background-color", mix(ACCENT_RGB, 0.08)],
    ["shown tab", ".ptab.on", null, "border-bottom-color", ACCENT],
    ["shown tab", ".ptab.on", null, "background-color", mix(ACCENT_RGB, 0.24)],
  ];
  const WIDGETS = [
    ["widget in a compartment", '[data-panel="heure"] .widget', null, "background-color", "rgba(0, 0, 0, 0)"],
    ["widget in a compartment", '[data-panel="heure"] .widget', null, "border-top-width", "0px"],
    ["clock of size 3", '[data-panel="heure"] .time', null, "font-size", rem(4.2)],
    ["clock of size 3", '[data-panel="heure"] .date', null, "font-size", rem(1.3)],
    ["view switcher", '[data-panel="semaine"] .vsw', null, "z-index", "3"],
    ["view switcher", '[data-panel="semaine"] .vsw', null, "opacity", "0"],
    ["view switcher", '[data-panel="semaine"] .vsw', null, "transition-duration", "0.15s"],
    // The timer fills a wide compartment: its digits reach their largest size.
    ["timer digits", '[data-panel="minuteur"] .tmain', null, "font-size", rem(4.2)],
    ["gauge", '[data-panel="systeme"] .sbar-track', null, "height", "7px"],
    ["gauge", '[data-panel="systeme"] .sbar-track > div', null, "transition-property", "width"],
    ["gauge", '[data-panel="systeme"] .sbar-track > div', null, "transition-duration", "0.5s"],
    ["month grid", '[data-panel="mois"] .mgrid', null, "grid-template-columns", tracks(7, 0)],
    ["month grid", '[data-panel="mois"] .mgrid', null, "grid-template-rows", tracks(7, 0)],
    ["month grid", '[data-panel="mois"] .mgrid', null, "@height", atLeast(190)],
    ["month day", '[data-panel="mois"] .mday', null, "min-height", "26px"],
    ["another month's day", '[data-panel="mois"] .mday.out', null, "opacity", "0.38"],
    ["quick actions", '[data-panel="actions"] .qa-grid', null, "grid-template-columns", tracks(null, 96)],
    ["quick action", '[data-panel="actions"] .qa-btn', null, "min-height", "70px"],
    ["agenda week", '[data-panel="semaine"] .acols', null, "grid-template-columns", tracks(7, 78)],
    ["world clock hour hand", '[data-panel="monde"] .wc-hh', null, "stroke-width", "3.4px"],
    ["world clock hour hand", '[data-panel="monde"] .wc-hh', null, "stroke", "rgb(231, 233, 238)"],
    ["world clock minute hand", '[data-panel="monde"] .wc-mh', null, "stroke-width", "2.4px"],
    ["world clock minute hand", '[data-panel="monde"] .wc-mh', null, "stroke", ACCENT],
    ["countdown card", '[data-panel="compte"] .cd-card .cd-n', null, "font-size", rem(1.8 * 1.7)],
    ["folder grid", '[data-panel="grille"] .fgrid', null, "grid-template-columns", tracks(null, 118)],
    ["folder tile", '[data-panel="grille"] .ftile.dir', null, "background-color", mix(ACCENT_RGB, 0.09, NUIT.tile)],
    ["folder name", '[data-panel="grille"] .ftile .nm', null, "-webkit-line-clamp", "2"],
    ["folder name", '[data-panel="grille"] .ftile .nm', null, "font-size", rem(0.82)],
    ["folder preview", '[data-panel="grille"] .ftile.pv .thumb', null, "aspect-ratio", "4 / 3"],
    ["folder list row", '[data-panel="liste"] .frow', null, "grid-template-columns", /^30px \S+px 96px 70px$/],
    ["folder section", '[data-panel="liste"] .fsec-head', null, "min-height", "28px"],
  ];
  const HOVERED = [
    ["resize handle on hover", '.panel[data-panel="notes"] .presize', null, "opacity", "1"],
    ["edit button on hover", '.panel[data-panel="notes"] .pbtn[aria-label="Modifier le compartiment"]', null, "opacity", "1"],
    ["delete button on hover", '.panel[data-panel="notes"] .phead [aria-label="Supprimer le compartiment"]', null, "opacity", "0.6"],
  ];
  const ORGANISING = [
    ["resize handle while organising", '.panel[data-panel="sans-titre"] .presize', null, "opacity", "1"],
    ["delete button while organising", '.panel[data-panel="sans-titre"] .phead [aria-label="Supprimer le compartiment"]', null, "opacity", "0.6"],
  ];
  const LAYOUT_MENU = [
    ["layout menu", ".bar .lwrap .lmenu", null, "min-width", "210px"],
    ["layout menu", ".bar .lwrap .lmenu", null, "border-top-left-radius", "12px"],
    ["layout menu", ".bar .lwrap .lmenu", null, "box-shadow", /^rgba\(0, 0, 0, 0\.4\) 0px 8px 24px 0px$/],
    ["layout menu", ".bar .lwrap .lmenu", null, "z-index", "10"],
    ["layout menu", ".bar .lwrap .lmenu", null, "@below", "4px"],
  ];

  it("draws the board's compartments and widgets", async () => {
    await push({ ...doc, boardOn: true });
    await shown('.board .panel[data-panel="liste"]', "the board", 20000);
    await shown('[data-panel="systeme"] .sbar-track > div', "the system gauges", 20000);
    await shown('[data-panel="semaine"] .acols', "the agenda's week", 30000);
    await shown('[data-panel="grille"] .ftile.pv .thumb', "the folder's preview", 20000);
    await shown('[data-panel="liste"] .fsec-head', "the folder's sections", 20000);
    // The pointer over the sidebar, away from every compartment, so that none shows its hover look.
    const pointer = (x, y) => app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    await pointer(90, 700);
    await transitionsDone(app.driver);
    const seen = await differences(BOARD);
    seen.push(...(await differences(WIDGETS)));

    const [nx, ny] = await run(`const r = document.querySelector('.panel[data-panel="notes"] .pbody').getBoundingClientRect(); return [Math.round(r.left + 30), Math.round(r.top + 30)];`);
    await pointer(nx, ny);
    await transitionsDone(app.driver);
    seen.push(...(await differences(HOVERED)));
    await pointer(90, 700);

    await clickText(".bar button", "Organiser");
    await shown(".board.editing");
    await transitionsDone(app.driver);
    seen.push(...(await differences(ORGANISING)));
    await clickText(".bar button", "Terminer");
    await gone(".board.editing");

    await run("document.querySelector('.bar .lwrap > button[aria-haspopup=\"menu\"]:not(.accent)').click()");
    await shown(".bar .lwrap .lmenu");
    seen.push(...(await differences(LAYOUT_MENU)));
    await run("document.querySelector('.bar .lwrap > button[aria-haspopup=\"menu\"]:not(.accent)').click()");
    await gone(".bar .lwrap .lmenu");
    assert.deepEqual(seen, []);
  });

  const OVERLAY = [
    ["overlay", ".overlay", null, "position", "fixed"],
    ["overlay", ".overlay", null, "inset", "0px"],
    ["overlay", ".overlay", null, "z-index", "10"],
    ["overlay", ".overlay", null, "background-color", "rgba(0, 0, 0, 0.4)"],
    ["centred overlay", ".overlay.center", null, "display", "flex"],
    ["centred overlay", ".overlay.center", null, "align-items", "center"],
    ["dialog", ".dialog", null, "max-width", "94%"],
    ["dialog", ".dialog", null, "max-height", "92%"],
    ["dialog", ".dialog", null, "border-top-left-radius", "18px"],
    ["dialog", ".dialog", null, "padding", "0px 22px 20px"],
    ["dialog", ".dialog", null, "box-shadow", /0px 16px 40px 0px$/],
    ["dialog header", ".dialog > header", null, "position", "sticky"],
  ];
  const WIDE = [
    ["wide dialog", ".dialog.wide", null, "width", "580px"],
    ["dialog footer", ".dialog .dfoot", null, "position", "sticky"],
    ["dialog footer", ".dialog .dfoot", null, "border-top-width", "1px"],
    ["dialog footer button", ".dialog .dfoot button", null, "min-height", "38px"],
    ["choice cards", ".dialog .choices.cgrid:not(.compact)", null, "grid-template-columns", tracks(2, 0)],
    ["choice card", ".dialog .choices.cgrid .choice", null, "border-top-left-radius", "12px"],
    ["zone card", ".dialog .zonecard", null, "border-top-style", "dashed"],
    // The engine draws a 1.5px border on whole device pixels.
    ["zone card", ".dialog .zonecard", null, "border-top-width", /^1(\.5)?px$/],
    ["zone card", ".dialog .zonecard", null, "border-top-color", ACCENT],
    ["zone card", ".dialog .zonecard", null, "background-color", ACCENT_SOFT],
  ];
  const NARROW_DIALOG = [
    ["dialog", ".dialog:not(.wide)", null, "width", "480px"],
    ["dialog icon", ".dialog .dicon", null, "width", "36px"],
    ["dialog icon", ".dialog .dicon", null, "height", "36px"],
    ["dialog icon", ".dialog .dicon", null, "border-top-left-radius", "11px"],
    ["dialog icon", ".dialog .dicon", null, "color", ACCENT],
    ["dialog icon", ".dialog .dicon", null, "background-color", ACCENT_SOFT],
    ["emoji cell", ".dialog .emojis > button", null, "min-height", "38px"],
    ["emoji grid", ".dialog .emojis", null, "grid-template-columns", tracks(null, 38)],
  ];
  const PICKER = [
    ["template catalogue", ".dialog .tpls", null, "grid-template-columns", tracks(2, 0)],
    ["template catalogue", ".dialog .tpls", null, "max-height", px(800 * 0.6)],
    ["template preview", ".dialog .tpl .thumb", null, "aspect-ratio", "16 / 9"],
    ["template preview", ".dialog .tpl .thumb", null, "border-top-left-radius", "8px"],
    ["apply-mode chooser", ".dialog .tplmode", null, "grid-template-columns", tracks(3, 0)],
  ];
  const DIMMED = [["dimmed template", ".dialog .tpl.dim", null, "opacity", "0.45"]];

  it("draws the dialogs and the template picker", async () => {
    // The board's "Nouveau" menu: a new compartment.
    await shown(".board .panel", "the board");
    await run("document.querySelector('.bar .lwrap > button.accent').click()");
    await shown(".lmenu.right");
    await clickText(".lmenu.right [role=menuitem]", "Compartiment");
    await shown(".dialog.wide .zonecard", "the new compartment dialog");
    const seen = await differences([...OVERLAY, ...WIDE]);
    await clickText(".dialog .dfoot button", "Annuler");
    await gone(".overlay");

    // The layout menu's templates.
    await run("document.querySelector('.bar .lwrap > button[aria-haspopup=\"menu\"]:not(.accent)').click()");
    await clickText(".lmenu [role=menuitem]", "Appliquer un modèle");
    await shown(".dialog .tpls .tpl .thumb", "the template picker");
    seen.push(...(await differences(PICKER)));
    await clickText(".tplmode .choice", "Apparence seule");
    await shown(".dialog .tpl.dim");
    seen.push(...(await differences(DIMMED)));
    // Escape goes to the focused element: the picker takes the focus as it opens.
    await waitFor("the focus in the template picker", () => run("return document.querySelector('.overlay')?.contains(document.activeElement) === true"), { timeoutMs: 10000 });
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(".overlay");

    // A tile's editor, from the tile's menu on the simple page, with its icon picker.
    await push(doc);
    await shown('.main > .grid .tile[data-tile="t1"]', "the simple page");
    const tile = await app.driver.findElement(By.css('.main > .grid .tile[data-tile="t1"]'));
    await app.driver.actions().move({ origin: tile }).contextClick().perform();
    await chooseMenuEntry(app.env.OMBRELUNE_CONTROL, "Modifier…");
    await shown(".dialog .emojis", "the tile's editor");
    seen.push(...(await differences(NARROW_DIALOG)));
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(".overlay");
    await push({ ...doc, boardOn: true });
    await shown(".board .panel", "the board");
    assert.deepEqual(seen, []);
  });

  const CONTEXT_MENU = [
    ["context menu", ".ctxmenu", null, "z-index", "4000"],
    ["context menu", ".ctxmenu", null, "min-width", "224px"],
    ["context menu", ".ctxmenu", null, "@width", px(320)],
    ["context menu", ".ctxmenu", null, "border-top-left-radius", "12px"],
    ["context menu", ".ctxmenu", null, "padding", "6px"],
    ["context menu", ".ctxmenu", null, "box-shadow", /0px 16px 40px 0px$/],
    ["context menu", ".ctxmenu", null, "animation-name", "ctxin"],
    ["context menu", ".ctxmenu", null, "animation-duration", "0.12s"],
    ["menu entry", ".ctxmenu .ctx-item", null, "min-height", "34px"],
    ["menu entry", ".ctxmenu .ctx-item", null, "border-top-left-radius", "8px"],
    ["danger entry", ".ctxmenu .ctx-item.danger", null, "color", DANGER],
    ["colour disc", ".ctxmenu .ctx-sw:not(.none)", null, "width", "22px"],
    ["colour disc", ".ctxmenu .ctx-sw:not(.none)", null, "height", "22px"],
    ["colour disc", ".ctxmenu .ctx-sw:not(.none)", null, "border-top-left-radius", "50%"],
    ["no-colour disc", ".ctxmenu .ctx-sw.none", null, "background-image", /^linear-gradient\(/],
  ];

  it("draws the page's own context menu", async () => {
    // The menu the page draws where the shell shows no native one, with the
    // markup its component writes: an entry with a long label, a danger
    // entry and a row of colour discs.
    await run(`
      const menu = document.createElement("div");
      menu.className = "ctxmenu";
      menu.setAttribute("role", "menu");
      menu.style.cssText = "position: fixed; left: 40px; top: 40px";
      menu.innerHTML = '<button type="button" role="menuitem" class="ctx-item"><span class="ctx-ico"></span><span class="ctx-label">Fusionner dans « Un compartiment au très long titre qui ne tient pas »</span></button>'
        + '<div class="ctx-sep" role="separator"></div>'
        + '<div class="ctx-swatches" role="group"><span class="ctx-label">Couleur</span><div class="ctx-swrow"><button type="button" class="ctx-sw none"></button><button type="button" class="ctx-sw" style="background: #f03e3e"></button></div></div>'
        + '<button type="button" role="menuitem" class="ctx-item danger"><span class="ctx-ico"></span><span class="ctx-label">Supprimer le compartiment</span></button>';
      document.body.append(menu);`);
    // Measured once it has opened (it grows from .97 of its size).
    await transitionsDone(app.driver);
    const seen = await differences(CONTEXT_MENU);
    await run("document.querySelector('.ctxmenu').remove()");
    assert.deepEqual(seen, []);
  });

  const CARD = [
    ["settings window", ".settings.standalone", null, "display", "flex"],
    ["settings window", ".settings.standalone", null, "flex-direction", "column"],
    ["settings window", ".settings.standalone", null, "border-top-width", "0px"],
    ["settings window", ".settings.standalone", null, "border-top-left-radius", "0px"],
    ["settings window", ".settings.standalone", null, "box-shadow", "none"],
    ["settings header", ".settings .s-head", null, "padding", "16px 18px 12px"],
    ["settings header", ".settings .s-head", null, "border-bottom-width", "1px"],
    ["settings title", ".settings .s-head h2", null, "font-size", rem(1.1)],
    ["settings title", ".settings .s-head h2", null, "font-weight", "650"],
    ["settings close button", ".settings .s-head .s-close", null, "width", "32px"],
    ["settings close button", ".settings .s-head .s-close", null, "height", "32px"],
    ["settings close button", ".settings .s-head .s-close", null, "border-top-left-radius", "10px"],
    ["navigation", ".settings .s-nav", null, "width", "256px"],
    ["navigation", ".settings .s-nav", null, "padding", "12px 10px 16px"],
    ["navigation", ".settings .s-nav", null, "border-right-width", "1px"],
    ["navigation", ".settings .s-nav", null, "border-right-color", mix(NUIT.text, 0.03)],
    ["search box", ".settings .s-search input", null, "height", "36px"],
    ["search box", ".settings .s-search input", null, "border-top-left-radius", "10px"],
    ["group title", ".settings .s-gtitle", null, "font-size", rem(0.72)],
    ["group title", ".settings .s-gtitle", null, "font-weight", "700"],
    ["group title", ".settings .s-gtitle", null, "text-transform", "uppercase"],
    ["group title", ".settings .s-gtitle", null, "letter-spacing", "1.2px"],
    ["group title", ".settings .s-gtitle", null, "color", ACCENT],
    ["later group", ".settings .s-group + .s-group", null, "margin-top", "10px"],
    ["later group", ".settings .s-group + .s-group", null, "padding-top", "14px"],
    ["later group", ".settings .s-group + .s-group", null, "border-top-width", "1px"],
    ["page button", ".settings .s-tab:not(.on)", null, "min-height", "40px"],
    ["page button", ".settings .s-tab:not(.on)", null, "border-top-left-radius", "10px"],
    ["page button", ".settings .s-tab:not(.on)", null, "font-size", rem(0.94)],
    ["page button", ".settings .s-tab:not(.on)", null, "color", mix(NUIT.text, 0.82)],
    ["page button icon", ".settings .s-tab:not(.on) svg", null, "opacity", "0.8"],
    ["current page", ".settings .s-tab.on", null, "background-color", ACCENT_SOFT],
    ["current page", ".settings .s-tab.on", null, "box-shadow", /^rgb\(59, 91, 219\) 3px 0px 0px 0px inset$/],
    ["current page", ".settings .s-tab.on", null, "font-weight", "600"],
    ["current page icon", ".settings .s-tab.on svg", null, "color", ACCENT],
    ["content", ".settings .s-content", null, "padding", "8px 28px 28px"],
    ["content", ".settings .s-content", null, "overflow-y", "auto"],
    ["page heading", ".settings .s-page > h3", null, "font-size", rem(1.15)],
    ["page heading", ".settings .s-page > h3", null, "font-weight", "650"],
    ["page heading icon", ".settings .s-page > h3 > svg", null, "color", ACCENT],
    ["intro", ".settings .s-intro", null, "font-size", rem(0.92)],
    ["page body", ".settings .s-body", null, "max-width", "640px"],
    ["field", ".settings .s-field", null, "margin-top", "16px"],
    ["field", ".settings .s-field", null, "margin-bottom", "16px"],
    ["page reset", ".settings .s-pagereset", null, "margin-top", "24px"],
    ["page reset", ".settings .s-pagereset", null, "border-top-width", "1px"],
  ];
  const THEME = [
    ["field label", ".settings .s-label", null, "font-size", rem(0.85)],
    ["field label", ".settings .s-label", null, "color", "rgb(135, 147, 174)"],
    ["segmented choice", ".settings .seg", null, "background-color", mix(NUIT.text, 0.08)],
    ["segmented choice", ".settings .seg", null, "border-top-left-radius", "10px"],
    ["segmented choice", ".settings .seg", null, "padding", "3px"],
    ["segmented choice", ".settings .seg", null, "column-gap", "2px"],
    ["segment", ".settings .seg button:not(.on)", null, "min-height", "30px"],
    ["chosen segment", ".settings .seg button.on", null, "background-color", ACCENT],
    ["chosen segment", ".settings .seg button.on", null, "box-shadow", /0px 1px 2px 0px$/],
    ["palette cards", ".settings .s-pals", null, "grid-template-columns", tracks(2, 0)],
    ["palette card", ".settings .s-pal:not(.on)", null, "border-top-width", "2px"],
    ["chosen palette card", ".settings .s-pal.on", null, "border-top-color", ACCENT],
    ["palette miniature", ".settings .s-pal .pv", null, "height", "58px"],
    ["accent swatch", ".settings .s-sw:not(.add)", null, "width", "28px"],
    ["accent swatch", ".settings .s-sw:not(.add)", null, "height", "28px"],
    ["accent swatch", ".settings .s-sw:not(.add)", null, "border-top-left-radius", "50%"],
    ["chosen swatch", ".settings .s-sw.on", null, "box-shadow", /^rgb\(15, 17, 22\) 0px 0px 0px 2px, rgb\(59, 91, 219\) 0px 0px 0px 4px$/],
    ["add swatch", ".settings .s-sw.add", null, "border-top-style", "dashed"],
  ];
  const GRADIENT = [
    ["colour dot", ".settings .s-dot", null, "width", "34px"],
    ["colour dot", ".settings .s-dot", null, "height", "34px"],
    ["colour dot", ".settings .s-dot", null, "border-top-left-radius", "10px"],
    ["gradient preview", ".settings .s-grad", null, "height", "10px"],
    ["slider", ".settings .s-slider", null, "height", "22px"],
    ["slider", ".settings .s-slider", null, "background-image", /rgb\(59, 91, 219\)/],
    ["slider's value", ".settings .s-label b", null, "font-variant-numeric", "tabular-nums"],
  ];
  const PICTURE = [
    ["image thumbnail", ".settings .s-thumb", null, "width", "96px"],
    ["image thumbnail", ".settings .s-thumb", null, "min-height", "72px"],
    ["image thumbnail", ".settings .s-thumb", null, "border-top-style", "dashed"],
  ];
  const TILES_PAGE = [
    ["switch track", ".settings .s-track", null, "width", "40px"],
    ["switch track", ".settings .s-track", null, "height", "22px"],
    ["switch track", ".settings .s-track", null, "border-top-left-radius", "11px"],
    ["switch on", '.settings .s-switch[aria-checked="true"] .s-track', null, "background-color", ACCENT],
    ["switch knob", ".settings .s-track", "::after", "width", "18px"],
    ["switch knob", ".settings .s-track", "::after", "background-color", "rgb(255, 255, 255)"],
    ["switch knob on", '.settings .s-switch[aria-checked="true"] .s-track', "::after", "transform", "matrix(1, 0, 0, 1, 18, 0)"],
  ];
  const TEXT_PAGE = [
    ["drop-down", ".settings div.s-select", null, "min-height", "36px"],
    ["drop-down chevron", ".settings div.s-select > svg", null, "right", "10px"],
  ];
  const TEMPLATES_PAGE = [
    ["hint", ".settings .s-hint", null, "font-size", rem(0.85)],
    ["hint", ".settings .s-hint", null, "color", "rgb(135, 147, 174)"],
    ["template gallery", ".settings .tgal", null, "grid-template-columns", tracks(null, 150)],
    ["gallery preview", ".settings .tcard-b .thumb", null, "aspect-ratio", "16 / 9"],
    ["gallery preview", ".settings .tcard-b .thumb", null, "border-top-left-radius", "8px"],
    ["full-width button", ".settings .s-wide", null, "justify-content", "center"],
    ["full-width button", ".settings .s-wide", null, "column-gap", "8px"],
    ["export and import", ".settings .tshare", null, "grid-template-columns", tracks(2, 0)],
    ["button in the card", ".settings .tshare > button", null, "min-height", "32px"],
    ["danger button", ".settings .s-danger", null, "color", DANGER],
    ["danger button", ".settings .s-danger", null, "border-top-color", "rgba(255, 123, 123, 0.4)"],
    ["danger button", ".settings .s-danger", null, "min-height", "32px"],
    ["advanced block", ".settings .s-adv", null, "border-top-width", "1px"],
    ["advanced block", ".settings .s-adv", null, "border-top-left-radius", "12px"],
    ["advanced marker", ".settings .s-adv > summary", "::before", "content", '"›"'],
    ["advanced marker", ".settings .s-adv > summary", "::before", "transition-duration", "0.15s"],
  ];
  const TEMPLATES_DIM = [["dimmed gallery card", ".settings .tcard.dim", null, "opacity", "0.45"]];
  const KEYS_PAGE = [
    ["hotkey box", ".settings .s-hotkey", null, "min-height", "36px"],
    ["key cap", ".settings .s-keys .key", null, "border-top-left-radius", "6px"],
    ["key cap", ".settings .s-keys .key", null, "border-bottom-width", "2px"],
    ["key cap", ".settings .s-keys .key", null, "font-size", rem(0.8)],
    ["shortcut list row", ".settings .s-keylist li", null, "grid-template-columns", /^110px \S+px$/],
  ];
  const ABOUT_PAGE = [
    ["about card", ".settings .ab-card", null, "background-color", ACCENT_SOFT],
    ["about card", ".settings .ab-card", null, "border-top-color", mix(ACCENT_RGB, 0.4)],
    ["about card", ".settings .ab-card", null, "border-top-left-radius", "16px"],
    ["program name", ".settings .ab-name", null, "font-size", rem(1.6)],
    ["program name", ".settings .ab-name", null, "font-weight", "700"],
    ["licence text", ".settings .ab-pre", null, "white-space", "pre-wrap"],
    ["licence text", ".settings .ab-pre", null, "max-height", "320px"],
    ["licence text", ".settings .ab-pre", null, "font-size", rem(0.8)],
    ["licence text", ".settings .ab-pre", null, "line-height", px(0.8 * REM * 1.5)],
    ["licence text", ".settings .ab-pre", null, "font-family", '"Cascadia Code", Consolas, monospace'],
    ["licence text", ".settings .ab-pre", null, "overflow-y", "auto"],
  ];
  const SEARCH = [["search hit", ".settings .s-hit", null, "border-top-left-radius", "10px"]];
  const UNDO = [
    ["undo notice", ".settings .s-undo", null, "position", "sticky"],
    ["undo notice", ".settings .s-undo", null, "bottom", "0px"],
    ["undo notice", ".settings .s-undo", null, "border-top-color", ACCENT],
    ["undo notice", ".settings .s-undo", null, "border-top-left-radius", "12px"],
    ["undo notice", ".settings .s-undo", null, "box-shadow", /^rgba\(0, 0, 0, 0\.467\) 0px 8px 28px 0px$/],
  ];
  const NARROW_SETTINGS = [
    ["narrow content", ".settings .s-content", null, "padding", "4px 16px 20px"],
    ["narrow navigation", ".settings .s-nav", null, "border-bottom-width", "1px"],
    ["narrow navigation", ".settings .s-nav", null, "overflow-x", "auto"],
  ];

  it("draws the settings window: its card, its pages' controls, the template gallery and the about page", async () => {
    assert.deepEqual(await invokeIn(app.driver, "open_settings", { tab: "theme" }), { ok: true, value: null });
    await toWindow(app.driver, "view=settings");
    await shown(".settings .s-pals", "the theme page", 20000);
    await app.driver.manage().window().setRect({ width: 1100, height: 760 });
    await waitFor("1100 px", async () => (await run("return innerWidth")) === 1100, { timeoutMs: 5000 });
    const seen = await differences([...CARD, ...THEME]);
    // The card as the main window shows it when no settings window opens.
    const [w, h] = await run("return [innerWidth, innerHeight]");
    await run(`const e = document.createElement("div"); e.className = "settings wide e2e-card"; document.body.append(e);`);
    seen.push(
      ...(await differences([
        ["settings card", ".e2e-card", null, "width", px(Math.min(980, 0.94 * w))],
        ["settings card", ".e2e-card", null, "height", px(Math.min(700, 0.9 * h))],
        ["settings card", ".e2e-card", null, "border-top-left-radius", "18px"],
        ["settings card", ".e2e-card", null, "border-top-width", "1px"],
        ["settings card", ".e2e-card", null, "box-shadow", /0px 16px 40px 0px$/],
        ["settings card", ".e2e-card", null, "padding-top", "0px"],
        ["settings card", ".e2e-card", null, "animation-name", "ctxin"],
        ["settings card", ".e2e-card", null, "animation-duration", "0.16s"],
      ])),
    );
    await run("document.querySelector('.e2e-card').remove()");

    const page = async (label, css) => {
      await clickText(".settings .s-tab", label);
      await shown(css, `the page ${label}`);
    };
    await page("Fond", ".settings .seg");
    await clickText(".settings .seg button", "Dégradé");
    await shown(".settings .s-grad");
    seen.push(...(await differences(GRADIENT)));
    await clickText(".settings .seg button", "Image");
    await shown(".settings .s-thumb");
    seen.push(...(await differences(PICTURE)));
    await clickText(".settings .seg button", "Uni");

    await page("Tuiles et icônes", ".settings .s-switch");
    seen.push(...(await differences(TILES_PAGE)));
    await page("Texte et interface", ".settings div.s-select");
    seen.push(...(await differences(TEXT_PAGE)));
    await page("Modèles", ".settings .tgal .tcard");
    await run("document.querySelector('.settings .s-adv').open = true");
    seen.push(...(await differences(TEMPLATES_PAGE)));
    await clickText(".settings .tplmode .choice", "Apparence seule");
    await shown(".settings .tcard.dim");
    seen.push(...(await differences(TEMPLATES_DIM)));
    await page("Clavier et fenêtre", ".settings .s-keylist");
    seen.push(...(await differences(KEYS_PAGE)));
    await page("À propos", ".settings .ab-pre");
    seen.push(...(await differences(ABOUT_PAGE)));

    // A page reset leaves its undo notice.
    await page("Thème", ".settings .s-pagereset");
    await clickText(".settings .s-pagereset button", "Réinitialiser");
    await shown(".settings .s-undo");
    seen.push(...(await differences(UNDO)));

    // The search's hits.
    const search = await app.driver.findElement(By.css(".settings .s-search input"));
    await search.sendKeys("palette");
    await shown(".settings .s-hit");
    seen.push(...(await differences(SEARCH)));
    await search.sendKeys(Key.ESCAPE);

    // A narrow window.
    await app.driver.manage().window().setRect({ width: 700, height: 700 });
    await waitFor("700 px", async () => (await run("return innerWidth")) <= 720, { timeoutMs: 5000 });
    seen.push(...(await differences(NARROW_SETTINGS)));
    await app.driver.close();
    await app.driver.switchTo().window(main);
    assert.deepEqual(seen, []);
  });

  const ALERT = [
    ["alert card", ".alertcard", null, "background-color", "rgb(24, 27, 38)"],
    ["alert card", ".alertcard", null, "color", "rgb(241, 243, 249)"],
    ["alert card", ".alertcard", null, "border-top-width", "1px"],
    ["alert card", ".alertcard", null, "border-top-color", "rgb(52, 58, 82)"],
    ["alert card", ".alertcard", null, "border-left-width", "6px"],
    ["alert card", ".alertcard", null, "border-left-color", "rgb(76, 110, 245)"],
    ["alert card", ".alertcard", null, "border-top-left-radius", "18px"],
    ["alert card", ".alertcard", null, "padding", "18px 22px 16px"],
    ["alert card", ".alertcard", null, "box-shadow", "rgba(0, 0, 0, 0.733) 0px 18px 50px 0px"],
    ["alert card", ".alertcard", null, "font-family", '"DM Sans Variable", "Segoe UI", sans-serif'],
    ["alert icon box", ".alertico", null, "@width", "34px"],
    ["alert icon box", ".alertico", null, "@height", "34px"],
    ["alert icon box", ".alertico", null, "background-color", "rgb(76, 110, 245)"],
    ["alert title", ".alerttitle", null, "font-size", rem(1.45)],
    ["alert title", ".alerttitle", null, "-webkit-line-clamp", "2"],
    ["alert body", ".alertbody", null, "color", "rgb(170, 179, 209)"],
    ["alert button", ".alertbtn:not(.main)", null, "background-color", "rgb(35, 40, 64)"],
    ["alert button", ".alertbtn:not(.main)", null, "border-top-color", "rgb(60, 67, 99)"],
    ["alert main button", ".alertbtn.main", null, "background-color", "rgb(76, 110, 245)"],
    ["alert close button", ".alertx", null, "width", "30px"],
    ["alert close button", ".alertx", null, "height", "30px"],
    ["alert close button", ".alertx", null, "position", "absolute"],
  ];

  it("draws the alert card in its own palette", async () => {
    await app.driver.switchTo().window(main);
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.emit('snooze-alert', { title: 'Réunion', body: 'Dans 10 min · salle B', minutes: 0 }).then(() => done(), done);",
    );
    await toWindow(app.driver, "view=alert");
    await shown(".alertcard", "the alert card", 20000);
    const seen = await differences(ALERT);
    await app.driver.switchTo().window(main);
    assert.deepEqual(seen, []);
  });
});

describe("the stylesheet's zone rows, on a transparent screen", () => {
  let app;
  const zone = (id, zstyle, x) => ({ id, title: `Zone ${zstyle}`, kind: "zone", zstyle, x, y: 2, w: 5, h: 4, color: "#37b24d", zrule: { types: [], sort: "name", flow: "cols" } });
  before(async () => {
    const doc = transparentDesktopDocument([zone("couleur", "couleur", 0), zone("ardoise", "ardoise", 6), zone("minimal", "minimal", 12), zone("survol", "survol", 18)]);
    ({ app } = await startOnDocument(doc, { windowManager: true, compositor: true }));
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  // Their radius, surface and colour line are the stylesheet test's (every surface and tile style).
  const ZONES = [
    ["zone", '.panel[data-panel="couleur"]', null, "border-top-width", "2px"],
    ["zone", '.panel[data-panel="couleur"]', null, "border-top-color", mix(ZONE_RGB, 0.8)],
    ["zone header", '.panel[data-panel="couleur"] .phead', null, "padding", "4px 10px 4px 12px"],
    ["zone header", '.panel[data-panel="couleur"] .phead', null, "font-size", rem(0.8)],
    ["zone header", '.panel[data-panel="couleur"] .phead', null, "color", "rgb(255, 255, 255)"],
    ["couleur zone header", '.panel[data-panel="couleur"] .phead', null, "background-image", /^linear-gradient\(/],
    ["ardoise zone", '.panel[data-panel="ardoise"]', null, "border-top-color", "rgba(255, 255, 255, 0.22)"],
    ["ardoise zone", '.panel[data-panel="ardoise"]', null, "border-top-width", "2px"],
    ["ardoise zone header", '.panel[data-panel="ardoise"] .phead', null, "background-color", "rgba(18, 20, 28, 0.88)"],
    ["ardoise zone header", '.panel[data-panel="ardoise"] .phead', null, "border-bottom-width", "2px"],
    ["ardoise zone header", '.panel[data-panel="ardoise"] .phead', null, "border-bottom-color", "rgb(55, 178, 77)"],
    ["minimal zone", '.panel[data-panel="minimal"]', null, "border-top-width", /^1(\.5)?px$/],
    ["minimal zone", '.panel[data-panel="minimal"]', null, "border-top-color", mix(ZONE_RGB, 0.6)],
    ["minimal zone header", '.panel[data-panel="minimal"] .phead', null, "background-color", "rgba(0, 0, 0, 0)"],
    ["minimal zone title", '.panel[data-panel="minimal"] .ptext', null, "background-color", "rgb(55, 178, 77)"],
    ["minimal zone title", '.panel[data-panel="minimal"] .ptext', null, "border-top-left-radius", /^\d{3,}px$/],
    ["survol zone", '.panel[data-panel="survol"]', null, "border-top-width", /^1(\.5)?px$/],
    ["survol zone", '.panel[data-panel="survol"]', null, "border-top-color", mix(ZONE_RGB, 0.45)],
    ["survol zone header", '.panel[data-panel="survol"] .phead', null, "background-color", mix(ZONE_RGB, 0.82)],
    ["survol zone header", '.panel[data-panel="survol"] .phead', null, "opacity", "0"],
    ["survol zone header", '.panel[data-panel="survol"] .phead', null, "transition-duration", "0.18s"],
  ];

  it("draws each zone style with its border and header", async () => {
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="survol"]'))).length > 0, 20000, "the zones");
    // The pointer below the zones, so that the survol zone keeps its header hidden.
    const [x, y] = await app.driver.executeScript("return [Math.round(innerWidth / 2), innerHeight - 20]");
    await app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    await transitionsDone(app.driver);
    assert.deepEqual(await styleDifferences(app.driver, ZONES), []);
  });
});
