// e2e: one at a time
// A start changes nothing the user did not change, in the desktop session
// (Xorg with two dummy outputs, openbox, xcompmgr, a panel, keys through
// xdotool): restarted in desktop mode on transparent screens with a zone
// whose icons it placed, the program writes nothing back and moves no icon; a
// start with --hidden (what the autostart entry runs) maps no window at all,
// not even a tint, and the first show, by the show/hide hotkey on the
// keyboard, puts each board over its monitor from the monitor's origin. A
// monitor unplugged takes its board window with it at once, plugged back it
// gets one over its own monitor. Outside desktop mode, the window comes back
// where the user left it after Alt+F4 and the hotkey.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, focusMainWindow, readDataFile, sleep, startOnDocument, transparentDesktopDocument, waitFor, waitForRoot } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

const ZONE = "zone-docs";
const ICONS = ["Budget.xlsx", "Notes.md", "Rapport.txt"];
// The session's two outputs, side by side.
const LEFT = { x: 0, y: 0, width: 1280, height: 800 };
const RIGHT = { x: 1280, y: 0, width: 1024, height: 768 };

/** The program's windows on the screen (board, screen and tint windows): [{label, id, x, y, width, height}]. */
function shownWindows(x) {
  return x
    .clients()
    .filter((c) => c.role !== null && /^(main|nusk-|ztint-)/.test(c.role) && x.viewable(c.id))
    .map((c) => ({ label: c.role, id: c.id, ...x.geometry(c.id) }));
}
const box = (w) => `${w.x},${w.y} ${w.width}x${w.height}`;
// A board window covers its monitor but its last row: the shell never gives a
// frameless window exactly its monitor's size (the window manager would raise it).
const board = (m) => ({ ...m, height: m.height - 1 });
const inside = (w, m) => w.x >= m.x && w.y >= m.y && w.x + w.width <= m.x + m.width && w.y + w.height <= m.y + m.height;

describe("a start in desktop mode with zones", () => {
  let app;
  let x;
  let dataFile;
  let socket;
  let fixtureDir;
  const places = async () => Object.fromEntries((await control(socket, "desktop.read")).items.map((i) => [i.label, [i.x, i.y]]));
  const restart = async (more = {}) => {
    app = await app.restart(more);
    x = desktopSession(app);
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
  };

  before(async () => {
    const doc = transparentDesktopDocument([
      { id: ZONE, title: "Documents", kind: "zone", x: 8, y: 2, w: 6, h: 8, ztint: 18, zrule: { types: [], sort: "name", flow: "cols" } },
    ]);
    // The modelled Explorer desktop of a fixture: its icons stand on their
    // own cells, outside the zone, at every start (the fixture is loaded
    // again), so a re-arrangement at a later start moves them, and shows.
    fixtureDir = mkdtempSync(join(tmpdir(), "ombrelune-desktop-start-"));
    const fixture = join(fixtureDir, "fixture.json");
    const items = ICONS.map((n, i) => ({ label: n.replace(/\..*$/, ""), x: 21, y: 2 + 100 * i }));
    writeFileSync(fixture, JSON.stringify({ desktop: { items } }));
    ({ app, dataFile } = await startOnDocument(
      { ...doc, zonesAuto: true, extra: ["pos:1280,0"] },
      { desktop: true, control: true, env: { OMBRELUNE_FIXTURE: fixture } },
    ));
    x = desktopSession(app);
    socket = app.env.OMBRELUNE_CONTROL;
    for (const name of ICONS) writeFileSync(join(app.dirs.desktop, name), name);
    await waitFor("the desktop's icons", async () => Object.keys(await places()).length >= ICONS.length);
    await waitFor("the zone measured", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.[0]?.zpx, { timeoutMs: 15000 });
    // Members given to the zone: a re-arrangement on a wrong measure moves them.
    await app.stop({ keepDirs: true });
    const saved = readDataFile(dataFile);
    saved.layouts[0].panels[0].zmem = ICONS.map((n) => n.replace(/\..*$/, ""));
    writeFileSync(dataFile, JSON.stringify(saved));
    await restart();
    // Settled once: measured again over its screen, the file as the program writes it. The
    // start's own writes come within a second of the measure (200 ms, then 350 ms for a
    // re-arrangement), and there is nothing to wait on for "none to come".
    await waitFor("the page transparent over its screen", () =>
      app.driver.executeScript("return document.documentElement.getAttribute('data-veil') === 'on' && window.innerWidth === 1280"),
    );
    await sleep(2000);
  });
  after(async () => {
    x?.stopStarted();
    await app?.stop();
    if (fixtureDir) rmSync(fixtureDir, { recursive: true, force: true });
  });

  /** Stops the program, its last save written; the data file's bytes. */
  async function stoppedBytes() {
    await app.stop({ keepDirs: true });
    return readFileSync(dataFile).toString();
  }

  it("writes nothing back and moves no icon when restarted", async () => {
    const before = await stoppedBytes();
    await restart();
    const icons = await places();
    // The time is the claim. What a start does meanwhile: the measure waits 200 ms,
    // a re-arrangement 350 ms more, the new-icon watch ticks at once and every 8 s.
    await sleep(5000);
    assert.deepEqual(await places(), icons);
    assert.equal(readFileSync(dataFile).toString(), before);
  });

  it("maps no window and writes nothing on a start with --hidden, and shows each board over its monitor at the first show", async () => {
    const before = await stoppedBytes();
    await restart({ args: ["--hidden"] });
    const icons = await places();
    await waitFor("desktop mode applied", async () => (await control(socket, "windows.list")).find((w) => w.label === "main")?.decorated === false);
    // The time is the claim: every start-up timer, and two ticks of the new-icon watch.
    await sleep(15000);
    assert.deepEqual(shownWindows(x), [], "no window shown, not even a tint");
    assert.deepEqual(await places(), icons);
    assert.equal(readFileSync(dataFile).toString(), before);

    // The first show, from the keyboard: each board over its whole monitor.
    x.key("ctrl+shift+space");
    const seen = [];
    await waitFor("each board over its monitor", () => {
      const boards = shownWindows(x).filter((w) => w.label === "main" || w.label.startsWith("nusk-"));
      seen.push(boards.map(box).join(" | "));
      return boards.length === 2 && [LEFT, RIGHT].every((m) => boards.some((w) => box(w) === box(board(m))));
    }, { timeoutMs: 15000 }).catch((e) => {
      throw new Error(`${e.message}: ${[...new Set(seen)].join(" ; ")}`);
    });
    // Measured where it belongs: the same rectangle, nothing to write, no icon moved (the
    // time is the claim: nothing changes within it).
    await sleep(3000);
    assert.deepEqual(await places(), icons);
    assert.equal(readFileSync(dataFile).toString(), before);
  });

  it("takes a board window away at once with its monitor and gives one back over it when plugged in again", async () => {
    // Shown since the test above; the right output goes and comes back.
    x.setOutput("DUMMY1", false);
    await waitFor("nothing left of the right board", () => {
      const boards = shownWindows(x).filter((w) => !w.label.startsWith("ztint-"));
      return boards.length === 1 && boards[0].label === "main" && box(boards[0]) === box(board(LEFT));
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(shownWindows(x))}`);
    });
    x.setOutput("DUMMY1", true, { mode: "1024x768", pos: "1280x0" });
    await waitFor("each board within its own monitor", () => {
      const boards = shownWindows(x).filter((w) => !w.label.startsWith("ztint-"));
      return boards.length === 2 && boards.every((w) => inside(w, LEFT) || inside(w, RIGHT)) && boards.some((w) => box(w) === box(board(RIGHT)));
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(shownWindows(x))}`);
    });
  });
});

describe("the window shown again", () => {
  let app;
  let x;
  let dataFile;
  before(async () => {
    ({ app, dataFile } = await startOnDocument({ welcomed: true, groups: ["Bureau"], tiles: [] }, { desktop: true }));
    x = desktopSession(app);
  });
  after(async () => {
    await app?.stop();
  });

  it("comes back where the user put it after Alt+F4 and the show/hide hotkey, and that place is kept", async () => {
    const id = await x.awaitWindow("main");
    const first = readDataFile(dataFile)?.win ?? null;
    x.xdotool("windowmove", "--sync", id, 200, 150);
    // Recorded 700 ms after the move, as the user left it.
    const recorded = await waitFor("the new place recorded", () => {
      const win = readDataFile(dataFile)?.win;
      return win && JSON.stringify(win) !== JSON.stringify(first) ? win : null;
    });
    const at = x.geometry(id);
    // Twice: the first hide and show of a session must not shift it either.
    for (let round = 1; round <= 2; round++) {
      x.xdotool("windowactivate", "--sync", id);
      x.key("alt+F4");
      await waitFor("main hidden", () => !x.viewable(id), { timeoutMs: 10000 });
      x.key("ctrl+shift+space");
      await waitFor("main shown again", () => x.viewable(id), { timeoutMs: 10000 });
      // Where the window manager first maps it counts, and where it stays (the time is the claim).
      await sleep(1500);
      assert.deepEqual(box(x.geometry(id)), box(at), `round ${round}`);
    }
    assert.deepEqual(readDataFile(dataFile).win, recorded);
  });
});
