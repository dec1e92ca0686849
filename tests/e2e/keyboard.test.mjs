// The keyboard alone, under a window manager, with real keys (xdotool): a
// modal dialog takes the focus, Tab and Shift+Tab go round inside it and
// Escape closes it, giving the focus back; an alert card, which leaves the
// focus where it was, is what Escape on the board closes first, and only
// the next Escape hides the board.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { boardDocument, realPointer, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

describe("the keyboard in dialogs and alerts", () => {
  let app;
  let pointer;
  let x;

  before(async () => {
    ({ app } = await startOnDocument(boardDocument([], { settings: { escHides: true } }), { windowManager: true }));
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    x = (...args) => execFileSync(args[0], args.slice(1).map(String), { env, encoding: "utf8" }).trim();
    pointer = await realPointer(app);
  });
  after(async () => {
    await app?.stop();
  });

  const focusIn = () =>
    app.driver.executeScript(
      "const a = document.activeElement; const d = document.querySelector('[role=dialog][aria-modal=true]'); return { inDialog: !!d && d.contains(a), label: a?.getAttribute('aria-label') ?? a?.getAttribute('title') ?? a?.textContent ?? '' };",
    );
  const mapState = (id) => /Map State: (\w+)/.exec(x("xwininfo", "-id", id))?.[1];
  const alertWindows = () => {
    try {
      return x("xdotool", "search", "--onlyvisible", "--name", "^Rappel · Ombrelune$").split("\n").filter(Boolean);
    } catch {
      return [];
    }
  };

  it("« Nouveau compartiment » holds Tab and Shift+Tab, and Escape gives the focus back", async () => {
    const opener = await app.driver.executeScript(
      "const b = document.querySelector('button[title=\"Nouveau compartiment\"]').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
    );
    await pointer.click(...opener);
    await waitFor("the dialog, holding the focus", async () => (await focusIn()).inDialog);
    const seen = new Set();
    for (const key of [...Array(40).fill("Tab"), ...Array(15).fill("shift+Tab")]) {
      x("xdotool", "key", key);
      const f = await focusIn();
      assert.ok(f.inDialog, `${key} left the dialog for « ${f.label} »`);
      seen.add(f.label);
    }
    assert.ok(seen.size > 3, "Tab walked fewer than four controls");
    x("xdotool", "key", "Escape");
    await waitFor("the dialog to close", () => app.driver.executeScript("return document.querySelector('[role=dialog]') === null"));
    assert.equal(await app.driver.executeScript("return document.activeElement?.getAttribute('title')"), "Nouveau compartiment");
  });

  it("Escape on the board closes the alert in front first, then hides the board", async () => {
    const board = x("xdotool", "getactivewindow");
    await app.driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.shell.invoke('show_alert', { title: 'Café', body: '' }).then(done, done);");
    await waitFor("the alert window", async () => alertWindows().length === 1);
    assert.equal(x("xdotool", "getactivewindow"), board, "the alert took the focus");
    x("xdotool", "key", "Escape");
    await waitFor("the alert to close", async () => alertWindows().length === 0);
    assert.equal(mapState(board), "IsViewable", "Escape hid the board with the alert");
    x("xdotool", "key", "Escape");
    await waitFor("the board to hide", async () => mapState(board) === "IsUnMapped");
  });
});
