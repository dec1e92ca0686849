// A zone over the real desktop of xfdesktop, in desktop mode on a transparent
// screen under a window manager and a compositor: the compartment menu's
// "Ranger les icônes de cette zone" puts the desktop's icons in the zone's
// cells, where xfdesktop shows them and keeps them when the user then drags
// another icon by hand; dragging the zone by one column takes them along, a
// zone made in the compartment editor is arranged once it has been measured,
// the files themselves are never touched, and icons an interrupted capture
// left hidden are shown at the next start.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  By,
  control,
  focusMainWindow,
  readDataFile,
  restartAfterKillShowsIcons,
  sleep,
  startOnDocument,
  transparentDesktopDocument,
  waitFor,
  xauthorityOf,
} from "./harness.mjs";
import { arrangeFromMenu, cropSignature, fileDates, handDrag, inSession, screenshot, workarea, xfconf, xfdesktopGrid, xfdesktopPlaces, xfdesktopSaved } from "./icon_managers.mjs";

const ZONE = "zone-docs";
const doc = transparentDesktopDocument([
  { id: ZONE, title: "Documents", kind: "zone", x: 8, y: 2, w: 6, h: 12, zrule: { types: [], sort: "name", flow: "cols" } },
]);

describe("zones arranging xfdesktop's icons", () => {
  let app;
  let dataFile;
  let socket;
  let x;
  let grid;
  let dates;
  const zoneOf = () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === ZONE);
  const places = () => xfdesktopPlaces(app, grid);

  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true, iconManager: "xfdesktop" }));
    socket = app.env.OMBRELUNE_CONTROL;
    x = (cmd, ...args) =>
      execFileSync(cmd, args.map(String), { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
    grid = xfdesktopGrid(workarea(app));
    mkdirSync(join(app.dirs.desktop, "Projets"));
    for (const name of ["Rapport.txt", "Budget.xlsx", "Notes.md"]) writeFileSync(join(app.dirs.desktop, name), name);
    await focusMainWindow(app.driver);
    // xfdesktop saves its layout once it has placed new icons.
    await waitFor("xfdesktop's icons in its store", () => {
      try {
        const now = places();
        return ORDER.every((l) => now[l]);
      } catch {
        return false;
      }
    });
    dates = fileDates(app);
  });
  after(async () => {
    await app?.stop();
  });

  const ORDER = ["Projets", "Budget.xlsx", "Notes.md", "Rapport.txt"];
  /**
   * Waits until xfdesktop's store holds `labels` in the zone's cells: each
   * cell inside the zone below its header, in the order of the labels down
   * the columns. Resolves to the places.
   */
  const iconsIn = (what, zpx, labels = ORDER) =>
    waitFor(what, () => {
      const now = places();
      const at = labels.map((l) => now[l]);
      if (at.some((p) => !p || p.x < zpx.x || p.y < zpx.y + zpx.hh || p.x + grid.cell > zpx.x + zpx.w + 1 || p.y + grid.cell > zpx.y + zpx.h + 1))
        return null;
      const inOrder = at.every((p, n) => n === 0 || p.col > at[n - 1].col || (p.col === at[n - 1].col && p.row === at[n - 1].row + 1));
      return inOrder ? now : null;
    }, { timeoutMs: 15000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(places())} zone ${JSON.stringify(zpx)}`);
    });
  const cellBox = (p) => ({ x: p.x, y: p.y, w: Math.floor(grid.cell), h: Math.floor(grid.cell) });

  it("puts the zone's icons in its cells from the compartment menu and saves the members", async () => {
    const zone = await waitFor("the zone measured", () => zoneOf()?.zpx);
    let before;
    let shotBefore;
    await arrangeFromMenu(app, socket, ZONE, () => {
      before = places();
      shotBefore = screenshot(app, join(app.dirs.base, "before.png"));
    });

    const arranged = await iconsIn("the icons in the zone's cells", zone);
    await waitFor("zmem saved", () => JSON.stringify(zoneOf()?.zmem) === JSON.stringify(ORDER));
    // What the screen shows: each icon's old cell and its new one drawn anew.
    await waitFor("the icons drawn at their new cells", () => {
      const shot = screenshot(app, join(app.dirs.base, "after.png"));
      return ORDER.every((l) =>
        [before[l], arranged[l]].every((p) => cropSignature(app, shot, cellBox(p)) !== cropSignature(app, shotBefore, cellBox(p))),
      );
    });
    assert.deepEqual(fileDates(app), dates, "the files themselves are untouched");

    // A hand drag of another icon makes xfdesktop save its whole layout: the
    // arranged icons stay where the zone put them.
    const home = places()[app.dirs.home];
    const free = grid.corner(grid.rows - 1, 0);
    const saved = xfdesktopSaved(app, grid);
    const centre = (p) => ({ x: p.x + Math.floor(grid.cell / 2), y: p.y + Math.floor(grid.cell / 3) });
    await handDrag(app, centre(home), centre(free));
    const after = await waitFor("xfdesktop's save after the hand drag", () => {
      const now = xfdesktopSaved(app, grid) !== saved && places();
      return now && now[app.dirs.home] && now[app.dirs.home].row !== home.row ? now : null;
    }, { timeoutMs: 10000 });
    for (const l of ORDER) assert.deepEqual([after[l].row, after[l].col], [arranged[l].row, arranged[l].col], l);
  });

  it("takes the icons along when the zone is dragged by one column", async () => {
    const before = zoneOf();
    const box = await app.driver.executeScript(`
      const p = document.querySelector('.panel[data-panel="${ZONE}"]');
      const h = p.querySelector('.phead').getBoundingClientRect();
      return { x: Math.round(h.left + 40), y: Math.round(h.top + h.height / 2), col: p.getBoundingClientRect().width / ${before.w} };`);
    const dx = Math.round(box.col);
    x("xdotool", "mousemove", box.x, box.y, "mousedown", "1");
    // A drag at a hand's pace: the steps' spacing and the pause before the release are the gesture.
    for (let step = 1; step <= 5; step++) {
      await sleep(60);
      x("xdotool", "mousemove", box.x + Math.round((dx * step) / 5), box.y);
    }
    await sleep(100);
    x("xdotool", "mouseup", "1");
    const moved = await waitFor("the zone one column to the right, measured again", () => {
      const z = zoneOf();
      return z && z.x === before.x + 1 && z.zpx && z.zpx.x !== before.zpx.x ? z : null;
    });
    await iconsIn("the icons following the zone", moved.zpx);
  });

  it("arranges a zone made in the compartment editor once it is measured, taking its icons from the other zone", async () => {
    const panelsNow = () => readDataFile(dataFile)?.layouts?.[0]?.panels ?? [];
    // The tray's entry opens the compartment editor in the main window.
    await control(socket, "tray.choose", { item: "newpanel" });
    const card = await app.driver.wait(async () => (await app.driver.findElements(By.css(".dialog .zonecard")))[0] ?? null, 10000, "the zone card");
    await card.click();
    const inDialog = (xpath, what) =>
      app.driver.wait(async () => (await app.driver.findElements(By.xpath(`//div[contains(concat(' ', @class, ' '), ' dialog ')]${xpath}`)))[0] ?? null, 10000, what);
    // Documents only: a zone with types goes before the catch-all one, which held every icon.
    await (await inDialog("//div[@class='zchips']/button[normalize-space(.)='Documents']", "the chip Documents")).click();
    await (await inDialog("//button[normalize-space(.)='Ajouter']", "the button Ajouter")).click();
    const made = await waitFor("the new zone measured", () => panelsNow().find((p) => p.kind === "zone" && p.id !== ZONE && p.zpx), { timeoutMs: 15000 });
    assert.equal(made.title, "Zone du bureau");
    assert.deepEqual(made.zrule?.types, ["doc"]);
    const docs = ["Notes.md", "Rapport.txt"];
    await iconsIn("the documents in the new zone's cells", made.zpx, docs);
    await waitFor("both zones' members saved", () => {
      const list = panelsNow();
      const mem = (id) => JSON.stringify(list.find((p) => p.id === id)?.zmem);
      return mem(made.id) === JSON.stringify(docs) && mem(ZONE) === JSON.stringify(["Projets", "Budget.xlsx"]);
    });
  });

  it("shows icons left hidden by an interrupted capture at the next start and drops the flag", async () => {
    // Hidden as the capture hides them: xfdesktop draws no icons at style 0.
    inSession(app, "xfconf-query", "-c", "xfce4-desktop", "-p", "/desktop-icons/style", "-n", "-t", "int", "-s", "0");
    const flag = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "icons-toggle.flag");
    writeFileSync(flag, "1");
    await restartAfterKillShowsIcons(app, socket, flag, () => xfconf(app, "/desktop-icons/style") === "2");
    assert.deepEqual(fileDates(app), dates, "the files themselves are untouched");
  });
});
