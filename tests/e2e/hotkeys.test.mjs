// The global hotkeys with real keys: the main page registers the stored
// combinations at start (the show/hide one replaced, the desktop-mode one
// removed by its empty text), a press of Ctrl+Alt+K delivered through the
// control channel hides and shows "main", and the page's setters' commands
// answer the host's refusals.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { control, invokeIn, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [], hotkey: "Ctrl+Alt+K", deskHotkey: "" };

describe("global hotkeys", () => {
  let app;
  let socket;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    // The authority file is looked up at each call: a file another session
    // wrote for the same display name may be the newest at the first one.
    x = (cmd, ...args) =>
      execFileSync(cmd, args, {
        env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) },
        encoding: "utf8",
      });
  });
  after(async () => {
    await app?.stop();
  });

  /** The X window of "main" while it is mapped, else null. */
  const shownMain = () => {
    try {
      return x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null;
    } catch {
      return null;
    }
  };

  it("registers the stored combinations in place of the built-in ones", async () => {
    await waitFor("the stored hotkey registered", async () => {
      const keys = await control(socket, "hotkeys.list");
      return JSON.stringify(keys) === JSON.stringify(["Control+Alt+K"]);
    }, { timeoutMs: 10000 });
  });

  it("hides the focused main window and shows it again on a press of the stored combination", async () => {
    const id = await waitFor("main on the X server", shownMain);
    x("xdotool", "windowactivate", "--sync", id);
    // The press as the shortcut service delivers it, spelt otherwise.
    await control(socket, "hotkeys.press", { accelerator: "alt+ctrl+k" });
    await waitFor("main hidden", () => shownMain() === null, { timeoutMs: 10000 });
    await control(socket, "hotkeys.press", { accelerator: "Ctrl+Alt+K" });
    await waitFor("main shown again", () => shownMain() !== null, { timeoutMs: 10000 });
    // The built-in show/hide combination no longer belongs to the program.
    await assert.rejects(control(socket, "hotkeys.press", { accelerator: "Ctrl+Shift+Space" }), /not a registered shortcut/);
  });

  it("answers the host's refusals to the page", async () => {
    const same = await invokeIn(app.driver, "set_desktop_hotkey", { combo: "alt+ctrl+K" });
    assert.deepEqual(same, { ok: false, error: "Ce raccourci sert déjà à afficher / masquer Ombrelune.", errorType: "string" });
    const bad = await invokeIn(app.driver, "set_hotkey", { combo: "Ctrl+Truc" });
    assert.equal(bad.error, "Raccourci invalide : touche inconnue « Truc »");
    assert.deepEqual(await control(socket, "hotkeys.list"), ["Control+Alt+K"]);
    assert.deepEqual(await invokeIn(app.driver, "set_desktop_hotkey", { combo: "Ctrl+Alt+D" }), { ok: true, value: null });
    assert.deepEqual((await control(socket, "hotkeys.list")).sort(), ["Control+Alt+D", "Control+Alt+K"]);
  });
});

describe("a stored combination without Ctrl, Alt or the logo key", () => {
  let app;
  let socket;
  before(async () => {
    ({ app } = await startOnDocument({ ...DOC, hotkey: "Return", deskHotkey: "A" }, { windowManager: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    await app?.stop();
  });

  it("is ignored at start, the built-in ones staying, and refused when set", async () => {
    // The page's calls are answered in order: once this one is, those made at
    // start have been too.
    const bare = await invokeIn(app.driver, "set_hotkey", { combo: "A" });
    assert.equal(bare.error, "Raccourci invalide : un raccourci global demande Ctrl, Alt ou la touche Windows (seules F1 à F24 vont sans) : « A »");
    assert.deepEqual((await control(socket, "hotkeys.list")).sort(), ["Control+Alt+D", "Control+Shift+Space"]);
    assert.deepEqual(await invokeIn(app.driver, "set_hotkey", { combo: "F9" }), { ok: true, value: null });
    assert.deepEqual((await control(socket, "hotkeys.list")).sort(), ["Control+Alt+D", "F9"]);
  });
});
