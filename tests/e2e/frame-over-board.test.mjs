// The frame and the board as a new user meets them, with the real pointer
// (xdotool on the X display) in the main window at its default size: the
// top bar's menus, the dialogs, the tour and the settings entry stand above any
// number of compartments; merged tabs stay reachable; a compartment over
// another hides what lies beneath in every surface; nothing the frame names
// is cut at 960 × 640 or at 560 × 400; emoji draw in colour.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { By, centreOf, hitInside, decodePng, focusMainWindow, readDataFile, realPointer, screenshot, startApp, startOnDocument, waitFor } from "./harness.mjs";

const notes = (id, title, x, y, w, h, extra = {}) => ({ id, title, kind: "notes", x, y, w, h, ...extra });
const tile = (id, name, group, extra = {}) => ({ id, name, target: `/bin/${id}`, group, fav: false, kind: "file", ...extra });
const boardDoc = (panels, extra = {}) => ({
  v: 1,
  iconVer: 2,
  groups: ["Mes documents", "Outils"],
  tiles: [],
  workspaces: [],
  boardOn: true,
  welcomed: true,
  activeLayout: "L",
  layouts: [{ id: "L", name: "Principale", panels }],
  ...extra,
});

describe("menus and dialogs above every compartment rank", () => {
  // Every compartment lies under the "Nouveau" menu, the dialogs and the overlay.
  for (const count of [1000, 5000]) {
    it(`stand above ${count} compartments and take the real pointer`, async () => {
      // The engine paints every compartment under a menu that opens over them, in software under
      // Xvfb: at 5000 stacked compartments one such frame takes seconds. Stacking is what is checked
      // here, so each step waits in proportion; the board's speed has its own benchmark.
      const patience = count * 12;
      const panels = Array.from({ length: count }, (_, i) => notes(`p${i}`, `Boîte ${i}`, 6, 0, 18, 14));
      const { app } = await startOnDocument(boardDoc(panels));
      try {
        const { driver } = app;
        await driver.wait(async () => (await driver.findElements(By.css(`.board .panel[data-panel="p${count - 1}"]`))).length > 0, 10 * patience);
        const pointer = await realPointer(app);

        // "Nouveau": its entries are what the pointer reaches, they highlight, and one opens its editor.
        await pointer.click(...(await centreOf(driver, ".bar .lwrap > button.accent")));
        await driver.wait(async () => (await driver.findElements(By.css(".lmenu .lrow"))).length === 3, patience, "the Nouveau menu");
        const rows = await driver.executeScript(
          "return [...document.querySelectorAll('.lmenu .lrow')].map((e) => { const b = e.getBoundingClientRect(); return [e.textContent, b.left + b.width / 2, b.top + b.height / 2]; })",
        );
        for (const [text, x, y] of rows) assert.ok(await hitInside(driver, [x, y], ".lmenu"), `"${text}" is under the pointer, not a compartment`);
        const [, lx, ly] = rows[0];
        pointer.move(lx, ly);
        await waitFor("the entry under the pointer to highlight", () =>
          driver.executeScript("return getComputedStyle(document.querySelector('.lmenu .lrow')).backgroundColor !== 'rgba(0, 0, 0, 0)'"),
          { timeoutMs: patience },
        );
        const [, cx, cy] = rows.find(([text]) => text.trim() === "Compartiment…");
        await pointer.click(cx, cy);
        await driver.wait(async () => (await driver.findElements(By.css(".lmenu"))).length === 0, patience, "the menu to close first");
        const dialog = await waitFor("the compartment editor", () => centreOf(driver, ".overlay .dialog"), { timeoutMs: patience });
        assert.ok(await hitInside(driver, dialog, ".overlay .dialog"), "the editor is above the compartments");
        assert.ok(await hitInside(driver, [60, 300], ".overlay"), "its overlay covers the board");
        await pointer.click(...(await centreOf(driver, ".overlay .dialog header button[aria-label='Fermer']")));
        await driver.wait(async () => (await driver.findElements(By.css(".overlay"))).length === 0, patience, "the editor to close");

        // The guided tour's layer, at its rank on the frame's scale, lies above them too.
        await driver.executeScript(
          "const t = document.createElement('div'); t.className = 'tour e2e-tour'; t.style.cssText = 'position: fixed; inset: 0; z-index: var(--z-tour)'; document.querySelector('.app').append(t);",
        );
        assert.ok(await hitInside(driver, [500, 300], ".e2e-tour"), "the tour's layer is above the compartments");
        await driver.executeScript("document.querySelector('.e2e-tour').remove()");

        // "Personnaliser", below the sidebar's entry for each compartment (the user scrolls down to
        // it), is reached over the board and opens the settings window.
        const customise = await driver.executeScript(
          "const e = [...document.querySelectorAll('.aside .nav')].find((b) => b.textContent.trim() === 'Personnaliser'); e.scrollIntoView({ block: 'nearest' }); const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
        );
        assert.ok(await hitInside(driver, customise, ".aside .nav"), "the entry is above the compartments");
        const main = await driver.getWindowHandle();
        await pointer.click(...customise);
        await waitFor("the settings window", async () => {
          for (const handle of await driver.getAllWindowHandles()) {
            await driver.switchTo().window(handle);
            if ((await driver.getCurrentUrl()).includes("view=settings")) return true;
          }
          return false;
        }, { timeoutMs: 2 * patience });
        await driver.switchTo().window(main);
      } finally {
        await app.stop();
      }
    });
  }
});

describe("the board at the default window size", () => {
  const seeded = boardDoc(
    [
      // Merged tabs, as a drop of "Notes rapides" on the header of "Mes documents" leaves them.
      { id: "docs", title: "Mes documents", kind: "tiles", source: "Mes documents", own: true, x: 0, y: 0, w: 6, h: 6, tab: "T" },
      notes("quick", "Notes rapides", 0, 0, 6, 6, { tab: "T", tabOn: true }),
      // The same at the narrowest width the grid allows.
      notes("narrowA", "Carnet de voyage", 20, 7, 3, 4, { tab: "N", tabOn: true }),
      notes("narrowB", "Liste de courses", 20, 7, 3, 4, { tab: "N" }),
      { id: "tools", title: "Outils", kind: "tiles", source: "Outils", own: true, x: 8, y: 0, w: 8, h: 7 },
      // One compartment over another: the text of the one beneath lies under the empty top of the one above.
      notes("under", "Dessous", 0, 7, 8, 6),
      notes("over", "Dessus", 2, 9, 8, 9),
    ],
    {
      tiles: [tile("jeux", "Jeux", "Outils", { emoji: "JEUX" }), tile("b", "Beta", "Outils"), tile("c", "Gamma", "Outils"), tile("d", "Delta", "Outils")],
    },
  );
  let app;
  let dataFile;
  let pointer;

  before(async () => {
    ({ app, dataFile } = await startOnDocument(seeded));
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="over"] .pbody textarea, .board .panel[data-panel="under"] .pbody textarea'))).length === 2, 20000);
    pointer = await realPointer(app);
  });
  after(async () => {
    await app?.stop();
  });

  const shownTab = (tab) => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.tab === tab && p.tabOn === true)?.id;

  /** The tabs of a group as drawn: [id, selected, visible part of its width, its label's own width], and the strip's box. */
  const tabStrip = (anyMember) =>
    app.driver.executeScript(
      `const strip = document.querySelector('.panel [data-tabof="' + arguments[0] + '"]').closest('.ptabs');
       const s = strip.getBoundingClientRect();
       return [...strip.querySelectorAll('.ptab')].map((t) => {
         const b = t.getBoundingClientRect();
         return [t.getAttribute('data-tabof'), t.getAttribute('aria-selected') === 'true', Math.min(b.right, s.right) - Math.max(b.left, s.left), b.width];
       });`,
      anyMember,
    );

  it("shows the window at 960 × 640", async () => {
    assert.deepEqual(await app.driver.executeScript("return [innerWidth, innerHeight]"), [960, 640]);
  });

  it("keeps merged tabs visible and clickable, at the default width and at the narrowest", async () => {
    for (const [group, members] of [["T", ["docs", "quick"]], ["N", ["narrowA", "narrowB"]]]) {
      for (const id of [...members].reverse()) {
        const tabs = await tabStrip(id);
        for (const [tabId, , visible, width] of tabs) assert.ok(visible >= 20 && visible >= width - 0.5, `tab ${tabId} wholly in its strip: ${visible} of ${width}`);
        const target = tabs.find(([tabId, selected]) => tabId !== shownTab(group) && !selected);
        await pointer.click(...(await centreOf(app.driver, `.panel [data-tabof="${target[0]}"]`)));
        await waitFor(`the tab ${target[0]} shown and saved`, () => shownTab(group) === target[0], { timeoutMs: 10000 });
        const after = await tabStrip(target[0]);
        assert.ok(after.find(([tabId]) => tabId === target[0])[1], "the clicked tab is the selected one");
      }
    }
  });

  it("fills a tiles compartment's width with tiles and keeps a custom icon in its square", async () => {
    const seen = await app.driver.executeScript(`
      const grid = document.querySelector('.panel[data-panel="tools"] .grid');
      const body = grid.closest('.pbody').getBoundingClientRect();
      const tiles = [...grid.querySelectorAll('.tile[data-tile]')].map((t) => t.getBoundingClientRect());
      const icon = document.querySelector('.tile[data-tile="jeux"] .ico.custom');
      return {
        columns: getComputedStyle(grid).gridTemplateColumns.split(' ').length,
        room: Math.floor((grid.clientWidth - 12 + 10) / (parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--tile-size')) + 10)),
        allInSight: tiles.length === 4 && tiles.every((t) => t.bottom <= body.bottom + 0.5),
        icon: [icon.scrollWidth, icon.clientWidth, icon.scrollHeight, icon.clientHeight],
      };`);
    assert.ok(seen.columns >= 2 && seen.columns >= seen.room, `columns ${seen.columns}, room for ${seen.room}`);
    assert.ok(seen.allInSight, "the four tiles show without scrolling");
    assert.ok(seen.icon[0] <= seen.icon[1] && seen.icon[2] <= seen.icon[3], `"JEUX" fits its square: ${seen.icon}`);
  });

  it("draws emoji in colour with the page's font stack", async () => {
    const coloured = await app.driver.executeScript(`
      const c = document.createElement('canvas');
      c.width = 64; c.height = 64;
      const ctx = c.getContext('2d');
      ctx.font = '48px ' + getComputedStyle(document.body).fontFamily;
      ctx.textBaseline = 'top';
      ctx.fillStyle = '#808080';
      ctx.fillText('\\u{1F3D6}', 4, 4);
      const d = ctx.getImageData(0, 0, 64, 64).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 0 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 60) n++;
      return n;`);
    assert.ok(coloured > 100, `coloured pixels of an emoji: ${coloured}`);
  });

  /** Whether the search field's placeholder, and the key cap when `keyCap`, show whole. */
  const searchWhole = () =>
    app.driver.executeScript(`
      const input = document.querySelector('.searchbox input');
      const cs = getComputedStyle(input);
      const ctx = document.createElement('canvas').getContext('2d');
      ctx.font = cs.fontSize + ' ' + cs.fontFamily;
      const text = ctx.measureText(input.placeholder).width;
      const box = input.getBoundingClientRect();
      const room = box.width - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      const cap = document.querySelector('.searchbox .shint');
      const capBox = cap && getComputedStyle(cap).display !== 'none' ? cap.getBoundingClientRect() : null;
      return {
        detail: [Math.ceil(text), Math.floor(room), innerWidth],
        placeholder: text <= room,
        cap: capBox !== null && capBox.left >= box.left + parseFloat(cs.paddingLeft) + text && capBox.right <= box.right,
        bar: [...document.querySelectorAll('.bar > *')].every((e) => { const b = e.getBoundingClientRect(); const bar = e.closest('.bar').getBoundingClientRect(); return b.right <= bar.right + 0.5 && b.bottom <= bar.bottom + 0.5; }),
      };`);

  it("keeps the search field's placeholder and key cap whole at 960 px, on the board, organising and on the simple page", async () => {
    const whole = async (what) => {
      const { detail, ...seen } = await searchWhole();
      assert.deepEqual(seen, { placeholder: true, cap: true, bar: true }, `${what}: placeholder and room ${detail}`);
    };
    await whole("board");
    const organise = await app.driver.executeScript(
      "const b = [...document.querySelectorAll('.bar button')].find((e) => e.textContent.trim() === 'Organiser').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
    );
    await pointer.click(...organise);
    await app.driver.wait(() => app.driver.executeScript("return [...document.querySelectorAll('.bar button')].some((e) => e.textContent.trim() === 'Terminer')"), 5000);
    await whole("organising");
    await pointer.click(...organise);
    const simple = await app.driver.executeScript(
      "const b = [...document.querySelectorAll('.vseg button')].find((e) => e.textContent.trim() === 'Simple').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
    );
    await pointer.click(...simple);
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".board"))).length === 0, 5000, "the simple page");
    await whole("simple page");
    // At the smallest window the placeholder keeps the room; the key cap may go.
    try {
      await app.driver.manage().window().setRect({ width: 560, height: 400 });
      await waitFor("the window at 560 × 400", async () => (await app.driver.executeScript("return innerWidth")) <= 560, { timeoutMs: 5000 });
      const small = await searchWhole();
      assert.equal(small.placeholder, true, `placeholder at 560 px: ${small.detail}`);
      assert.equal(small.bar, true, "the bar's controls inside it at 560 px");
    } finally {
      await app.driver.manage().window().setRect({ width: 960, height: 640 });
      await waitFor("the window at 960 × 640", async () => (await app.driver.executeScript("return innerWidth")) === 960, { timeoutMs: 5000 });
      await pointer.click(...(await app.driver.executeScript(
        "const b = [...document.querySelectorAll('.vseg button')].find((e) => e.textContent.trim() === 'Compartiments').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
      )));
      await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="over"]'))).length > 0, 5000, "the board again");
    }
  });

  it("keeps the picker's kind icons at one size", async () => {
    await pointer.click(...(await centreOf(app.driver, ".bar .lwrap > button.accent")));
    const [, x, y] = await waitFor("the Nouveau menu", () =>
      app.driver.executeScript(
        "const e = [...document.querySelectorAll('.lmenu .lrow')].find((r) => r.textContent.trim() === 'Compartiment…'); if (!e) return null; const b = e.getBoundingClientRect(); return [0, b.left + b.width / 2, b.top + b.height / 2];",
      ),
    );
    await pointer.click(x, y);
    const sizes = await waitFor("the kinds", () =>
      app.driver.executeScript(
        "const s = [...document.querySelectorAll('.dialog .choices.compact .choice > svg')].map((e) => Math.round(e.getBoundingClientRect().width)); return s.length > 5 ? s : null;",
      ),
    );
    assert.deepEqual(new Set(sizes), new Set([16]), `the kinds' icon widths ${sizes}`);
    await pointer.click(...(await centreOf(app.driver, ".overlay .dialog header button[aria-label='Fermer']")));
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".overlay"))).length === 0, 5000, "the editor to close");
  });

  it("hides the text of a covered compartment, in every surface", async () => {
    // The part of the content beneath that lies under the compartment above.
    const region = await app.driver.executeScript(`
      const under = document.querySelector('.panel[data-panel="under"] .pbody');
      const range = document.createRange();
      range.selectNodeContents(under);
      const text = range.getBoundingClientRect();
      const over = document.querySelector('.panel[data-panel="over"]');
      const body = over.querySelector('.pbody').getBoundingClientRect();
      const r = { left: Math.max(text.left, body.left) + 2, right: Math.min(text.right, body.right) - 2, top: Math.max(text.top, body.top) + 2, bottom: Math.min(text.bottom, body.bottom) - 2 };
      const d = devicePixelRatio;
      return [r.left * d, r.top * d, r.right * d, r.bottom * d].map(Math.round);`);
    const [x0, y0, x1, y1] = region;
    assert.ok(x1 - x0 > 40 && y1 - y0 > 10, `covered text region ${region}`);

    // The same pixels with and without the text beneath must be the same.
    // The compartment above keeps its surface but not its own content, so only
    // what lies beneath could change these pixels.
    const hideOwnContent = () =>
      app.driver.executeScript("for (const e of document.querySelectorAll('.panel[data-panel=\"over\"] .pbody > *')) e.style.visibility = 'hidden';");
    const sample = async () => {
      await hideOwnContent();
      const png = decodePng(Buffer.from(await screenshot(app.driver), "base64"));
      const out = [];
      for (let y = y0; y < y1; y += 2) for (let x = x0; x < x1; x += 2) out.push(png.pixel(x, y));
      return out;
    };
    const textShown = (on) =>
      app.driver.executeScript("document.querySelector('.panel[data-panel=\"under\"] .pbody').style.visibility = arguments[0] ? '' : 'hidden';", on);
    const worst = async () => {
      const withText = await sample();
      await textShown(false);
      const without = await sample();
      await textShown(true);
      let most = 0;
      withText.forEach((p, i) => p.forEach((v, c) => (most = Math.max(most, Math.abs(v - without[i][c])))));
      return most;
    };
    for (const look of [{}, { surface: "verre", palette: "clair" }, { surface: "cristal", palette: "sable" }]) {
      if (Object.keys(look).length > 0) {
        const dirs = app.dirs;
        await app.stop({ keepDirs: true });
        writeFileSync(dataFile, JSON.stringify({ ...seeded, settings: look }));
        app = await startApp({ reuseDirs: dirs });
        await focusMainWindow(app.driver);
        // Both notes drawn: a compartment's body arrives after its frame.
        await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="over"] .pbody textarea, .board .panel[data-panel="under"] .pbody textarea'))).length === 2, 20000);
        await app.driver.wait(() => app.driver.executeScript("return document.documentElement.getAttribute('data-surface') === arguments[0]", look.surface), 10000);
      }
      const most = await worst();
      assert.ok(most <= 3, `${JSON.stringify(look)}: the covered text changes the pixels above it by ${most}`);
    }
  });
});
