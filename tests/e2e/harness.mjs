// Starts the real program for an end-to-end test: a fresh virtual X server
// and session bus (xvfb-run + dbus-run-session), a throw-away HOME and XDG
// folders so the user's own data is never touched, WebKitWebDriver on a free
// loopback port, and a WebDriver session whose browser is our executable
// started with --automation. Tests reach the page through `app.driver`
// (selenium-webdriver) and the helpers below.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer as createHttpsServer } from "node:https";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";
import { WebDriver, Capabilities, until, By } from "selenium-webdriver";
import httpModule from "selenium-webdriver/http/index.js";

const { Executor, HttpClient } = httpModule;

export const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const BUILD_DIR = process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build");
export const EXECUTABLE = process.env.OMBRELUNE_EXE ?? join(BUILD_DIR, "ombrelune");
export { By, until };

const SESSION_SCRIPT = join(ROOT, "tests/e2e/session.sh");
/** The outputs of the desktop session unless a test names its own. */
export const DESKTOP_OUTPUTS = ["1280x800", "1024x768"];

// Process groups of the servers still running: ended when this process ends
// in any way node lets us see, so an interrupted test leaves no X server,
// driver or program behind.
const LIVE_GROUPS = new Set();
function killLiveGroups() {
  for (const pgid of LIVE_GROUPS) {
    try {
      process.kill(-pgid, "SIGKILL");
    } catch {}
  }
  LIVE_GROUPS.clear();
}
process.on("exit", killLiveGroups);
for (const [signal, code] of [["SIGINT", 130], ["SIGTERM", 143], ["SIGHUP", 129]]) {
  process.once(signal, () => {
    killLiveGroups();
    process.exit(code);
  });
}

function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.unref();
    server.on("error", rej);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
  });
}

/** The program started by a test's session: our executable, with that test's HOME. */
export function programPids(home) {
  const pids = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== EXECUTABLE) continue;
      if (readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`HOME=${home}`)) pids.push(Number(entry));
    } catch {
      // gone, or not ours to read
    }
  }
  return pids;
}

/**
 * Kills the program of this test (SIGKILL, every process of its home) and
 * starts it again in the same folders; then waits until the desktop shows its
 * icons (`shown`, by default the modelled desktop's answer) and the
 * capture's flag is gone, as the start-up repair leaves them.
 */
export async function restartAfterKillShowsIcons(app, socket, flag, shown) {
  for (const pid of programPids(app.dirs.home)) process.kill(pid, "SIGKILL");
  await waitFor("the program's end", () => programPids(app.dirs.home).length === 0, { timeoutMs: 10000 });
  await app.newSession();
  await waitFor("the icons shown again", async () => {
    try {
      return shown ? shown() : (await control(socket, "desktop.read")).visible === true;
    } catch {
      return false;
    }
  });
  await waitFor("the flag deleted", () => !existsSync(flag));
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The X authority file of each display this process's sessions run on. */
const SESSION_AUTHORITIES = new Map();

/**
 * Calls `check` every `stepMs` until it gives a truthy value, and resolves to
 * that value; fails with `what` after `timeoutMs`, or as soon as `alive` says
 * the server is gone.
 */
export async function waitFor(what, check, { timeoutMs = 30000, stepMs = 100, alive } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (alive && !alive()) throw new Error(`${what}: the WebDriver server stopped`);
    if (Date.now() > end) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await sleep(stepMs);
  }
}

/**
 * Starts the program under a new WebDriver session.
 * Options: env (extra environment for the program), windowManager (openbox),
 * compositor (xcompmgr), startupTrace (set OMBRELUNE_STARTUP_TRACE to a file
 * in the temporary folder), control (set OMBRELUNE_CONTROL to a socket there),
 * binary (the program the driver starts in place of the executable),
 * desktop (the desktop session in place of the virtual screen: Xorg with the
 * dummy video driver and one output per entry of `outputs`, side by side
 * from the left, the first one primary; openbox, xcompmgr, a StatusNotifier
 * host on the bus, a dock panel along the bottom of the primary output and
 * the French keyboard layout; see desktop_session.mjs for its helpers;
 * desktop: "xfce" for an XFCE session on the same X server instead: xfconfd,
 * xfwm4 with its compositor, a top xfce4-panel reserving its strip, xfdesktop
 * with one wallpaper per monitor, the StatusNotifier host; see session.sh),
 * beforeProgram (an async function of the app, run once the X server and the
 * bus are up and before the program starts), iconManager ("xfdesktop",
 * "caja" or "nemo": the desktop-icon manager started in the session before the program;
 * see icon_managers.mjs for its helpers).
 */
export async function startApp(options = {}) {
  if (!existsSync(EXECUTABLE)) throw new Error(`no executable at ${EXECUTABLE}: build first (scripts/build.sh)`);
  // The Xorg session's timing suffers under load: scripts/e2e.sh runs its files one at a time.
  if (options.desktop && process.env.OMBRELUNE_E2E_SIDE_BY_SIDE === "1") {
    throw new Error("the desktop session runs in files of the serial group: put the line `// e2e: one at a time` in this file (scripts/e2e.sh)");
  }
  const base = options.reuseDirs?.base ?? mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
  const dirs = {
    base,
    home: join(base, "home"),
    config: join(base, "config"),
    data: join(base, "data"),
    cache: join(base, "cache"),
    state: join(base, "state"),
    runtime: join(base, "runtime"),
    desktop: join(base, "home", "Desktop"),
    run: join(base, "run"),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  // GLib reads the desktop folder from user-dirs.dirs.
  writeFileSync(join(dirs.config, "user-dirs.dirs"), 'XDG_DESKTOP_DIR="$HOME/Desktop"\n');

  const env = { ...process.env };
  for (const key of ["APPDATA", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"]) {
    delete env[key];
  }
  Object.assign(env, {
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_STATE_HOME: dirs.state,
    XDG_RUNTIME_DIR: dirs.runtime,
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
  });
  if (options.startupTrace) env.OMBRELUNE_STARTUP_TRACE = join(base, "startup-trace.txt");
  if (options.control) env.OMBRELUNE_CONTROL = join(dirs.runtime, "control.sock");
  if (options.iconManager) env.OMBRELUNE_E2E_ICONS = options.iconManager;
  Object.assign(env, options.env ?? {});

  const port = await freePort();
  // The desktop session brings its own X server (Xorg, dummy outputs) and
  // bus; the plain one runs under xvfb-run and dbus-run-session.
  const server = options.desktop
    ? spawn("bash", [SESSION_SCRIPT, String(port), dirs.run, "1", "1", options.desktop === "xfce" ? "xfce" : "desktop"], {
        env: {
          ...env,
          OMBRELUNE_E2E_OUTPUTS: (options.outputs ?? DESKTOP_OUTPUTS).join(" "),
          OMBRELUNE_E2E_TRAY_WATCHER: join(BUILD_DIR, "tray_watcher"),
          OMBRELUNE_E2E_PANEL: join(BUILD_DIR, "desktop_panel"),
        },
        detached: true,
        stdio: ["ignore", "pipe", "pipe"],
      })
    : spawn(
        "xvfb-run",
        [
          "-a",
          "-s",
          `-screen 0 ${options.screen ?? "1600x1000"}x24 -nolisten tcp`,
          "dbus-run-session",
          "--",
          "bash",
          SESSION_SCRIPT,
          String(port),
          dirs.run,
          options.windowManager ? "1" : "0",
          options.compositor ? "1" : "0",
        ],
        { env, detached: true, stdio: ["ignore", "pipe", "pipe"] },
      );
  let serverLog = "";
  const keep = (chunk) => {
    serverLog = (serverLog + chunk.toString()).slice(-20000);
  };
  server.stdout.on("data", keep);
  server.stderr.on("data", keep);
  let running = true;
  LIVE_GROUPS.add(server.pid);
  server.on("exit", () => {
    running = false;
  });

  const caps = new Capabilities();
  const app = {
    dirs,
    env,
    port,
    driver: undefined,
    display: undefined,
    bus: undefined,
    get serverLog() {
      return serverLog;
    },
    /**
     * Ends the session, the program and the X server, then removes the
     * temporary folders unless keepDirs is set (or OMBRELUNE_E2E_KEEP, to look
     * at them after a failure).
     */
    async stop({ keepDirs = false } = {}) {
      if (app.driver) {
        await Promise.race([app.driver.quit().catch(() => {}), sleep(10000)]);
        app.driver = undefined;
      }
      if (running) {
        try {
          process.kill(-server.pid, "SIGTERM");
        } catch {}
        await waitFor("server stop", () => !running, { timeoutMs: 5000 }).catch(() => {
          try {
            process.kill(-server.pid, "SIGKILL");
          } catch {}
        });
      }
      // Whatever the group still holds (a program that outlived its driver).
      try {
        process.kill(-server.pid, "SIGKILL");
      } catch {}
      LIVE_GROUPS.delete(server.pid);
      if (!keepDirs && !process.env.OMBRELUNE_E2E_KEEP) rmSync(base, { recursive: true, force: true });
    },
    /**
     * Stops the program and starts it again on the same folders (data folder,
     * web storage, desktop); resolves to the new app, which owns the folders.
     */
    async restart(more = {}) {
      await app.stop({ keepDirs: true });
      return startApp({ ...options, ...more, reuseDirs: dirs });
    },
    invoke: (name, args) => invokeIn(app.driver, name, args),
    /**
     * A new WebDriver session (a new program) on the same X server, bus and
     * folders: for tests that end the program themselves. The old session is
     * ended first (the driver serves one at a time).
     */
    async newSession() {
      if (app.driver) await Promise.race([app.driver.quit().catch(() => {}), sleep(5000)]);
      app.driver = await WebDriver.createSession(new Executor(new HttpClient(`http://127.0.0.1:${port}`)), caps);
      await app.driver.manage().setTimeouts({ script: options.scriptTimeoutMs ?? 20000 });
      return app.driver;
    },
    /** Reads the start-up trace ("<ms> <mark>" lines) as [{ms, mark}]. */
    startupTrace() {
      const file = env.OMBRELUNE_STARTUP_TRACE;
      if (!file || !existsSync(file)) return [];
      return readFileSync(file, "utf8")
        .split("\n")
        .filter(Boolean)
        .map((line) => {
          const [ms, ...rest] = line.split(" ");
          return { ms: Number(ms), mark: rest.join(" ") };
        });
    },
  };

  try {
    const url = `http://127.0.0.1:${port}`;
    await waitFor(
      "WebDriver server",
      async () => {
        try {
          const r = await fetch(`${url}/status`);
          return r.ok && (await r.json()).value?.ready;
        } catch {
          return false;
        }
      },
      { alive: () => running },
    );
    app.display = readFileSync(join(dirs.run, "display"), "utf8").trim();
    app.bus = readFileSync(join(dirs.run, "bus"), "utf8").trim();
    const authority = readFileSync(join(dirs.run, "xauthority"), "utf8").trim();
    if (authority) SESSION_AUTHORITIES.set(app.display, authority);

    // What must be on the session before the program starts (another
    // program holding a key, a tray), given the app with its display and bus.
    if (options.beforeProgram) await options.beforeProgram(app);
    caps.set("webkitgtk:browserOptions", { binary: options.binary ?? EXECUTABLE, args: ["--automation", ...(options.args ?? [])] });
    // Created directly on the executor: the driver needs no browserName, and
    // selenium's Builder insists on one.
    app.driver = await WebDriver.createSession(new Executor(new HttpClient(url)), caps);
    await app.driver.manage().setTimeouts({ script: options.scriptTimeoutMs ?? 20000 });
    return app;
  } catch (e) {
    const log = serverLog;
    await app.stop();
    throw new Error(`${e.message}\n--- WebDriver server output ---\n${log}`);
  }
}

/**
 * Calls a program command from the current page and returns
 * {ok: true, value} or {ok: false, error, errorType}.
 */
export function invokeIn(driver, name, args) {
  return driver.executeAsyncScript(
    function (name, args, done) {
      window.shell.invoke(name, args).then(
        (value) => done({ ok: true, value }),
        (error) => done({ ok: false, error: typeof error === "string" ? error : String(error), errorType: typeof error }),
      );
    },
    name,
    args,
  );
}

/**
 * Waits until the current page has drawn two more frames and runs no
 * transition or finite animation: what a hover, an opening or a change of
 * look set going has reached its end state.
 */
export async function transitionsDone(driver, timeoutMs = 10000) {
  await waitFor(
    "the page's transitions at their end",
    () =>
      driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(
          document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().endTime === Infinity))));`),
    { timeoutMs },
  );
}

/**
 * Waits until every compartment's widget body is drawn: each kind's body is
 * loaded apart, a moment after its frame, and a case reads the body itself.
 */
export async function widgetBodiesDrawn(driver, timeoutMs = 20000) {
  await waitFor(
    "the compartments' widget bodies drawn",
    () =>
      driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(document.querySelector(".widget-pending") === null)));`),
    { timeoutMs },
  );
}

/** Waits until the page has rendered something into #root; says what the page shows when it does not. */
export async function waitForRoot(driver, timeoutMs = 30000) {
  try {
    await driver.wait(
      () => driver.executeScript("const r = document.getElementById('root'); return !!r && r.childElementCount > 0;"),
      timeoutMs,
    );
  } catch (e) {
    let seen = "";
    try {
      const url = await driver.getCurrentUrl();
      const html = await driver.executeScript("return document.documentElement.outerHTML.slice(0, 1500)");
      seen = ` (page ${url}: ${html})`;
    } catch (inner) {
      seen = ` (page unreadable: ${inner.message})`;
    }
    throw new Error(`#root stayed empty for ${timeoutMs} ms${seen}`, { cause: e });
  }
}

/**
 * Makes the program's main window the session's current page: the session
 * may also hold a blank view the automation opened for itself.
 */
export async function focusMainWindow(driver) {
  await waitFor("the main window's page", async () => {
    for (const handle of await driver.getAllWindowHandles()) {
      await driver.switchTo().window(handle);
      if (/^app:\/\/localhost\/index\.html$/.test(await driver.getCurrentUrl())) return true;
    }
    return false;
  });
}

/** Switches `driver` to the window whose address holds `part`, once there is one; answers its handle. */
export function toWindow(driver, part) {
  return waitFor(`the ${part} window`, async () => {
    for (const handle of await driver.getAllWindowHandles()) {
      await driver.switchTo().window(handle);
      if ((await driver.getCurrentUrl()).includes(part)) return handle;
    }
    return null;
  });
}

/**
 * Ctrl+B pressed with real keys (xdotool) on the program's board window,
 * made active first: the sidebar's state flips on the page (a change of the
 * document, not yet saved). Resolves to whether the sidebar is now hidden.
 */
export async function toggleSidebarByKey(app) {
  const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  const x = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" });
  const id = await waitFor("the board on the X server", () => {
    try {
      return x("search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null;
    } catch {
      return null;
    }
  });
  x("windowactivate", "--sync", id);
  // Hidden, the sidebar may still peek out under the pointer.
  const hidden = () => app.driver.executeScript("return document.querySelector('.aside:not(.peek)') === null");
  const before = await hidden();
  const toggled = async () => (await hidden()) !== before;
  // A press that comes while the fresh window is still taking the focus may be lost: pressed again then.
  for (let press = 0; press < 3 && !(await toggled()); press++) {
    x("key", "--clearmodifiers", "ctrl+b");
    await waitFor("the sidebar toggled on the page", toggled, { timeoutMs: 1000, stepMs: 20 }).catch(() => {});
  }
  if (!(await toggled())) throw new Error("Ctrl+B did not toggle the sidebar");
  return !before;
}

/** The session's environment for a program started by the test itself. */
export const sessionEnv = (app) => ({
  ...app.env,
  DISPLAY: app.display,
  XAUTHORITY: xauthorityOf(app.display),
  DBUS_SESSION_BUS_ADDRESS: app.bus,
});

/** Runs the executable as a user would start it again; resolves to its exit code and output. */
export function startAgain(app, args = []) {
  const env = sessionEnv(app);
  delete env.OMBRELUNE_CONTROL;
  const child = spawn(EXECUTABLE, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  return new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, output })));
}

/** The path of the program's data file, from the page's data_path command. */
export async function dataFilePath(app) {
  const dir = await app.invoke("data_path", {});
  if (!dir.ok) throw new Error(`data_path: ${dir.error}`);
  return join(dir.value, "nusk-data.json");
}

/** The data file's document, or null while it is missing or not whole JSON. */
export function readDataFile(file) {
  try {
    return JSON.parse(readFileSync(file, "utf8"));
  } catch {
    return null;
  }
}

/** The program's own folder in XDG_CONFIG_HOME (the test environment sets no APPDATA). */
const APP_IDENTIFIER = "fr.ostrel-qen.ombrelune";

/**
 * Writes `text` as the data file of the session folders under `base`, in a
 * folder only the owner reads, as the program makes it; answers its path.
 */
export function seedDataFile(base, text) {
  const dir = join(base, "config", APP_IDENTIFIER);
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  const file = join(dir, "nusk-data.json");
  writeFileSync(file, text, { mode: 0o600 });
  return file;
}

/**
 * Starts the program on `doc`, written as its data file before the start
 * (in the folders of options.reuseDirs if given); `options` are those of
 * startApp. Resolves to {app, dataFile} once the main window is the current
 * page and its root has rendered; a start that fails leaves no program running.
 */
export async function startOnDocument(doc, options = {}) {
  const base = options.reuseDirs?.base ?? mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
  const dataFile = seedDataFile(base, JSON.stringify(doc));
  let app;
  try {
    app = await startApp({ ...options, reuseDirs: { base } });
  } catch (e) {
    if (!options.reuseDirs) rmSync(base, { recursive: true, force: true });
    throw e;
  }
  try {
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await widgetBodiesDrawn(app.driver);
    return { app, dataFile };
  } catch (e) {
    await app.stop();
    throw e;
  }
}

/**
 * A document that shows the board, welcome seen: one group "Général" and one
 * layout, "Principale", holding `panels`; `extra` adds or replaces keys.
 */
export function boardDocument(panels, extra = {}) {
  return {
    v: 1,
    groups: ["Général"],
    tiles: [],
    workspaces: [],
    boardOn: true,
    welcomed: true,
    activeLayout: "L",
    layouts: [{ id: "L", name: "Principale", panels }],
    ...extra,
  };
}

/**
 * A document in desktop mode with every screen transparent: one layout,
 * "Principale", holding `panels`.
 */
export function transparentDesktopDocument(panels) {
  return boardDocument(panels, { groups: ["Bureau"], desktopMode: true, veilScreens: ["*"] });
}

/** One request on the control channel; resolves to its result, rejects with its error. */
export function control(socketPath, cmd, args = {}) {
  return new Promise((resolve, reject) => {
    const socket = createConnection(socketPath);
    let text = "";
    socket.on("error", reject);
    socket.on("data", (chunk) => {
      text += chunk.toString();
      const end = text.indexOf("\n");
      if (end < 0) return;
      socket.end();
      const answer = JSON.parse(text.slice(0, end));
      if (answer.ok) resolve(answer.result);
      else reject(new Error(`${cmd}: ${answer.error}`));
    });
    socket.write(JSON.stringify({ id: 1, cmd, args }) + "\n");
  });
}

/** Chooses the entry `text` (at any depth) of the native menu shown, through the control channel. */
export async function chooseMenuEntry(socketPath, text) {
  const menu = await waitFor("the native menu", () => control(socketPath, "menu.current"), { timeoutMs: 10000 });
  const flat = (items) => items.flatMap((e) => [e, ...flat(e.items ?? e.children ?? [])]);
  const entry = flat(menu.items).find((e) => e.text === text);
  if (!entry) throw new Error(`no entry "${text}" in ${JSON.stringify(flat(menu.items).map((e) => e.text))}`);
  await control(socketPath, "menu.choose", { id: entry.id });
}

/**
 * The X authority file xvfb-run made for this display: the one the session
 * reported, else the newest one that names the display. Files are tried
 * newest first, so stale ones left by earlier runs cost nothing.
 */
export function xauthorityOf(display) {
  // The file xvfb-run made for a session this process started: exact even
  // when another session elsewhere used the same display name.
  const own = SESSION_AUTHORITIES.get(display);
  if (own && existsSync(own)) return own;
  const number = display.replace(/^.*:/, "").replace(/\..*$/, "");
  const files = [];
  for (const dir of readdirSync(tmpdir()).filter((d) => d.startsWith("xvfb-run."))) {
    const file = join(tmpdir(), dir, "Xauthority");
    try {
      files.push({ file, mtime: statSync(file).mtimeMs });
    } catch {}
  }
  files.sort((a, b) => b.mtime - a.mtime);
  for (const { file } of files) {
    try {
      const list = execFileSync("xauth", ["-f", file, "list"], { encoding: "utf8" });
      if (list.split("\n").some((line) => line.split(/\s+/)[0]?.endsWith(`:${number}`))) return file;
    } catch {}
  }
  return null;
}

/**
 * A first start on an empty document greets with the template picker over
 * the whole window; closes it (the program saves that it was seen) and waits
 * until no overlay is left, so clicks reach the frame.
 */
export async function closeWelcome(driver) {
  const close = await driver.wait(
    async () =>
      (
        await driver.findElements(
          By.xpath("//div[contains(@class, 'dialog')][.//h2[normalize-space(.)='Bienvenue dans Ombrelune']]//button[@aria-label='Fermer']"),
        )
      )[0] ?? null,
    10000,
    "the welcome picker",
  );
  await close.click();
  await driver.wait(async () => (await driver.findElements(By.css(".overlay"))).length === 0, 5000, "the welcome picker to close");
}

/**
 * A picture of the window (PNG, base64). Without a graphics device the
 * program paints its pages without composited layers, and the driver's
 * screenshot then waits for the next painted update, which a page that shows
 * no change never sends: while the picture is taken, a one-pixel mark in the
 * window's bottom right corner changes at every frame (at 1 % opacity, so
 * that no pixel a test reads moves).
 */
export async function screenshot(driver) {
  await driver.executeScript(`
    const mark = document.createElement("div");
    mark.id = "e2e-repaint";
    mark.style.cssText = "position: fixed; right: 0; bottom: 0; width: 1px; height: 1px; z-index: 2147483647; pointer-events: none";
    document.documentElement.append(mark);
    let odd = false;
    const tick = () => {
      if (!mark.isConnected) return;
      odd = !odd;
      mark.style.background = odd ? "rgba(0, 0, 0, 0.01)" : "rgba(255, 255, 255, 0.01)";
      requestAnimationFrame(tick);
    };
    tick();`);
  try {
    return await driver.takeScreenshot();
  } finally {
    await driver.executeScript(`document.getElementById("e2e-repaint")?.remove();`);
  }
}

function check(ok, what) {
  if (!ok) throw new Error(`decodePng: not ${what}`);
}

/** Decodes an 8-bit, non-interlaced RGB or RGBA PNG into {width, height, pixel(x, y)}. */
export function decodePng(buffer) {
  check(buffer.subarray(1, 4).toString("latin1") === "PNG", "a PNG picture");
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.subarray(offset + 4, offset + 8).toString("latin1");
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      check(body[8] === 8, "8 bits per channel");
      check(body[12] === 0, "not interlaced");
      channels = { 2: 3, 6: 4 }[body[9]];
      check(channels, `colour type ${body[9]}`);
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 0xff;
    }
  }
  return {
    width,
    height,
    pixel: (x, y) => [...out.subarray(y * stride + x * channels, y * stride + x * channels + 3)],
  };
}

/**
 * The X pointer over the program's page, in the page's own (viewport)
 * pixels: the offset of the page on the screen is read once from where a
 * real motion lands.
 */
export async function realPointer(app) {
  const xauth = xauthorityOf(app.display);
  if (!xauth) throw new Error("no X authority file for " + app.display);
  const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauth };
  const xdo = (...args) => execFileSync("xdotool", args.map(String), { env });
  await app.driver.executeScript(
    "window.__e2ePoint = null; document.addEventListener('mousemove', (e) => { window.__e2ePoint = [e.clientX, e.clientY]; }, true);",
  );
  const rect = await app.driver.manage().window().getRect();
  const probe = [rect.x + 300, rect.y + 300];
  xdo("mousemove", probe[0] - 5, probe[1] - 5);
  xdo("mousemove", ...probe);
  const seen = await waitFor("a real pointer motion on the page", () => app.driver.executeScript("return window.__e2ePoint"), { timeoutMs: 5000 });
  const origin = [probe[0] - seen[0], probe[1] - seen[1]];
  const at = (x, y) => [Math.round(origin[0] + x), Math.round(origin[1] + y)];
  return {
    /** Where the page's (0, 0) stands on the screen. */
    origin,
    move: (x, y) => xdo("mousemove", ...at(x, y)),
    click: async (x, y) => {
      xdo("mousemove", ...at(x, y));
      await sleep(50);
      xdo("click", "1");
    },
    key: (name) => xdo("key", name),
    /** Real key presses for each character of `text`. */
    type: (text) => xdo("type", "--delay", "30", text),
    /** `clicks` notches of the wheel down (up when negative) where the pointer stands. */
    wheel: (clicks) => {
      for (let i = 0; i < Math.abs(clicks); i++) xdo("click", clicks > 0 ? "5" : "4");
    },
  };
}

/** The centre of the first element matching `css`, in viewport pixels, or null. */
export const centreOf = (driver, css) =>
  driver.executeScript(
    "const e = document.querySelector(arguments[0]); if (!e) return null; const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
    css,
  );

/** Whether what the engine finds under the viewport point (x, y) lies inside `css`. */
export const hitInside = (driver, [x, y], css) =>
  driver.executeScript("return document.elementFromPoint(arguments[0], arguments[1])?.closest(arguments[2]) != null", x, y, css);

/** A loopback HTTPS server with a certificate made for this run; resolves to {port, ca, requests, close}. */
export async function startHttpsServer(dir, handler) {
  const key = join(dir, "key.pem");
  const cert = join(dir, "cert.pem");
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"], { stdio: "ignore" });
  const requests = [];
  const server = createHttpsServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
    requests.push(req.url);
    handler(req, res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { port: server.address().port, ca: cert, requests, close: () => new Promise((r) => server.close(r)) };
}
