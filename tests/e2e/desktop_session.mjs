// What a test reads and does in the desktop session (startApp({desktop:
// true})) through the X server itself, as a user's input and eyes would:
// keys, text and pointer through xdotool, the outputs through xrandr, the
// stacking order of the top-level windows (xwininfo), a window's own pixels
// with their alpha (XGetImage, as xwd -id reads a window nothing overlaps),
// another program's window (xterm), and the panel and StatusNotifier host the
// session runs.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { BUILD_DIR, waitFor, xauthorityOf } from "./harness.mjs";

/** The X tools of a started app's session. */
export function desktopSession(app) {
  const env = () => ({ ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) });
  const run = (cmd, ...args) => execFileSync(cmd, args.map(String), { env: env(), encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  const quiet = (cmd, ...args) => {
    try {
      return run(cmd, ...args);
    } catch {
      return null;
    }
  };
  const hex = (id) => `0x${Number(id).toString(16)}`;
  const started = [];

  const x = {
    env,
    run,
    xdotool: (...args) => run("xdotool", ...args),
    /** Presses a combination as the keyboard would ("ctrl+shift+space"). */
    key: (combo) => run("xdotool", "key", "--clearmodifiers", combo),
    /** Types text with the session's (French) layout. */
    type: (text) => run("xdotool", "type", "--delay", "20", text),
    /** Moves the pointer to the screen point and clicks the left button there. */
    click: (px, py, button = 1) => run("xdotool", "mousemove", "--sync", px, py, "click", button),
    move: (px, py) => run("xdotool", "mousemove", "--sync", px, py),

    /** The monitors as RandR lists them: [{name, x, y, width, height, primary}]. */
    monitors() {
      const out = [];
      for (const line of run("xrandr", "--listmonitors").split("\n").slice(1)) {
        const m = /^\s*\d+: \+(\*?)(\S+) (\d+)\/\d+x(\d+)\/\d+\+(-?\d+)\+(-?\d+)/.exec(line);
        if (m) out.push({ name: m[2], primary: m[1] === "*", width: +m[3], height: +m[4], x: +m[5], y: +m[6] });
      }
      return out;
    },
    /** Turns an output off, or on again with its size at a position ("1280x0"). */
    setOutput(name, on, { mode, pos } = {}) {
      if (!on) run("xrandr", "--output", name, "--off");
      else {
        run("xrandr", "--output", name, "--mode", mode, "--pos", pos ?? "0x0");
        run("xrandr");   // probed again: reported connected (see session.sh)
      }
    },

    /** The managed windows (_NET_CLIENT_LIST): [{id, role, title}]. */
    clients() {
      const list = quiet("xprop", "-root", "-notype", "_NET_CLIENT_LIST") ?? "";
      const ids = list.match(/0x[0-9a-f]+/gi) ?? [];
      return ids.map((id) => {
        const props = quiet("xprop", "-id", id, "-notype", "WM_WINDOW_ROLE", "_NET_WM_NAME", "WM_NAME") ?? "";
        return {
          id: Number(id),
          role: /WM_WINDOW_ROLE = "([^"]*)"/.exec(props)?.[1] ?? null,
          title: /(?:_NET_WM_NAME|^WM_NAME) = "([^"]*)"/m.exec(props)?.[1] ?? null,
        };
      });
    },
    /** The X window of the program's window `label` while it is managed, else null. */
    windowOf(label) {
      return x.clients().find((c) => c.role === label)?.id ?? null;
    },
    /** Waits until the program's window `label` is managed; resolves to its X window. */
    awaitWindow(label, timeoutMs = 15000) {
      return waitFor(`the window ${label} on the X server`, () => x.windowOf(label), { timeoutMs });
    },
    /** Whether the window is viewable (mapped, its parents too). */
    viewable: (id) => /Map State: IsViewable/.test(quiet("xwininfo", "-id", hex(id)) ?? ""),
    /** Absolute position and size of a window's own area. */
    geometry(id) {
      const info = run("xwininfo", "-id", hex(id));
      const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
      return { x: num("Absolute upper-left X"), y: num("Absolute upper-left Y"), width: num("Width"), height: num("Height") };
    },
    /** _NET_WM_STATE's atoms, without their prefix ("BELOW", "SKIP_TASKBAR"). */
    wmState: (id) => (quiet("xprop", "-id", hex(id), "_NET_WM_STATE") ?? "").match(/(?<=_NET_WM_STATE_)[A-Z_]+/g) ?? [],

    /** The root's children, bottom to top (the window manager's frames and unmanaged windows). */
    stacking() {
      // xwininfo lists the children top first.
      const ids = (run("xwininfo", "-root", "-children").match(/^\s+(0x[0-9a-f]+)/gim) ?? []).map((s) => Number(s.trim()));
      return ids.reverse();
    },
    /** The root's child that holds a window: its frame when it is managed. */
    topLevelOf(id) {
      let current = Number(id);
      for (;;) {
        const tree = run("xwininfo", "-id", hex(current), "-tree");
        const root = Number(/Root window id: (0x[0-9a-f]+)/i.exec(tree)[1]);
        const parent = Number(/Parent window id: (0x[0-9a-f]+)/i.exec(tree)[1]);
        if (parent === root) return current;
        current = parent;
      }
    },
    /** Whether window a is stacked above window b (their top-level windows compared). */
    isAbove(a, b) {
      const order = x.stacking();
      return order.indexOf(x.topLevelOf(a)) > order.indexOf(x.topLevelOf(b));
    },

    /**
     * A window's own pixels, alpha included: {width, height, depth, pixel(x, y) -> [r, g, b, a]}.
     * Read with XGetImage on the window (helpers/window_pixels.c): `xwd -id`
     * reads a window that a window of another visual overlaps (the panel)
     * from the screen instead, without alpha.
     */
    pixels: (id) =>
      decodeWindowPixels(execFileSync(join(BUILD_DIR, "window_pixels"), [hex(id)], { env: env(), maxBuffer: 256 << 20 })),

    /** Starts another program's window: an xterm at `geometry` ("80x24+100+100"); resolves to {id, stop}. */
    async xterm(geometry = "80x24+100+100", title = "terminal-e2e") {
      const child = spawn("xterm", ["-geometry", geometry, "-T", title, "-bg", "#e0e0e0", "-fg", "black"], {
        env: env(),
        stdio: "ignore",
      });
      started.push(child);
      const id = await waitFor(`the xterm ${title}`, () => x.clients().find((c) => c.title === title)?.id ?? null, { timeoutMs: 15000 });
      return { id, stop: () => child.kill("SIGTERM") };
    },

    /** The panel's X window. */
    panel: () => Number(/^ready (0x[0-9a-f]+)/m.exec(readFileSync(join(app.dirs.run, "panel.log"), "utf8"))[1]),
    /** The services that registered with the session's StatusNotifier host. */
    trayItems: () =>
      readFileSync(join(app.dirs.run, "tray.log"), "utf8")
        .split("\n")
        .filter((l) => l.startsWith("registered "))
        .map((l) => l.slice("registered ".length)),

    /** Ends the programs this helper started (the session ends everything else). */
    stopStarted() {
      for (const child of started) child.kill("SIGTERM");
      started.length = 0;
    },
  };
  return x;
}

/**
 * Decodes what window_pixels writes: {width, height, depth, pixel(x, y) ->
 * [r, g, b, a]}; a window of depth 24 has no alpha and reads 255.
 */
export function decodeWindowPixels(buffer) {
  const end = buffer.indexOf(10);
  const [width, height, depth] = buffer.subarray(0, end).toString("latin1").split(" ").map(Number);
  const data = end + 1;
  return {
    width,
    height,
    depth,
    pixel(px, py) {
      const at = data + (py * width + px) * 4;
      return [buffer[at + 2], buffer[at + 1], buffer[at], depth === 32 ? buffer[at + 3] : 255];
    },
  };
}
