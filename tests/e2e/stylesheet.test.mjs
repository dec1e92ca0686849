// The stylesheet in the real engine, in every palette and surface: pictures
// of the main window (board and simple page), the settings window, an alert
// window and a transparent screen, kept under the build folder's
// test-results/stylesheet to look at (never compared whole), with pixel
// samples where a colour is fixed; the computed looks of compartments, zones
// and tiles; reduced motion as GTK sets it;
// the narrow layouts; the embedded font.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Origin } from "selenium-webdriver";
import {
  BUILD_DIR,
  By,
  chooseMenuEntry,
  control,
  decodePng,
  focusMainWindow,
  invokeIn,
  screenshot,
  startOnDocument,
  transitionsDone,
  toWindow,
  transparentDesktopDocument,
  waitFor,
  xauthorityOf,
} from "./harness.mjs";

const OUT = join(BUILD_DIR, "test-results", "stylesheet");
mkdirSync(OUT, { recursive: true });

const PALETTES = {
  nuit: "#14161c",
  minuit: "#000000",
  ocean: "#0b1c2c",
  foret: "#101c16",
  aubergine: "#1c1424",
  sable: "#f3efe6",
  clair: "#f4f6fb",
};
const SURFACES = ["sobre", "verre", "cristal"];
// Every palette × surface.
const LOOKS = Object.keys(PALETTES).flatMap((palette) => SURFACES.map((surface) => ({ palette, surface })));
const ACCENT = "#3b5bdb";
const DANGER = "#ff7b7b";
const DANGER_ON_LIGHT = "#a61e1e";
// Largest difference per channel between a sampled pixel and the colour it should be.
const TOLERANCE = 6;
// Glyphs of a covered compartment against the surface above them: below this they cannot be read.
const COVERED_CONTRAST_MAX = 1.1;

const notes = (id, title, x, y, w, h, extra = {}) => ({ id, title, kind: "notes", x, y, w, h, ...extra });
const boardDoc = (panels, extra = {}) => ({
  v: 1,
  iconVer: 2,
  groups: ["Outils"],
  tiles: [{ id: "t1", name: "Terminal", target: "/bin/t1", group: "Outils", fav: false, kind: "file", emoji: "T" }],
  workspaces: [],
  boardOn: true,
  welcomed: true,
  activeLayout: "L",
  layouts: [{ id: "L", name: "Principale", panels }],
  ...extra,
});
const PANELS = [
  { id: "tools", title: "Outils", kind: "tiles", source: "Outils", own: true, x: 0, y: 0, w: 8, h: 6, color: "#f59f00" },
  notes("under", "Dessous", 10, 0, 8, 6, { notes: "Texte caché dessous ".repeat(40) }),
  notes("over", "Dessus", 12, 2, 8, 8),
];
const ZONE = { id: "zone", title: "Bureau", kind: "zone", x: 8, y: 6, w: 8, h: 5, color: "#37b24d", zrule: { types: [], sort: "name", flow: "cols" } };

const hex = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
const near = (px, colour, tol = TOLERANCE) => hex(colour).every((v, i) => Math.abs(v - px[i]) <= tol);
const lum = ([r, g, b]) => {
  const f = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
};
const contrast = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);

/**
 * Pushes a document as another window's state, then waits for the look on the current page's root.
 * Sent from the main page: the host hands it to every other window, and once more to the main
 * window itself, as a real other window's state reaches them all.
 */
async function pushLook(driver, data, { palette = "nuit", surface = "sobre" } = {}, timeoutMs = 30000) {
  await driver.executeAsyncScript(
    function (data, done) {
      const payload = { from: "e2e-style", data };
      window.shell
        .emit("nusk-sync", payload)
        .then(() => window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload }))
        .then(() => done(true), (e) => done(String(e)));
    },
    data,
  );
  await waitForLook(driver, palette, surface, timeoutMs);
}
const waitForLook = (driver, palette, surface, timeoutMs = 30000) =>
  waitFor(`the ${palette} × ${surface} look`, () =>
    driver.executeScript(
      `const r = document.documentElement;
       return getComputedStyle(r).getPropertyValue("--bg").trim() === arguments[0] && r.getAttribute("data-surface") === arguments[1];`,
      PALETTES[palette],
      surface,
    ),
    { timeoutMs },
  );
const withLook = (doc, look) => ({ ...doc, settings: { ...(doc.settings ?? {}), ...look } });

async function shot(driver, name) {
  // The engine now and then hands back an unpainted (all black) picture of a window just switched to: take it again.
  for (let attempt = 0; ; attempt++) {
    const png = Buffer.from(await screenshot(driver), "base64");
    const picture = decodePng(png);
    const grid = [0.1, 0.5, 0.9].flatMap((fx) => [0.1, 0.5, 0.9].map((fy) => picture.pixel(Math.floor(picture.width * fx), Math.floor(picture.height * fy))));
    if (attempt < 5 && grid.every((p) => p.every((v) => v === 0))) {
      await driver.sleep(300);
      continue;
    }
    writeFileSync(join(OUT, `${name}.png`), png);
    return picture;
  }
}
/** A point of `css`'s box, in page pixels: fractions of its width and height. */
const pointOf = (driver, css, fx = 0.5, fy = 0.5) =>
  driver.executeScript(
    `const e = document.querySelector(arguments[0]); if (!e) return null; const b = e.getBoundingClientRect(); const d = devicePixelRatio;
     return [Math.round((b.left + b.width * arguments[1]) * d), Math.round((b.top + b.height * arguments[2]) * d)];`,
    css,
    fx,
    fy,
  );
/** The pixel of the box of `css` nearest to `colour`. */
async function nearestIn(driver, png, css, colour) {
  const box = await driver.executeScript(
    `const b = document.querySelector(arguments[0]).getBoundingClientRect(); const d = devicePixelRatio; return [b.left, b.top, b.right, b.bottom].map((v) => Math.round(v * d));`,
    css,
  );
  const want = hex(colour);
  let best = null;
  let dist = Infinity;
  for (let y = box[1]; y < box[3]; y++)
    for (let x = box[0]; x < box[2]; x++) {
      const p = png.pixel(x, y);
      const d = Math.max(...p.map((v, i) => Math.abs(v - want[i])));
      if (d < dist) [best, dist] = [p, d];
    }
  return best;
}
/** Right-clicks at a page point with the real pointer's driver, then chooses the native menu's entry `text`. */
async function chooseFromMenu(app, [x, y], text) {
  await app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).contextClick().perform();
  await chooseMenuEntry(app.env.OMBRELUNE_CONTROL, text);
  await waitFor("the menu to close", async () => (await control(app.env.OMBRELUNE_CONTROL, "menu.current")) === null, { timeoutMs: 5000 });
}

describe("every palette and surface drawn by the real engine", () => {
  let app;
  let main;
  let settings;
  let alert;
  const doc = boardDoc(PANELS);
  before(async () => {
    ({ app } = await startOnDocument(doc, { windowManager: true }));
    const { driver } = app;
    main = await driver.getWindowHandle();
    await driver.wait(async () => (await driver.findElements(By.css('.board .panel[data-panel="over"]'))).length > 0, 20000);
    // The settings window on the page with a danger button, its block open; the welcome tour,
    // which would lie over its first opening, seen already.
    await driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    assert.deepEqual(await invokeIn(driver, "open_settings", { tab: "profils" }), { ok: true, value: null });
    settings = await toWindow(driver, "view=settings");
    await waitFor("the danger button", () =>
      driver.executeScript("const b = document.querySelector('.s-danger'); if (!b) return false; b.closest('details').open = true; b.scrollIntoView({ block: 'center' }); return true;"),
    );
    await driver.switchTo().window(main);
    await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.emit('snooze-alert', { title: 'Réunion', body: 'Dans 10 min · salle B', minutes: 0 }).then(() => done(), done);",
    );
    alert = await toWindow(driver, "view=alert");
    // Its font loaded and painted: the card is laid out again once it is, and the places read would not
    // be the ones shot. fonts.check() holds before the stylesheet's faces are known (no face to wait
    // for), so the wait asks for a face of that family to be loaded, then lets two frames be drawn.
    await waitFor("the alert card in its font", () =>
      driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         if (!document.querySelector('.alertcard')) { done(false); return; }
         document.fonts.load(arguments[0], "Réunion Fermer").then(
           (faces) => faces.length === 0 ? done(false) : requestAnimationFrame(() => requestAnimationFrame(() => done(true))),
           () => done(false));`,
        '700 16px "DM Sans Variable"',
      ),
    );
    await driver.switchTo().window(main);
  });
  after(async () => {
    await app?.stop();
  });

  it("draws the background, the chosen view and group, danger text and the alert card in their colours", async () => {
    const { driver } = app;
    for (const look of LOOKS) {
      const { palette, surface } = look;
      const name = `${palette}-${surface}`;
      await driver.switchTo().window(main);
      await pushLook(driver, withLook({ ...doc, boardOn: true }, look), look);
      await driver.wait(async () => (await driver.findElements(By.css(".board .panel"))).length > 0, 10000);

      let png = await shot(driver, `main-board-${name}`);
      const bgAt = await pointOf(driver, ".main", 0.98, 0.98);
      assert.ok(near(png.pixel(...bgAt), PALETTES[palette]), `${name}: page background ${png.pixel(...bgAt)}`);
      const onAt = await pointOf(driver, ".bar .vseg button.on", 0.08, 0.5);
      assert.ok(near(png.pixel(...onAt), ACCENT), `${name}: the chosen view ${png.pixel(...onAt)}`);

      // The simple page.
      await pushLook(driver, withLook({ ...doc, boardOn: false }, look), look);
      await waitFor("the simple page", () => driver.executeScript("return document.querySelector('.board') === null && document.querySelector('.grid .tile') !== null"));
      png = await shot(driver, `main-simple-${name}`);
      assert.ok(near(png.pixel(...(await pointOf(driver, ".main", 0.98, 0.98))), PALETTES[palette]), `${name}: simple page background`);
      const navAt = await pointOf(driver, ".aside .nav.on", 0.95, 0.5);
      assert.ok(near(png.pixel(...navAt), ACCENT), `${name}: the chosen group ${png.pixel(...navAt)}`);

      // The settings window follows the same look.
      await driver.switchTo().window(settings);
      await waitForLook(driver, palette, surface);
      png = await shot(driver, `settings-${name}`);
      const tab = await pointOf(driver, ".settings .s-tab.on", 0.97, 0.5);
      assert.ok(!near(png.pixel(...tab), PALETTES[palette], 2), `${name}: the current page is marked`);
      // Light palettes draw danger texts darker, to read on their light backgrounds.
      const light = (await driver.executeScript("return document.documentElement.getAttribute('data-scheme')")) === "light";
      const danger = light ? DANGER_ON_LIGHT : DANGER;
      const red = await nearestIn(driver, png, ".s-danger", danger);
      assert.ok(near(red, danger, 12), `${name}: danger text ${red}`);

      // The alert card keeps its own palette.
      await driver.switchTo().window(alert);
      png = await shot(driver, `alert-${name}`);
      assert.ok(near(png.pixel(...(await pointOf(driver, ".alertcard", 0.5, 0.97))), "#181b26"), `${name}: alert card`);
      assert.ok(near(png.pixel(...(await pointOf(driver, ".alertcard", 0, 0.5)).map((v, i) => v + (i === 0 ? 3 : 0))), "#4c6ef5"), `${name}: alert card's left border`);
      assert.ok(near(png.pixel(...(await pointOf(driver, ".alertbtn.main", 0.06, 0.5))), "#4c6ef5"), `${name}: main button`);
    }
    await driver.switchTo().window(main);
  });

  it("hides the text of a covered compartment in every palette and surface", async () => {
    const { driver } = app;
    await driver.switchTo().window(main);
    for (const look of LOOKS) {
      const { palette, surface } = look;
      await pushLook(driver, withLook({ ...doc, boardOn: true }, look), look);
      await driver.wait(async () => (await driver.findElements(By.css('.board .panel[data-panel="over"] .pbody'))).length > 0, 10000);
      const region = await driver.executeScript(`
        const o = document.querySelector('.panel[data-panel="over"] .pbody').getBoundingClientRect();
        const u = document.querySelector('.panel[data-panel="under"] .pbody').getBoundingClientRect();
        for (const e of document.querySelectorAll('.panel[data-panel="over"] .pbody > *')) e.style.visibility = 'hidden';
        const d = devicePixelRatio;
        return [Math.max(o.left, u.left) + 4, Math.max(o.top, u.top) + 4, Math.min(o.right, u.right) - 4, Math.min(o.bottom, u.bottom) - 4].map((v) => Math.round(v * d));`);
      const [x0, y0, x1, y1] = region;
      assert.ok(x1 - x0 > 40 && y1 - y0 > 20, `covered region ${region}`);
      const textShown = (on) =>
        driver.executeScript("document.querySelector('.panel[data-panel=\"under\"] .pbody').style.visibility = arguments[0] ? '' : 'hidden';", on);
      const withText = await shot(driver, `covered-text-${palette}-${surface}`);
      await textShown(false);
      const without = await shot(driver, `covered-none-${palette}-${surface}`);
      await textShown(true);
      let most = 1;
      for (let y = y0; y < y1; y += 2) for (let x = x0; x < x1; x += 2) most = Math.max(most, contrast(withText.pixel(x, y), without.pixel(x, y)));
      assert.ok(most < COVERED_CONTRAST_MAX, `${palette} × ${surface}: covered glyphs reach ${most.toFixed(3)}:1 against the surface`);

      // Only the covering part is opaque: under a page background painted magenta, the
      // upper compartment's glass shows it where nothing lies beneath, never over the other one.
      const clear = await pointOf(driver, '.panel[data-panel="over"]', 0.85, 0.93);
      const covered = [Math.round((x0 + x1) / 2), Math.round((y0 + y1) / 2)];
      await driver.executeScript(
        "const s = document.createElement('style'); s.id = 'e2e-magenta'; s.textContent = 'html, body, #root, .app, .main, .bglayer { background: #ff00ff !important; }'; document.head.append(s);",
      );
      await textShown(false);
      const magenta = await shot(driver, `covered-magenta-${palette}-${surface}`);
      await textShown(true);
      await driver.executeScript("document.getElementById('e2e-magenta').remove()");
      const change = (pt) => Math.max(...without.pixel(...pt).map((v, i) => Math.abs(v - magenta.pixel(...pt)[i])));
      assert.ok(change(covered) <= 2, `${palette} × ${surface}: the page shows through the covering part (${change(covered)})`);
      if (surface !== "sobre") assert.ok(change(clear) >= 8, `${palette} × ${surface}: the glass shows the page where nothing lies beneath (${change(clear)})`);
    }
  });
});

describe("computed looks", () => {
  let app;
  const doc = boardDoc(PANELS);
  before(async () => {
    ({ app } = await startOnDocument(doc));
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="over"]'))).length > 0, 20000);
  });
  after(async () => {
    await app?.stop();
  });

  const styles = (driver) =>
    driver.executeScript(`
      const cs = (css) => getComputedStyle(document.querySelector(css));
      const blurred = [...document.querySelectorAll("*")].filter((e) => {
        const s = getComputedStyle(e);
        return (s.backdropFilter || s.webkitBackdropFilter || "none") !== "none" || s.filter.includes("blur");
      });
      return {
        panel: cs('.board .panel[data-panel="under"]').borderTopLeftRadius,
        tile: cs(".board .tile").backdropFilter ?? cs(".board .tile").webkitBackdropFilter,
        blurred: blurred.map((e) => e.className || e.tagName),
      };`);

  it("gives compartments and tiles their look under every surface and tile style", async () => {
    const { driver } = app;
    for (const surface of SURFACES) {
      for (const tileStyle of ["carte", "verre", "minimal"]) {
        const look = { palette: "nuit", surface, tileStyle };
        await pushLook(driver, withLook(doc, look), look);
        await waitFor("the tile style", () => driver.executeScript("return document.documentElement.getAttribute('data-tilestyle') === arguments[0]", tileStyle));
        const s = await styles(driver);
        const what = `${surface} × ${tileStyle}`;
        assert.equal(s.panel, surface === "cristal" ? "18px" : "12px", `${what}: compartment radius`);
        if (tileStyle === "verre") assert.match(s.tile, /blur\(14px\)/, `${what}: verre tiles`);
        if (surface === "sobre" && tileStyle === "carte") assert.deepEqual(s.blurred, [], "the default look blurs nothing");
      }
    }
  });

  it("draws the snap grid while organising, one line a column and a row", async () => {
    const { driver } = app;
    await pushLook(driver, withLook(doc, { palette: "nuit", surface: "sobre" }));
    await driver.executeScript("[...document.querySelectorAll('.bar button')].find((b) => b.textContent.includes('Organiser')).click()");
    await waitFor("organising mode", () => driver.executeScript("return document.querySelector('.board.editing') !== null"));
    const grid = await driver.executeScript(`
      const board = document.querySelector(".board.editing");
      const cs = getComputedStyle(board);
      return { size: cs.backgroundSize, image: cs.backgroundImage, cw: board.style.getPropertyValue("--cw") };`);
    await driver.executeScript("[...document.querySelectorAll('.bar button')].find((b) => b.textContent.includes('Terminer')).click()");
    assert.match(grid.image, /linear-gradient.*linear-gradient/, "two sets of lines");
    assert.match(grid.cw, /^\d+(\.\d+)?px$/);
    // Each set of lines repeats every column by every row.
    const layers = grid.size.split(",").map((l) => l.trim().split(" ").map(parseFloat));
    assert.equal(layers.length, 2, grid.size);
    for (const [w, h] of layers) {
      assert.ok(Math.abs(w - parseFloat(grid.cw)) < 1e-3, `${grid.size} against a column of ${grid.cw}`);
      assert.equal(h, 40, grid.size);
    }
  });
});

describe("the stylesheet's narrow layouts and font", () => {
  let app;
  const doc = boardDoc(PANELS);
  before(async () => {
    ({ app } = await startOnDocument(doc, { control: true }));
  });
  after(async () => {
    await app?.stop();
  });

  const overflowing = (driver, selectors) =>
    driver.executeScript(
      `return arguments[0].flatMap((css) => [...document.querySelectorAll(css)]
         .filter((e) => e.getClientRects().length > 0 && e.scrollWidth > e.clientWidth)
         .map((e) => css + " " + e.scrollWidth + ">" + e.clientWidth));`,
      selectors,
    );

  it("fits the frame's named parts at 960 × 640 on the board, organising and on the simple page", async () => {
    const { driver } = app;
    await driver.manage().window().setRect({ width: 960, height: 640 });
    await waitFor("960 px", async () => (await driver.executeScript("return innerWidth")) === 960, { timeoutMs: 5000 });
    const table = [".bar", ".bar button", ".searchbox", ".searchbox .shint", ".aside", ".aside .nav", ".vseg", ".board .phead"];
    for (const [what, data] of [
      ["board", { ...doc, boardOn: true }],
      ["simple page", { ...doc, boardOn: false }],
    ]) {
      await pushLook(driver, withLook(data, { palette: "nuit", surface: "sobre" }));
      assert.deepEqual(await overflowing(driver, table), [], `${what}: overflowing parts`);
      await shot(driver, `main-960-${what.replace(" ", "-")}`);
    }
    await pushLook(driver, withLook({ ...doc, boardOn: true }, { palette: "nuit", surface: "sobre" }));
    await driver.executeScript("[...document.querySelectorAll('.bar button')].find((b) => b.textContent.includes('Organiser')).click()");
    await waitFor("organising mode", () => driver.executeScript("return document.querySelector('.board.editing') !== null"));
    assert.deepEqual(await overflowing(driver, table), [], "organising: overflowing parts");
    await shot(driver, "main-960-organising");
    await driver.executeScript("[...document.querySelectorAll('.bar button')].find((b) => b.textContent.includes('Terminer')).click()");
    await driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  it("shows the settings navigation as a strip at 720 px", async () => {
    const { driver } = app;
    const main = await driver.getWindowHandle();
    assert.deepEqual(await invokeIn(driver, "open_settings", {}), { ok: true, value: null });
    await toWindow(driver, "view=settings");
    await waitFor("the settings card", () => driver.executeScript("return document.querySelector('.s-nav') !== null && document.querySelector('.s-content') !== null"));
    const layout = () =>
      driver.executeScript(`
        const nav = document.querySelector(".s-nav").getBoundingClientRect();
        const content = document.querySelector(".s-content").getBoundingClientRect();
        return { strip: nav.bottom <= content.top + 1 && nav.width >= content.width - 1, beside: nav.right <= content.left + 1 };`);
    await driver.manage().window().setRect({ width: 1000, height: 700 });
    await waitFor("a wide settings window", async () => (await layout()).beside, { timeoutMs: 5000 });
    await driver.manage().window().setRect({ width: 720, height: 700 });
    await waitFor("720 px", async () => (await driver.executeScript("return innerWidth")) <= 720, { timeoutMs: 5000 });
    assert.deepEqual(await layout(), { strip: true, beside: false });
    await shot(driver, "settings-720");
    await driver.switchTo().window(main);
  });

  it("stacks the template apply-mode chooser at 560 px", async () => {
    const { driver } = app;
    await driver.manage().window().setRect({ width: 560, height: 600 });
    await waitFor("560 px", async () => (await driver.executeScript("return innerWidth")) <= 560, { timeoutMs: 5000 });
    const [x, y] = await driver.executeScript("const b = document.querySelector('.main').getBoundingClientRect(); return [Math.round(b.right - 20), Math.round(b.bottom - 20)];");
    await chooseFromMenu(app, [x, y], "Appliquer un modèle…");
    await waitFor("the mode chooser", () => driver.executeScript("return document.querySelector('.tplmode') !== null"));
    const lefts = await driver.executeScript("return [...document.querySelector('.tplmode').children].map((e) => Math.round(e.getBoundingClientRect().left))");
    assert.ok(lefts.length >= 2 && new Set(lefts).size === 1, `the choices' left edges ${lefts}`);
    await shot(driver, "templates-560");
    await driver.actions().sendKeys("\uE00C").perform();
    await driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  it("draws French text in the embedded font", async () => {
    const seen = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      document.fonts.load('16px "DM Sans Variable"', "Écran œ").then(() => done({
        faces: [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "DM Sans Variable").length,
        check: document.fonts.check('16px "DM Sans Variable"', "Écran œ"),
      }), (e) => done(String(e)));`);
    assert.deepEqual(seen, { faces: 2, check: true });
  });
});

describe("motion under GTK's animation setting", () => {
  let app;
  const doc = boardDoc([notes("a", "Alpha", 0, 0, 8, 6), notes("b", "Beta", 10, 0, 8, 6)]);
  after(async () => {
    await app?.stop();
  });

  /** The page's animations (CSS animations and transitions): [name, duration in ms]. */
  const running = (driver) =>
    driver.executeScript("return document.getAnimations().map((a) => [a.animationName ?? a.transitionProperty, a.effect.getComputedTiming().duration])");
  // The page's own context menu (drawn when no native menu can be) and the settings card, as the stylesheet opens them.
  const openingDurations = (driver) =>
    driver.executeScript(`
      return ["ctxmenu", "settings"].map((cls) => {
        const e = document.createElement("div");
        e.className = cls;
        document.body.append(e);
        const s = getComputedStyle(e);
        const out = [cls, s.animationName, s.animationDuration];
        e.remove();
        return out;
      });`);
  // The animations of a merge, read from elements with the classes the board gives the landing
  // compartment, its new tab and the drop target: [classes, name, duration].
  const mergeDurations = (driver) =>
    driver.executeScript(`
      const board = document.querySelector(".board");
      return ["panel merged", "ptab fresh", "panel mergeable"].map((cls) => {
        const e = document.createElement("div");
        e.className = cls;
        board.append(e);
        const s = getComputedStyle(e);
        const out = [cls, s.animationName, s.animationDuration];
        e.remove();
        return out;
      });`);
  const startOn = async (animationsOn) => {
    mkdirSync(join(app.dirs.config, "gtk-3.0"), { recursive: true });
    writeFileSync(join(app.dirs.config, "gtk-3.0", "settings.ini"), `[Settings]\ngtk-enable-animations=${animationsOn}\n`);
    app = await app.restart();
    await focusMainWindow(app.driver);
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".board .panel"))).length > 0, 20000);
  };

  it("shortens every animation to .01ms when the system asks for reduced motion", async () => {
    ({ app } = await startOnDocument(doc, { control: true }));
    await startOn(false);
    const { driver } = app;
    assert.equal(await driver.executeScript("return matchMedia('(prefers-reduced-motion: reduce)').matches"), true, "the engine reads GTK's setting");
    await pushLook(driver, withLook(doc, { palette: "nuit", surface: "sobre", animations: true }));
    await waitFor("motion on", async () => (await driver.executeScript("return document.documentElement.getAttribute('data-motion')")) === "on");
    assert.deepEqual(await openingDurations(driver), [
      ["ctxmenu", "ctxin", "0.00001s"],
      ["settings", "ctxin", "0.00001s"],
    ]);

    // A merge: the landing compartment, its new tab and the compartment that takes the drop, as the
    // board marks them, run their animations at .01ms.
    assert.deepEqual(await mergeDurations(driver), [
      ["panel merged", "mergeland", "0.00001s"],
      ["ptab fresh", "tabin", "0.00001s"],
      ["panel mergeable", "mergepulse", "0.00001s"],
    ]);
  });

  it("runs the reveal flash but no decorative animation with motion off", async () => {
    await startOn(true);
    const { driver } = app;
    assert.equal(await driver.executeScript("return matchMedia('(prefers-reduced-motion: reduce)').matches"), false);
    await pushLook(driver, withLook(doc, { palette: "nuit", surface: "sobre", animations: false }));
    // The restarted page already had this palette and surface, so the look's wait returns at once:
    // the pushed document has landed once motion reads off.
    await waitFor("motion off", async () => (await driver.executeScript("return document.documentElement.getAttribute('data-motion')")) === "off");
    assert.deepEqual(await openingDurations(driver), [
      ["ctxmenu", "none", "0s"],
      ["settings", "none", "0s"],
    ]);
    assert.deepEqual((await mergeDurations(driver)).map(([cls, name]) => [cls, name]), [
      ["panel merged", "none"],
      ["ptab fresh", "none"],
      ["panel mergeable", "none"],
    ]);
    // A compartment revealed from the sidebar flashes.
    await driver.executeScript("[...document.querySelectorAll('.aside .nav')].find((b) => b.textContent.includes('Alpha')).click()");
    await waitFor("the reveal flash", async () => (await running(driver)).some(([name, ms]) => name === "pflash" && ms === 1400), { timeoutMs: 5000 });
  });
});

describe("a transparent screen over the desktop", () => {
  // What the compositor paints where no window draws: the root window has no
  // background picture (a colour set on it with xsetroot does not reach the
  // compositor's output), so it fills it with this grey.
  const ROOT_COLOUR = "#808080";
  let app;
  let x;
  const doc = transparentDesktopDocument([notes("alpha", "Alpha", 0, 2, 6, 4), ZONE]);
  before(async () => {
    ({ app } = await startOnDocument(doc, { windowManager: true, compositor: true }));
    x = (cmd, ...args) =>
      execFileSync(cmd, args, { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, maxBuffer: 64 << 20 });
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("shows the root colour where the background was, and no sidebar, corner or hot zone", async () => {
    const { driver } = app;
    for (const look of LOOKS) {
      const { palette, surface } = look;
      await pushLook(driver, withLook(doc, look), look);
      assert.equal(await driver.executeScript("return document.documentElement.getAttribute('data-veil')"), "on");
      const shown = await driver.executeScript(
        "return ['.bglayer', '.bgdim', '.aside', '.chrome-btn', '.hotzone'].filter((css) => [...document.querySelectorAll(css)].some((e) => e.getClientRects().length > 0))",
      );
      assert.deepEqual(shown, [], `${palette} × ${surface}: shown on a transparent page`);
      // The look's transitions ended, then the compositor's next pictures until the spot shows the desktop.
      await transitionsDone(driver);
      const grab = () => x("import", "-window", "root", "-depth", "8", "png24:-");
      const emptySpot = (png) => png.pixel(png.width - 200, png.height - 150);
      const picture = await waitFor("the desktop at an empty spot", () => {
        const p = grab();
        return near(emptySpot(decodePng(p)), ROOT_COLOUR) ? p : null;
      }, { timeoutMs: 5000 }).catch(grab);
      writeFileSync(join(OUT, `veil-${palette}-${surface}.png`), picture);
      const png = decodePng(picture);
      const [ex, ey] = [png.width - 200, png.height - 150];
      assert.ok(near(png.pixel(ex, ey), ROOT_COLOUR), `${palette} × ${surface}: the desktop at an empty spot ${png.pixel(ex, ey)}`);
    }
  });

  it("keeps a zone compartment's own transparent look under every surface and tile style", async () => {
    const { driver } = app;
    for (const surface of SURFACES) {
      for (const tileStyle of ["carte", "verre", "minimal"]) {
        const look = { palette: "nuit", surface, tileStyle };
        await pushLook(driver, withLook(doc, look), look);
        await waitFor("the tile style", () => driver.executeScript("return document.documentElement.getAttribute('data-tilestyle') === arguments[0]", tileStyle));
        const zone = await driver.executeScript(`
          const e = document.querySelector('.board .panel[data-panel="zone"]');
          const s = getComputedStyle(e);
          return [s.borderTopLeftRadius, s.backgroundColor, s.boxShadow, s.backdropFilter ?? s.webkitBackdropFilter,
                  getComputedStyle(e, "::before").display, getComputedStyle(e, "::after").display];`);
        assert.deepEqual(zone, ["14px", "rgba(0, 0, 0, 0)", "none", "none", "none", "none"], `${surface} × ${tileStyle}: zone compartment`);
      }
    }
  });
});
