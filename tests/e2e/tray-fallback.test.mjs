// The way back to a hidden board when no StatusNotifier host runs, in the
// real program: with no tray at all the icon shows nowhere, so the first
// close of the board brings a notice naming the hotkey that brings it back
// (once); once a real XEmbed system tray (trayer) runs, the same icon docks
// into it, and a real click on it brings the board forward.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { control, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [] };
const WAY_BACK = "Ombrelune est masqué, et aucune zone de notification n'affiche son icône. Appuie sur Ctrl+Maj+Espace pour le faire revenir (ou relance Ombrelune).";

describe("the tray icon without a StatusNotifier host", () => {
  let app;
  let socket;
  let env;
  let tray;
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    [board] = await waitFor("the board on the screen", () => {
      const shown = visibleNamed();
      return shown.length === 1 ? shown : null;
    });
  });
  after(async () => {
    tray?.kill();
    await app?.stop();
  });

  const x = (...args) => execFileSync("xdotool", args.map(String), { env, encoding: "utf8" }).trim();
  // The board's own X window among the visible ones named "Ombrelune" (a
  // notice box bears the same name).
  let board;
  const visibleNamed = () => {
    try {
      return x("search", "--onlyvisible", "--name", "^Ombrelune$").split("\n").filter(Boolean);
    } catch {
      return [];
    }
  };
  const boards = () => visibleNamed().filter((id) => id === board);
  const notices = async () => (await control(socket, "dialogs.list")).filter((d) => d.text === WAY_BACK);
  const hideBoard = async () => {
    await waitFor("the board on the screen", () => boards().length === 1, { timeoutMs: 10000 });
    await control(socket, "windows.close", { label: "main" });
    await waitFor("the board hidden", () => boards().length === 0, { timeoutMs: 10000 });
  };

  it("with no tray at all, the first hide tells the hotkey that brings the board back, once", async () => {
    const read = await control(socket, "tray.read");
    assert.equal(read.registered, false);
    assert.deepEqual(read.xembed, { offered: true, embedded: false });
    assert.equal(read.shown, false);
    await hideBoard();
    await waitFor("the notice", async () => (await notices()).length === 1, { timeoutMs: 10000 });
    await control(socket, "hotkeys.press", { accelerator: "Control+Shift+Space" });
    await waitFor("the board shown by the hotkey", () => boards().length === 1, { timeoutMs: 10000 });
    await hideBoard();
    assert.equal((await notices()).length, 1, "told once");
  });

  it("docks into a real XEmbed tray, whose icon brings the board forward on a click", async () => {
    tray = spawn("trayer", ["--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "32", "--SetDockType", "true"], {
      env,
      stdio: "ignore",
    });
    const read = await waitFor("the icon embedded", async () => {
      const r = await control(socket, "tray.read");
      return r.xembed.embedded ? r : null;
    }, { timeoutMs: 15000 });
    assert.equal(read.shown, true);
    assert.equal(read.registered, false);
    // The icon's window inside the tray, clicked with the real pointer.
    const icon = await waitFor("the icon's window", () => {
      try {
        return x("search", "--onlyvisible", "--name", "^Ombrelune \\(zone de notification\\)$").split("\n")[0] || null;
      } catch {
        return null;
      }
    }, { timeoutMs: 10000 });
    const g = Object.fromEntries(x("getwindowgeometry", "--shell", icon).split("\n").map((l) => l.split("=")));
    assert.ok(Number(g.WIDTH) > 0 && Number(g.HEIGHT) > 0, JSON.stringify(g));
    assert.deepEqual(boards(), []);
    x("mousemove", "--window", icon, Math.floor(Number(g.WIDTH) / 2), Math.floor(Number(g.HEIGHT) / 2));
    x("click", 1);
    await waitFor("the board shown by the tray icon", () => boards().length === 1, { timeoutMs: 10000 });
  });
});
