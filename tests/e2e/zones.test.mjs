// A zone over the real desktop, in desktop mode on a transparent screen under
// a window manager and a compositor: the compartment menu's "Ranger les icônes
// de cette zone" puts the desktop's icons in the zone's cells, dragging the
// zone by one column takes them along, a zone made in the compartment editor
// is arranged once it has been measured, and icons an interrupted capture left
// hidden are shown at the next start.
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

const ZONE = "zone-docs";
const doc = transparentDesktopDocument([
  { id: ZONE, title: "Documents", kind: "zone", x: 8, y: 2, w: 6, h: 8, zrule: { types: [], sort: "name", flow: "cols" } },
]);

// The cells the zone's icons take: the icon grid's phase is (21, 2) on this
// desktop (75 × 100 cells from the primary monitor's corner), folders first,
// then the labels in French order, column by column.
function expectedPlaces(zpx, labels) {
  const snap = (v, o, c) => o + Math.ceil((v - o) / c) * c;
  const x0 = snap(zpx.x + 8, 21, 75);
  const y0 = snap(zpx.y + zpx.hh, 2, 100);
  const rows = Math.max(1, Math.floor((zpx.y + zpx.h - 6 - y0) / 100));
  return Object.fromEntries(labels.map((l, n) => [l, [x0 + Math.floor(n / rows) * 75, y0 + (n % rows) * 100]]));
}

describe("zones arranging the desktop's icons", () => {
  let app;
  let dataFile;
  let socket;
  let x;
  const zoneOf = () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === ZONE);
  const places = async () =>
    Object.fromEntries((await control(socket, "desktop.read")).items.map((i) => [i.label, [i.x, i.y]]));

  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    x = (cmd, ...args) =>
      execFileSync(cmd, args.map(String), { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
    mkdirSync(join(app.dirs.desktop, "Projets"));
    for (const name of ["Rapport.txt", "Budget.xlsx", "Notes.md"]) writeFileSync(join(app.dirs.desktop, name), name);
    await focusMainWindow(app.driver);
    // The Explorer model lists new files when its list view is read: read it as the zones do.
    await waitFor("the desktop's icons", async () => {
      await app.invoke("desktop_icons", {});
      return Object.keys(await places()).length === 5;
    });
  });
  after(async () => {
    await app?.stop();
  });

  const ORDER = ["Projets", "Budget", "Notes", "Rapport"];
  /** Waits until `labels` stand at the places of `want`. */
  const iconsAt = (what, want, labels = ORDER) =>
    waitFor(what, async () => {
      const now = await places();
      return labels.every((l) => now[l][0] === want[l][0] && now[l][1] === want[l][1]);
    }, { timeoutMs: 10000 }).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await places())} want ${JSON.stringify(want)}`);
    });

  it("puts the zone's icons in its cells from the compartment menu and saves the members", async () => {
    const zone = await waitFor("the zone measured", () => zoneOf()?.zpx);
    const head = await waitFor("the zone's header", () =>
      app.driver.executeScript(`
        if (document.documentElement.getAttribute("data-veil") !== "on") return null;
        const h = document.querySelector('.panel[data-panel="${ZONE}"] .phead');
        if (!h) return null;
        const r = h.getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`),
    );
    // The window covers the screen from (0, 0): the header's place on the page is its place on
    // the screen, and the press reaches the page once the input region holds it.
    await waitFor("the header in the input region", () => control(socket, "windows.hit", { label: "main", x: head[0], y: head[1] }), { timeoutMs: 10000 });
    x("xdotool", "mousemove", head[0], head[1], "click", "3");
    const menu = await waitFor("the native menu", () => control(socket, "menu.current"));
    const flat = (items) => items.flatMap((i) => [i, ...flat(i.items ?? [])]);
    const entry = flat(menu.items).find((i) => i.text === "Ranger les icônes de cette zone");
    assert.ok(entry, JSON.stringify(menu.items.map((i) => i.text)));
    await control(socket, "menu.choose", { id: entry.id });

    const want = expectedPlaces(zone, ORDER);
    await iconsAt("the icons in the zone's cells", want);
    assert.deepEqual((await places()).Corbeille, [21, 2], "the recycle bin has no file and stays");
    await waitFor("zmem saved", () => JSON.stringify(zoneOf()?.zmem) === JSON.stringify(ORDER));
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
    const want = expectedPlaces(moved.zpx, ORDER);
    await iconsAt("the icons following the zone", want);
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
    const docs = ["Notes", "Rapport"];
    await iconsAt("the documents in the new zone's cells", expectedPlaces(made.zpx, docs), docs);
    await waitFor("both zones' members saved", () => {
      const list = panelsNow();
      const mem = (id) => JSON.stringify(list.find((p) => p.id === id)?.zmem);
      return mem(made.id) === JSON.stringify(docs) && mem(ZONE) === JSON.stringify(["Projets", "Budget"]);
    });
  });

  it("shows icons left hidden by an interrupted capture at the next start and drops the flag", async () => {
    const hidden = await control(socket, "desktop.toggle");
    assert.equal(hidden.visible, false);
    const flag = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "icons-toggle.flag");
    writeFileSync(flag, "1");
    await restartAfterKillShowsIcons(app, socket, flag);
    assert.equal((await control(socket, "desktop.read")).toggles, 1, "one toggle, sent by the program");
  });
});
