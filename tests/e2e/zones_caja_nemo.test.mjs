// Zones over the real desktop of caja (MATE's desktop-icon manager, run here
// outside a MATE session as `caja -n --force-desktop`) and of nemo-desktop
// (Cinnamon's, outside Cinnamon), in desktop mode on a transparent screen
// under a window manager and a compositor; one program start per manager.
// The compartment menu's "Ranger les icônes de cette zone" puts the
// documents in the zone's cells, where the manager shows them after it read
// them again, and keeps them when the user then drags another icon by hand;
// the files themselves are never touched; a rolled zone's photograph hides
// the icons for the shot and shows them again after it; with the manager's
// automatic layout on, "Ranger" is refused with the zones' sentence and
// nothing moves; icons left hidden by a program that died during the shot are
// shown at its next start.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { control, focusMainWindow, readDataFile, restartAfterKillShowsIcons, startOnDocument, transparentDesktopDocument, waitFor } from "./harness.mjs";
import {
  GIO_MANAGERS,
  PICTURE,
  arrangeFromMenu,
  cajaDesktopShown,
  cropSignature,
  fileDates,
  handDrag,
  metadataPlaces,
  nemoDesktopShown,
  screenshot,
  turnAutoLayoutOn,
} from "./icon_managers.mjs";

const ZONE = "zone-docs";
const ROLLED = "zone-rolled";
const doc = transparentDesktopDocument([
  { id: ZONE, title: "Documents", kind: "zone", x: 10, y: 2, w: 8, h: 12, zrule: { types: ["doc"], sort: "name", flow: "cols" } },
  { id: ROLLED, title: "Rangée", kind: "zone", x: 20, y: 2, w: 6, h: 6, collapsed: true, zrule: { types: ["image"], sort: "name", flow: "cols" } },
]);
const DOCS = ["Compte rendu.txt", "Notes.md", "Rapport.txt"];
const OTHERS = ["Budget.xlsx", "Projets"];
const REFUSED = "« Réorganisation automatique des icônes » est activée";

const MANAGERS = [
  { name: "caja", shown: cajaDesktopShown },
  { name: "nemo", shown: nemoDesktopShown },
];

for (const { name, shown } of MANAGERS) {
  const m = GIO_MANAGERS[name];
  describe(`zones arranging ${name}'s icons`, () => {
    let app;
    let dataFile;
    let socket;
    let dates;
    let arranged;
    const places = () => metadataPlaces(app, m);
    const zoneOf = (id) => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === id);
    const pictureBox = (p) => ({ x: p.px, y: p.py, w: PICTURE, h: PICTURE });

    before(async () => {
      ({ app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true, iconManager: name }));
      socket = app.env.OMBRELUNE_CONTROL;
      mkdirSync(join(app.dirs.desktop, "Projets"));
      for (const n of [...DOCS, "Budget.xlsx"]) writeFileSync(join(app.dirs.desktop, n), n);
      await focusMainWindow(app.driver);
      // The manager gives new icons a place of its own and keeps it in their metadata.
      await waitFor(`${name}'s places of the new icons`, () => {
        const now = places();
        return [...DOCS, ...OTHERS].every((n) => now[n]);
      }, { timeoutMs: 15000 });
      dates = fileDates(app);
    });
    after(async () => {
      await app?.stop();
    });

    it("puts the documents in the zone's cells, where the manager shows them, and keeps them through a hand drag", async () => {
      const zone = await waitFor("the zone measured", () => zoneOf(ZONE)?.zpx);
      const inZone = (p) =>
        p && p.x >= zone.x && p.y >= zone.y + zone.hh && p.x + m.cellW <= zone.x + zone.w + 1 && p.y + m.cellH <= zone.y + zone.h + 1;
      let before;
      let shotBefore;
      await arrangeFromMenu(app, socket, ZONE, () => {
        before = places();
        shotBefore = screenshot(app, join(app.dirs.base, "before.png"));
        assert.ok(!DOCS.every((n) => inZone(before[n])), `the documents start outside the zone: ${JSON.stringify(before)}`);
      });

      // The manager's own store, once it has drawn its desktop again: each
      // document's cell inside the zone below its header, in name order down
      // the columns.
      arranged = await waitFor("the documents in the zone's cells", () => {
        if (!shown(app)) return null;
        const now = places();
        const at = DOCS.map((n) => now[n]);
        if (!at.every(inZone)) return null;
        const ordered = at.every((p, n) => n === 0 || p.x > at[n - 1].x || (p.x === at[n - 1].x && p.y > at[n - 1].y));
        return ordered ? now : null;
      }, { timeoutMs: 20000 }).catch((e) => {
        throw new Error(`${e.message}: ${JSON.stringify(places())} zone ${JSON.stringify(zone)}`);
      });
      await waitFor("zmem saved", () => JSON.stringify(zoneOf(ZONE)?.zmem) === JSON.stringify(DOCS));
      for (const n of OTHERS) assert.deepEqual(arranged[n], before[n], `${n} stays where it was`);

      // What the screen shows: each document's picture drawn anew at its old place and at its new one.
      await waitFor("the documents drawn at their new places", () => {
        const shot = screenshot(app, join(app.dirs.base, "after.png"));
        return DOCS.every((n) =>
          [before[n], arranged[n]].every((p) => cropSignature(app, shot, pictureBox(p)) !== cropSignature(app, shotBefore, pictureBox(p))),
        );
      });
      assert.deepEqual(fileDates(app), dates, "the files themselves are untouched");

      // A hand drag of another icon: the manager keeps where it was dropped,
      // and the arranged documents stay where the zone put them.
      const budget = arranged["Budget.xlsx"];
      const from = { x: budget.px + 24, y: budget.py + 24 };
      await handDrag(app, from, { x: from.x, y: from.y + 3 * m.cellH });
      const after = await waitFor("the dragged icon's new place", () => {
        const now = places();
        return now["Budget.xlsx"].py !== budget.py ? now : null;
      }, { timeoutMs: 10000 });
      for (const n of DOCS) assert.deepEqual(after[n], arranged[n], n);
      assert.deepEqual(fileDates(app), dates, "the files themselves are untouched");
    });

    it("hides the icons for the rolled zone's photograph and shows them again", async () => {
      const flag = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "icons-toggle.flag");
      const box = pictureBox(arranged[DOCS[0]]);
      const withIcons = cropSignature(app, screenshot(app, join(app.dirs.base, "shown.png")), box);
      await control(socket, "capture.seed", { hold_ms: 4000 });
      await app.driver.executeScript("window.shell.invoke('desktop_wallpaper', { force: true }).catch(() => {}); return 1;");
      const hidden = await waitFor("the icons hidden for the photograph", () => {
        if (!existsSync(flag) || shown(app)) return null;
        const sig = cropSignature(app, screenshot(app, join(app.dirs.base, "hidden.png")), box);
        return sig !== withIcons ? sig : null;
      }, { timeoutMs: 10000 });
      await waitFor("the icons shown again after it", () => {
        if (existsSync(flag) || !shown(app)) return false;
        return cropSignature(app, screenshot(app, join(app.dirs.base, "again.png")), box) !== hidden;
      }, { timeoutMs: 25000 });
      assert.deepEqual(places()[DOCS[0]], arranged[DOCS[0]]);
    });

    it("refuses to arrange with the manager's automatic layout on, and moves nothing", async () => {
      const keyFile = join(app.dirs.config, ...m.keyFile);
      const kept = readFileSync(keyFile, "utf8");
      turnAutoLayoutOn(app, m);
      const before = places();
      await arrangeFromMenu(app, socket, ZONE);
      const box = await waitFor("the zones' refusal", async () =>
        (await control(socket, "dialogs.list")).find((d) => d.kind === "message" && d.text.startsWith(REFUSED)),
      );
      assert.deepEqual(places(), before);
      assert.deepEqual(fileDates(app), dates, "the files themselves are untouched");
      await control(socket, "dialogs.answer", { id: box.id });
      writeFileSync(keyFile, kept);
    });

    it("shows the icons at the next start when the program died during a photograph", async () => {
      const flag = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "icons-toggle.flag");
      await control(socket, "capture.seed", { hold_ms: 60000 });
      await app.driver.executeScript("window.shell.invoke('desktop_wallpaper', { force: true }).catch(() => {}); return 1;");
      await waitFor("the icons hidden for the photograph", () => existsSync(flag) && !shown(app), { timeoutMs: 10000 });
      await restartAfterKillShowsIcons(app, socket, flag, () => shown(app));
      assert.deepEqual(places()[DOCS[0]], arranged[DOCS[0]]);
    });
  });
}
