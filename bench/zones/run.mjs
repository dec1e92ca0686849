// Zone arrangement benchmark: opens the real executable (under WebDriver, in a
// virtual X server with a window manager and a compositor) in desktop mode on
// a transparent screen whose layout holds 8 zones (one catch-all), over a
// desktop folder of 500 entries shown by the modelled desktop of the Windows
// layer's Linux backend (its list view, seeded on the control channel; the
// real managers' icons are bench/zones/managers.mjs's), and measures in the
// real engine:
//  - `desktop_icons` alone, called from the page;
//  - an arrangement of the catch-all zone chosen in its native compartment
//    menu (through the control channel): every icon is read, indexed and
//    given to a zone as the whole desktop's arrangement does, and the moves of
//    the catch-all's icons are sent. Its time goes from the choice (the page's
//    clock read just before it) to the storing of its undo snapshot, right
//    after the moves are answered; its page share is that time less the same
//    host calls (screens, icons, desktop folder, listing, the same moves) timed
//    one after the other from a script of the page, and less the native menu's
//    answer (a bare menu chosen the same way).
// Before each round the icons go back to their first places.
// Goals: the arrangement within 3 × the read + 50 ms, its page share under 30 ms.
// Options: --rounds N (7), --exe PATH.
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";

const { values: opts } = parseArgs({
  options: {
    rounds: { type: "string", default: "7" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { startOnDocument, transparentDesktopDocument, waitFor, control, readDataFile, focusMainWindow, sleep } = await import("../../tests/e2e/harness.mjs");
const ROUNDS = Number(opts.rounds);

const KINDS = ["docx", "pdf", "xlsx", "jpg", "png", "mp3", "zip", "txt", "lnk", "mp4"];
const zone = (id, x, y, types, text) => ({
  id,
  title: id,
  kind: "zone",
  x,
  y,
  w: 6,
  h: 6,
  zrule: { types, text, sort: "name", flow: "cols" },
});
const doc = transparentDesktopDocument([
  zone("docs", 0, 0, ["doc"]),
  zone("images", 6, 0, ["image"]),
  zone("tableurs", 12, 0, ["sheet"]),
  zone("musique", 18, 0, ["audio"]),
  zone("archives", 0, 7, ["archive"]),
  zone("videos", 6, 7, ["video"]),
  zone("rapports", 12, 7, [], "rapport"),
  zone("reste", 18, 7, []),
]);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (v) => v.toFixed(1) + " ms";

const { app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true, screen: "1920x1080" });
try {
  const socket = app.env.OMBRELUNE_CONTROL;
  for (let i = 0; i < 490; i++) {
    const name = (i % 7 === 0 ? "Rapport " : "Fichier ") + i + "." + KINDS[i % KINDS.length];
    writeFileSync(join(app.dirs.desktop, name), "x");
  }
  for (let i = 0; i < 9; i++) mkdirSync(join(app.dirs.desktop, "Dossier " + i));
  // The modelled desktop's list view shows each entry and the trash, 25 to a row.
  const labels = [...readdirSync(app.dirs.desktop).sort(), "Corbeille"];
  await control(socket, "desktop.seed", {
    items: labels.map((label, n) => ({
      label,
      x: 10 + (n % 25) * 75,
      y: 10 + Math.floor(n / 25) * 50,
      ...(label === "Corbeille" ? {} : { file: join(app.dirs.desktop, label) }),
    })),
  });
  await focusMainWindow(app.driver);
  const items = await waitFor("500 icons on the desktop", async () => {
    const s = await control(socket, "desktop.read");
    return s.items.length === 500 ? s.items : null;
  });
  const first = items.map((i) => [i.label, i.x, i.y]);
  await waitFor("every zone measured", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.every((p) => p.zpx));

  // The end of an arrangement in the page's clock: its undo snapshot is
  // stored right after the moves are answered.
  await app.driver.executeScript(`
    const set = Storage.prototype.setItem;
    window.__undoAt = 0;
    Storage.prototype.setItem = function (k, v) {
      if (k === "nusk-desk-undo") window.__undoAt = performance.now();
      return set.call(this, k, v);
    };`);
  const timed = (name, args) =>
    app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const t0 = performance.now();
       window.shell.invoke(arguments[0], arguments[1]).then(() => done(performance.now() - t0), () => done(-1));`,
      name,
      args ?? {},
    );

  const reads = [];
  for (let r = 0; r < ROUNDS + 1; r++) {
    const ms = await timed("desktop_icons");
    if (r > 0) reads.push(ms);
  }

  const head = await app.driver.executeScript(`
    const h = document.querySelector('.panel[data-panel="reste"] .phead').getBoundingClientRect();
    return [Math.round(h.left + h.width / 2), Math.round(h.top + h.height / 2)];`);
  const { execFileSync } = await import("node:child_process");
  const { xauthorityOf } = await import("../../tests/e2e/harness.mjs");
  const x = (...args) => execFileSync("xdotool", args.map(String), { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) } });

  const totals = [];
  const hostTimes = [];
  for (let r = 0; r < ROUNDS + 1; r++) {
    await timed("desktop_icons_place", { moves: first });
    await sleep(300);
    x("mousemove", head[0], head[1], "click", "3");
    const menu = await waitFor("the native menu", () => control(socket, "menu.current"));
    const flat = (list) => list.flatMap((i) => [i, ...flat(i.items ?? [])]);
    const entry = flat(menu.items).find((i) => i.text === "Ranger les icônes de cette zone");
    const t0 = await app.driver.executeScript("window.__undoAt = 0; return performance.now();");
    await control(socket, "menu.choose", { id: entry.id });
    const t1 = await waitFor("the moves answered", () => app.driver.executeScript("return window.__undoAt || null"));
    // The same host calls, one after the other, from a script of the page.
    const placed = (await control(socket, "desktop.read")).items;
    const moves = placed
      .filter((i, n) => i.x !== first[n][1] || i.y !== first[n][2])
      .map((i) => [i.label, i.x, i.y]);
    await timed("desktop_icons_place", { moves: first });
    const dir = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1]; window.shell.invoke("desktop_dir", {}).then(done, done);`,
    );
    const host =
      (await timed("list_screens")) +
      (await timed("desktop_icons")) +
      (await timed("desktop_dir")) +
      (await timed("list_dir", { path: dir })) +
      (await timed("desktop_icons_place", { moves }));
    // The native menu's answer is an awaited host call too: a bare menu,
    // chosen the same way, from the choice to the page's promise.
    await app.driver.executeScript(`
      window.__menuAt = 0;
      window.shell.op("menu", "popup", { items: [{ type: "text", id: 1, text: "Essai", enabled: true }] })
        .then(() => { window.__menuAt = performance.now(); });`);
    await waitFor("the bare menu", () => control(socket, "menu.current"));
    const m0 = await app.driver.executeScript("return performance.now();");
    await control(socket, "menu.choose", { id: 1 });
    const m1 = await waitFor("the bare menu answered", () => app.driver.executeScript("return window.__menuAt || null"));
    if (r > 0) {
      totals.push(t1 - t0);
      hostTimes.push(host + (m1 - m0));
    }
  }
  const pageShares = totals.map((t, i) => Math.max(0, t - hostTimes[i]));

  const read = median(reads);
  const total = median(totals);
  const share = median(pageShares);
  console.log(`desktop_icons (500 icônes), médiane : ${fmt(read)}`);
  console.log(`rangement (8 zones, 500 icônes), médiane : ${fmt(total)} ; objectif ≤ 3 × lecture + 50 ms = ${fmt(3 * read + 50)} : ${total <= 3 * read + 50 ? "tenu" : "manqué"}`);
  console.log(`part de la page (sans les appels à l'hôte), médiane : ${fmt(share)} ; objectif < 30 ms : ${share < 30 ? "tenu" : "manqué"}`);
} finally {
  await app.stop();
}
