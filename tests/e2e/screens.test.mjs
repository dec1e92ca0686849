// Two monitors in desktop mode: a 2880 × 1000 virtual screen cut into two
// monitors on the control channel (the program sees them as a plug and an
// unplug). The extra screen gets one board window of its own, kept below,
// borderless, out of the taskbar and over its monitor, as the X server sees
// it; it goes at once when the monitor is unplugged, and a new one comes at
// once when it is plugged back, each board window within its own monitor. A close request never closes a
// board window in desktop mode; outside it, Alt+F4 on "main" only hides it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { control, sleep, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const LEFT = { name: "DUMMY0", x: 0, y: 0, width: 1600, height: 1000, primary: true };
const RIGHT = { name: "DUMMY1", x: 1600, y: 0, width: 1280, height: 1000 };
const DOC = { welcomed: true, groups: ["Bureau"], tiles: [], desktopMode: true, screen: "pos:0,0", extra: ["pos:1600,0"] };

describe("desktop mode on two monitors", () => {
  let app;
  let socket;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true, control: true, screen: "2880x1000" }));
    socket = app.env.OMBRELUNE_CONTROL;
    x = (cmd, ...args) =>
      execFileSync(cmd, args, { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
  });
  after(async () => {
    await app?.stop();
  });

  const windows = () => control(socket, "windows.list");
  const byLabel = async (label) => (await windows()).find((w) => w.label === label);
  const screenWindows = async () => (await windows()).filter((w) => w.label.startsWith("nusk-"));
  /** Ctrl+Alt+D as the shortcut service delivers it; waits for main to show the new mode. */
  async function toggleDesktop(on) {
    await control(socket, "hotkeys.press", { accelerator: "Ctrl+Alt+D" });
    await waitFor(`desktop mode ${on ? "on" : "off"}`, async () => (await byLabel("main"))?.decorated === !on, { timeoutMs: 10000 });
  }
  /** The mapped X windows titled "Ombrelune", with their absolute geometry. */
  function xWindows() {
    let ids = [];
    try {
      ids = x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n").filter(Boolean);
    } catch {}
    return ids.map((id) => {
      const info = x("xwininfo", "-id", id);
      const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
      return { id, x: num("Absolute upper-left X"), y: num("Absolute upper-left Y"), width: num("Width"), height: num("Height") };
    });
  }

  it("gives the plugged-in screen one board window on its monitor and takes it away when unplugged", async () => {
    await waitFor("Ctrl+Alt+D registered", async () => (await control(socket, "hotkeys.list")).includes("Control+Alt+D"));
    await waitFor("main in desktop mode", async () => (await byLabel("main"))?.decorated === false, { timeoutMs: 10000 });
    // One monitor at start: the wanted screen has none, so no window (the time is the claim:
    // none comes meanwhile).
    await sleep(1500);
    assert.deepEqual(await screenWindows(), []);

    await control(socket, "monitors.set", { monitors: [LEFT, RIGHT] });
    await toggleDesktop(false);
    await toggleDesktop(true);
    const [shown] = await waitFor("a window for the extra screen", async () => {
      const list = await screenWindows();
      return list.length === 1 && list[0].visible ? list : null;
    }, { timeoutMs: 10000 });
    // Mapped first, then placed on its monitor: its box is read once it has one.
    const board = await waitFor("the board window placed", async () => {
      const w = (await screenWindows()).find((s) => s.label === shown.label);
      return w && w.outer.width > 1 ? w : null;
    }, { timeoutMs: 10000 }).catch(() => shown);
    assert.deepEqual(
      { decorated: board.decorated, taskbar: board.taskbar, band: board.band, outer: board.outer },
      { decorated: false, taskbar: false, band: "below", outer: { x: 1600, y: 0, width: 1280, height: 1000 } },
    );
    // As the X server has it: main on the left monitor, the board window on the right one.
    await waitFor("both framed to their monitors", () => {
      const geo = xWindows().map(({ x, y, width, height }) => `${x},${y} ${width}x${height}`).sort();
      return JSON.stringify(geo) === JSON.stringify(["0,0 1600x1000", "1600,0 1280x1000"]);
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(xWindows())}`);
    });

    // A board window is never closed by a close request.
    await control(socket, "windows.close", { label: board.label });
    await sleep(1000); // the time is the claim: still shown a second later
    assert.equal((await byLabel(board.label))?.visible, true);

    // Unplugged: its window goes at once, nothing of it is left over the
    // remaining monitor; plugged back: a new one over its own monitor, and no
    // board window straddles the two.
    await control(socket, "monitors.set", { monitors: [LEFT] });
    await waitFor("the board window gone", async () => (await screenWindows()).length === 0, { timeoutMs: 10000 });
    await waitFor("only main, over the left monitor", () => JSON.stringify(xWindows().map(({ x, y, width, height }) => `${x},${y} ${width}x${height}`)) === JSON.stringify(["0,0 1600x1000"]), {
      timeoutMs: 10000,
    }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(xWindows())}`);
    });
    await control(socket, "monitors.set", { monitors: [LEFT, RIGHT] });
    await waitFor("each board window on its own monitor", () => {
      const boxes = xWindows();
      const inside = (w, m) => w.x >= m.x && w.y >= m.y && w.x + w.width <= m.x + m.width && w.y + w.height <= m.y + m.height;
      return boxes.length === 2 && boxes.every((w) => inside(w, LEFT) || inside(w, RIGHT)) && boxes.some((w) => inside(w, RIGHT));
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(xWindows())}`);
    });

    // Out of desktop mode, unplugged again: no screen window comes back.
    await toggleDesktop(false);
    await waitFor("the board window gone", async () => (await screenWindows()).length === 0, { timeoutMs: 10000 });
    await control(socket, "monitors.set", { monitors: [LEFT] });
    await toggleDesktop(true);
    await sleep(1500); // the time is the claim: none comes meanwhile
    assert.deepEqual(await screenWindows(), []);
  });

  it("keeps main on Alt+F4 in desktop mode and only hides it on Alt+F4 outside it", async () => {
    // The extra screen is unplugged since the test above: main is the one window shown.
    const main = () => xWindows()[0]?.id;
    const id = await waitFor("main on the X server", main);
    x("xdotool", "windowactivate", "--sync", id);
    x("xdotool", "key", "--clearmodifiers", "alt+F4");
    await sleep(1500); // the time is the claim: main is still shown after it
    assert.equal((await byLabel("main"))?.visible, true, "main stays in desktop mode");

    await toggleDesktop(false);
    x("xdotool", "windowactivate", "--sync", await waitFor("main mapped", main));
    x("xdotool", "key", "--clearmodifiers", "alt+F4");
    await waitFor("main hidden", async () => (await byLabel("main"))?.visible === false, { timeoutMs: 10000 });
    assert.ok(Array.isArray(await windows()), "the program goes on");
  });
});
