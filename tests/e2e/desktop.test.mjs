// e2e: one at a time
// Desktop mode in the real engine under a window manager and a compositor:
// "Mode bureau" from the corner menu makes "main" a borderless board kept
// below every other window, out of the taskbar and framed to its monitor, as
// the X server and the window manager see it (xprop, xwininfo); and a second
// copy of the program ends at start-up, the show/hide hotkey being taken; the
// desktop itself in front brings the board forward until another program
// comes to the front; on a
// transparent screen the root window shows through and real clicks
// beside the compartments reach what lies below.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { By, EXECUTABLE, control, focusMainWindow, sleep, startOnDocument, transparentDesktopDocument, waitFor, xauthorityOf } from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [] };

describe("desktop mode", () => {
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true, compositor: true, control: true }));
    // The authority file is looked up at each call: a file another session
    // wrote for the same display name may be the newest at the first one.
    x = (cmd, ...args) =>
      execFileSync(cmd, args, { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
  });
  after(async () => {
    await app?.stop();
  });

  /** The X window of "main" (its title), once mapped. */
  const mainWindow = () =>
    waitFor("the main window on the X server", () => {
      try {
        return x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null;
      } catch {
        return null;
      }
    });

  /** "Mode bureau" in the corner menu, the menu opened first when it is closed. */
  async function toggleDesktopMode() {
    if ((await app.driver.findElements(By.css(".chrome-menu"))).length === 0) await app.driver.findElement(By.css(".chrome-btn")).click();
    const item = await app.driver.wait(async () => {
      const found = await app.driver.findElements(By.xpath("//*[contains(@class,'chrome-menu')]//*[contains(normalize-space(.),'Mode bureau')]"));
      return found.at(-1) ?? null;
    }, 5000);
    await item.click();
  }

  it("puts main under the other windows, borderless, out of the taskbar, over the whole monitor", async () => {
    const id = await mainWindow();
    const state = () => x("xprop", "-id", id, "_NET_WM_STATE");
    assert.doesNotMatch(state(), /_NET_WM_STATE_BELOW/);

    await toggleDesktopMode();

    await waitFor("keep-below and out of the taskbar", () => /_NET_WM_STATE_BELOW/.test(state()) && /_NET_WM_STATE_SKIP_TASKBAR/.test(state()), {
      timeoutMs: 10000,
    });
    // No frame asked of the window manager: the decorations field of the hints is 0.
    const hints = x("xprop", "-id", id, "_MOTIF_WM_HINTS");
    assert.match(hints, /= 0x2, 0x0, 0x0/, hints);
    // The whole 1600 × 1000 screen (openbox reserves no work area here) but
    // its bottom row: exactly monitor-sized, an undecorated window is taken
    // for a full-screen one whenever it has the focus.
    await waitFor(
      "main framed to the monitor",
      () => {
        const info = x("xwininfo", "-id", id);
        const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
        return num("Absolute upper-left X") === 0 && num("Absolute upper-left Y") === 0 && num("Width") === 1600 && num("Height") === 999;
      },
      { timeoutMs: 10000 },
    );

    // Another program's window opens over it: main comes first in the
    // bottom-to-top stacking list.
    const other = spawn("xmessage", ["-geometry", "+200+200", "au-dessus du bureau"], {
      env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) },
      stdio: "ignore",
    });
    try {
      const otherId = await waitFor("the xmessage window", () => {
        try {
          return x("xdotool", "search", "--onlyvisible", "--class", "Xmessage").trim().split("\n")[0] || null;
        } catch {
          return null;
        }
      });
      await waitFor("main below the other window", () => {
        const stack = x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
          .split("#")[1]
          ?.split(",")
          .map((s) => Number(s.trim()));
        const at = (w) => stack?.indexOf(Number(w)) ?? -1;
        return at(id) >= 0 && at(otherId) > at(id);
      });
    } finally {
      other.kill();
    }

    // The desktop itself comes to the front (the system's show-desktop gesture): the board comes
    // forward over every window; another program in front sends it back to the bottom.
    const front = (args) => control(app.env.OMBRELUNE_CONTROL, "foreground.set", args);
    await front({ desktop: true });
    await waitFor("main raised while the desktop is in front", () => /_NET_WM_STATE_ABOVE/.test(state()) && !/_NET_WM_STATE_BELOW/.test(state()), {
      timeoutMs: 5000,
    });
    await front({ image: "C:\\Windows\\notepad.exe" });
    await waitFor("main back at the bottom", () => /_NET_WM_STATE_BELOW/.test(state()) && !/_NET_WM_STATE_ABOVE/.test(state()), { timeoutMs: 5000 });

    // Back to an ordinary window: decorated, in the taskbar, no longer kept below.
    await toggleDesktopMode();
    await waitFor("an ordinary window again", () => !/_NET_WM_STATE_BELOW|_NET_WM_STATE_SKIP_TASKBAR/.test(state()), { timeoutMs: 10000 });
  });

  it("ends a second copy at start-up with status 0, the running copy going on", async () => {
    const env = { ...app.env, DISPLAY: app.display, DBUS_SESSION_BUS_ADDRESS: app.bus, XAUTHORITY: xauthorityOf(app.display) };
    const second = spawn(EXECUTABLE, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    second.stderr.on("data", (d) => {
      err += d.toString();
    });
    const code = await new Promise((resolve) => {
      const timer = setTimeout(() => {
        second.kill("SIGKILL");
        resolve("still running");
      }, 20000);
      second.on("exit", (status) => {
        clearTimeout(timer);
        resolve(status);
      });
    });
    assert.notEqual(code, "still running", "the second copy ended by itself");
    // It handed its start to the running copy: one copy per data folder.
    assert.equal(code, 0, err);
    assert.equal(await app.driver.executeScript("return document.readyState"), "complete", "the running copy answers");
  });
});

describe("a transparent screen in desktop mode", () => {
  // What the compositor paints where no window draws: the root window has no
  // background picture, so it fills it with this grey.
  const ROOT_COLOUR = "#808080";
  const panel = (id, title, x, y, w, h) => ({ id, title, kind: "notes", x, y, w, h });
  const doc = transparentDesktopDocument([panel("alpha", "Alpha", 0, 2, 6, 4)]);
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true }));
    // The authority file is looked up at each call: a file another session
    // wrote for the same display name may be the newest at the first one.
    x = (cmd, ...args) =>
      execFileSync(cmd, args, { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("shows the root window through and lets clicks beside the compartment fall through", async () => {
    const box = await waitFor("the compartment and the veil", () =>
      app.driver.executeScript(`
        if (document.documentElement.getAttribute("data-veil") !== "on") return null;
        const p = document.querySelector(".board .panel");
        if (!p) return null;
        const r = p.getBoundingClientRect();
        return r.width > 20 ? { x: r.left, y: r.top, w: r.width, h: r.height, dpr: window.devicePixelRatio } : null;`),
    );
    assert.equal(box.dpr, 1);
    await app.driver.executeScript(`
      window.__presses = [];
      document.addEventListener("pointerdown", (e) => window.__presses.push(e.target.closest(".panel") ? "panel" : "page"), true);`);
    // An empty spot well away from the compartment, and the compartment's middle.
    const empty = { x: 1400, y: 900 };
    const inside = { x: Math.round(box.x + box.w / 2), y: Math.round(box.y + box.h / 2) };
    // The window was put over the whole screen at (0, 0), so page and screen pixels agree.
    const pixel = () => x("import", "-window", "root", "-crop", `1x1+${empty.x}+${empty.y}`, "txt:-");
    await waitFor("the root colour through the page", () => pixel().toLowerCase().includes(ROOT_COLOUR), { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${pixel()}`);
    });

    // The Linux backend holds the region the shell's input shape follows.
    const hit = (p) => control(app.env.OMBRELUNE_CONTROL, "windows.hit", { label: "main", ...p });
    // The region follows the page within a frame or two.
    const hits = async () => [await hit(empty), await hit(inside)];
    const seen = await waitFor("the region following the page", async () => {
      const h = await hits();
      return !h[0] && h[1] ? h : null;
    }, { timeoutMs: 5000 }).catch(hits);
    assert.deepEqual(seen, [false, true]);

    x("xdotool", "mousemove", String(empty.x), String(empty.y), "click", "1");
    x("xdotool", "mousemove", String(inside.x), String(inside.y), "click", "1");
    await waitFor("the press on the compartment", async () => (await app.driver.executeScript("return window.__presses.length")) > 0, {
      timeoutMs: 5000,
    });
    // The time is the claim: no other press reaches the page after the one on the compartment.
    await sleep(300);
    assert.deepEqual(await app.driver.executeScript("return window.__presses"), ["panel"]);
  });
});
