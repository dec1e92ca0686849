// The data folder as others may have left it, on the real program: links
// planted at the names the store uses (the temporary file, a backup's name,
// "sauvegardes" itself), foreign files among the backups and a FIFO at the
// lock change nothing outside the folder, and one copy still runs; a folder
// of another user open to all is refused with a French text. Backups across
// openings: settings windows and reloads take none, so the older sessions'
// copies stay; another program's write (in place or by a rename) is kept
// beside the file when a window move saves next, and told; a data file gone
// while backups exist offers the newest, which the user takes back.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  chownSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  statSync,
  symlinkSync,
  unlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  By,
  control,
  focusMainWindow,
  programPids,
  readDataFile,
  realPointer,
  seedDataFile,
  sessionEnv,
  startAgain,
  startApp,
  toggleSidebarByKey,
  toWindow,
  waitFor,
  waitForRoot,
} from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [], hideSide: false };
const backupName = (seconds) => `nusk-data-${seconds}.json`;
const OWN_BACKUP = /^nusk-data-\d+\.json$/;

/** Each regular file of a folder with its content and mode, and each link with its target. */
function snapshot(dir) {
  const out = {};
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    const st = lstatSync(path);
    out[name] = st.isSymbolicLink()
      ? { link: execFileSync("readlink", [path], { encoding: "utf8" }).trim() }
      : { text: readFileSync(path, "utf8"), mode: st.mode & 0o7777 };
  }
  return out;
}

/** The text of the page's store notice of `kind`, or null while there is none. */
const noticeText = (driver, kind) =>
  driver.executeScript(`const n = document.querySelector('.store-notice.${kind}'); return n ? n.textContent : null;`);

describe("names planted in the data folder", () => {
  const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
  const elsewhere = join(base, "ailleurs");
  let dir;
  let app;
  before(async () => {
    mkdirSync(elsewhere);
    writeFileSync(join(elsewhere, "secret.txt"), "à moi\n", { mode: 0o644 });
    writeFileSync(join(elsewhere, "autre.txt"), "à moi aussi\n", { mode: 0o644 });
    const dataFile = seedDataFile(base, JSON.stringify(DOC));
    dir = join(dataFile, "..");
    symlinkSync(join(elsewhere, "secret.txt"), join(dir, "nusk-data.json.tmp"));
    execFileSync("mkfifo", [join(dir, "ombrelune.lock")]);
    const backups = join(dir, "sauvegardes");
    mkdirSync(backups, { mode: 0o700 });
    // Ten copies of older sessions, a link under the oldest backup name, and a file of the user's sorting first.
    for (let i = 0; i < 10; i++) writeFileSync(join(backups, backupName(1700000000 + i)), `{"old":${i}}`, { mode: 0o600 });
    symlinkSync(join(elsewhere, "autre.txt"), join(backups, backupName(1600000000)));
    writeFileSync(join(backups, "0-mes-notes.txt"), "notes\n", { mode: 0o600 });
    app = await startApp({ windowManager: true, reuseDirs: { base } });
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("writes through no link, rotates only its own backups, and runs one copy beside a FIFO at the lock", async () => {
    const outside = snapshot(elsewhere);
    const hidden = await toggleSidebarByKey(app);
    await waitFor("the change saved", () => readDataFile(join(dir, "nusk-data.json"))?.hideSide === hidden);
    assert.deepEqual(snapshot(elsewhere), outside, "nothing outside the folder changed");
    assert.equal(lstatSync(join(dir, "nusk-data.json")).isFile(), true);
    assert.equal(lstatSync(join(dir, "ombrelune.lock")).isFile(), true, "the FIFO gave way to a lock file");

    const backups = snapshot(join(dir, "sauvegardes"));
    assert.deepEqual(backups["0-mes-notes.txt"], { text: "notes\n", mode: 0o600 });
    assert.deepEqual(backups[backupName(1600000000)], { link: join(elsewhere, "autre.txt") });
    const own = Object.keys(backups).filter((n) => OWN_BACKUP.test(n) && !backups[n].link);
    // The start's copy pushed out the oldest of the ten, and nothing else.
    assert.equal(own.length, 10, own.join(" "));
    assert.equal(own.includes(backupName(1700000000)), false);
    assert.equal(own.includes(backupName(1700000001)), true);

    const second = await startAgain(app);
    assert.deepEqual([second.code, second.signal], [0, null], second.output);
    assert.equal(programPids(app.dirs.home).length, 1, "one copy runs");
  });

  it("leaves a backup folder that is a link, and the folder it names, as they are", async () => {
    const [pid] = programPids(app.dirs.home);
    process.kill(pid, "SIGTERM");
    await waitFor("the program's end", () => programPids(app.dirs.home).length === 0, { timeoutMs: 15000 });
    const theirs = join(elsewhere, "leurs-copies");
    mkdirSync(theirs);
    for (let i = 0; i < 30; i++) writeFileSync(join(theirs, backupName(1500000000 + i)), `{"leur":${i}}`);
    rmSync(join(dir, "sauvegardes"), { recursive: true });
    symlinkSync(theirs, join(dir, "sauvegardes"));
    const before = snapshot(theirs);

    await app.newSession();
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    const hidden = await toggleSidebarByKey(app);
    await waitFor("the change saved", () => readDataFile(join(dir, "nusk-data.json"))?.hideSide === hidden);
    assert.deepEqual(snapshot(theirs), before, "the linked folder's 30 files are as they were");
    assert.equal(lstatSync(join(dir, "sauvegardes")).isSymbolicLink(), true);
  });

  it("refuses a data folder of another user that all may write to, and says what to fix", async () => {
    const [pid] = programPids(app.dirs.home);
    process.kill(pid, "SIGTERM");
    await waitFor("the program's end", () => programPids(app.dirs.home).length === 0, { timeoutMs: 15000 });
    const before = readFileSync(join(dir, "nusk-data.json"), "utf8");
    chownSync(dir, 4321, 4321);
    chmodSync(dir, 0o777);

    await app.newSession();
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    const said = await waitFor("the notice", () => noticeText(app.driver, "load"));
    assert.match(said, /appartient à un autre utilisateur \(numéro 4321\)/);
    assert.match(said, /chown/);
    assert.equal(readFileSync(join(dir, "nusk-data.json"), "utf8"), before, "the data file is untouched");
    assert.equal(statSync(dir).mode & 0o777, 0o777, "the folder is left as it was");
  });
});

describe("backups across openings, and a data file gone", () => {
  const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
  let dir;
  let backups;
  let app;
  let socket;
  const older = [1700000000, 1700000100, 1700000200].map(backupName);
  before(async () => {
    const dataFile = seedDataFile(base, JSON.stringify(DOC));
    dir = join(dataFile, "..");
    backups = join(dir, "sauvegardes");
    mkdirSync(backups, { mode: 0o700 });
    for (const name of older) writeFileSync(join(backups, name), JSON.stringify({ ...DOC, groups: [name] }), { mode: 0o600 });
    app = await startApp({ windowManager: true, control: true, reuseDirs: { base } });
    socket = app.env.OMBRELUNE_CONTROL;
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
  });
  after(async () => {
    await app?.stop();
  });
  const ownBackups = () => readdirSync(backups).filter((n) => OWN_BACKUP.test(n)).sort();

  it("takes one backup for the start, none for six settings openings and three reloads", async () => {
    const main = await app.driver.getWindowHandle();
    const atStart = await waitFor("the start's backup", () => (ownBackups().length === older.length + 1 ? ownBackups() : null));
    for (let i = 0; i < 6; i++) {
      assert.deepEqual(await app.invoke("open_settings", { tab: "theme" }), { ok: true, value: null });
      await toWindow(app.driver, "view=settings");
      await waitForRoot(app.driver);
      const close = await waitFor("the close button", async () => (await app.driver.findElements(By.css(".s-close")))[0] ?? null);
      // The window may be gone before the click is answered.
      await close.click().catch((e) => {
        if (e.name !== "NoSuchWindowError") throw e;
      });
      await app.driver.switchTo().window(main);
      await waitFor("the settings window closed", async () => (await app.driver.getAllWindowHandles()).length === 1, { timeoutMs: 10000 });
    }
    for (let i = 0; i < 3; i++) {
      await app.driver.navigate().refresh();
      await waitForRoot(app.driver);
    }
    assert.deepEqual(ownBackups(), atStart, "the older sessions' copies remain, and no new one");
  });

  it("keeps another program's version, written in place or by a rename, when a window move saves next, and says so", async () => {
    const file = join(dir, "nusk-data.json");
    const x = (...args) => execFileSync("xdotool", args, { env: sessionEnv(app), encoding: "utf8" });
    const board = await waitFor("the board on the X server", () => x("search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null);
    const writes = [
      ["in place", (text) => writeFileSync(file, text)],
      [
        "by a rename",
        (text) => {
          writeFileSync(`${file}.sync`, text);
          renameSync(`${file}.sync`, file);
        },
      ],
    ];
    for (const [i, [how, write]] of writes.entries()) {
      const copies = () => readdirSync(dir).filter((n) => n.startsWith("nusk-data.json.autre-"));
      const before = copies();
      const theirs = JSON.stringify({ ...DOC, groups: [`Écrit ${how}`] });
      write(theirs);
      x("windowmove", board, String(80 + 60 * i), "90");
      const kept = await waitFor(`the version written ${how} kept`, () => copies().find((n) => !before.includes(n)));
      assert.equal(readFileSync(join(dir, kept), "utf8"), theirs);
      assert.equal(readDataFile(file)?.groups?.[0], "Bureau", "the board saved is the one on the screen");
      await waitFor(`the notice naming ${kept}`, async () => (await noticeText(app.driver, "outside"))?.includes(join(dir, kept)));
    }
  });

  it("offers the newest backup when the data file is gone, and takes it back on request", async () => {
    const newest = ownBackups().at(-1);
    const kept = JSON.parse(readFileSync(join(backups, newest), "utf8"));
    unlinkSync(join(dir, "nusk-data.json"));
    await app.driver.navigate().refresh();
    await waitForRoot(app.driver);
    const said = await waitFor("the notice", () => noticeText(app.driver, "missing"));
    assert.match(said, /introuvable, mais des sauvegardes existent/);
    assert.ok(said.includes(join(backups, newest)), said);

    const box = await app.driver.executeScript(
      "const b = [...document.querySelectorAll('.store-notice.missing button')].find((e) => e.textContent === 'Reprendre cette sauvegarde'); const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];",
    );
    await (await realPointer(app)).click(...box);
    const told = await waitFor("the import's notice", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "message"), {
      timeoutMs: 10000,
    });
    // The way back: the board shown before (the empty stand-in) is kept under the name the message gives.
    const before = /gardé dans (.*-avant-import\.json)/.exec(told.text)?.[1];
    assert.ok(before, told.text);
    assert.deepEqual(JSON.parse(readFileSync(before, "utf8")).groups, ["Général"]);
    await control(socket, "dialogs.answer", { id: told.id });
    await waitFor("the backup in the data file", () => JSON.stringify(readDataFile(join(dir, "nusk-data.json"))?.groups) === JSON.stringify(kept.groups));
  });
});
