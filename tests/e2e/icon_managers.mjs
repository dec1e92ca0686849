// Helpers for the end-to-end cases that run a real desktop-icon manager in
// their session (startApp's iconManager): commands run on the session's
// display and bus, xfdesktop's own store and grid, the files' dates, a crop of
// the screen and a hand drag with the real pointer.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { control, waitFor, xauthorityOf } from "./harness.mjs";

/** Runs a program on the session's display and bus, with the test's folders; its output. */
export function inSession(app, cmd, ...args) {
  return execFileSync(cmd, args.map(String), {
    env: { ...app.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display), DBUS_SESSION_BUS_ADDRESS: app.bus },
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
}

/** xfconf's value of an xfce4-desktop property, or null when it is not set. */
export function xfconf(app, property) {
  try {
    return inSession(app, "xfconf-query", "-c", "xfce4-desktop", "-p", property).trim();
  } catch {
    return null;
  }
}

/** The root's _NET_WORKAREA for workspace 0: {x, y, w, h}. */
export function workarea(app) {
  const m = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(inSession(app, "xprop", "-root", "_NET_WORKAREA"));
  if (!m) throw new Error("no _NET_WORKAREA");
  return { x: +m[1], y: +m[2], w: +m[3], h: +m[4] };
}

/**
 * xfdesktop's grid over a work area at its default icon size (48) and
 * theme: square cells of 1.9 × 48 + 12 px, 8 px in from the work area, the
 * space left spread between the cells (xfdesktop's own sums, whole pixels).
 */
export function xfdesktopGrid(area) {
  const cell = 1.9 * 48 + 12;
  const axis = (origin, length) => {
    const inner = length - 16;
    const n = Math.max(Math.trunc((inner - 16) / cell), 0);
    const rest = Math.trunc(inner - n * cell);
    const spacing = n > 1 ? Math.trunc((rest - 16) / (n - 1)) : 1;
    const margin = Math.trunc((rest - (n - 1) * spacing) / 2);
    return { start: origin + 8 + margin, step: cell + spacing, n };
  };
  const x = axis(area.x, area.w);
  const y = axis(area.y, area.h);
  return {
    cell,
    rows: y.n,
    cols: x.n,
    rcName: `icons.screen0-${area.w - 16}x${area.h - 16}.rc`,
    corner: (row, col) => ({ x: Math.trunc(x.start + col * x.step), y: Math.trunc(y.start + row * y.step) }),
  };
}

/**
 * xfdesktop's store as it wrote it: {name: {row, col, x, y}}, each cell with
 * its corner on the screen; an icon of the desktop folder by its file's name,
 * the others (home, trash, file system) by their group's name.
 */
export function xfdesktopPlaces(app, grid) {
  const text = readFileSync(join(app.dirs.config, "xfce4", "desktop", grid.rcName), "utf8");
  const out = {};
  let group = null;
  for (const line of text.split("\n")) {
    const g = /^\[(.*)\]$/.exec(line.trim());
    if (g) {
      group = g[1].startsWith(app.dirs.desktop + "/") ? g[1].slice(app.dirs.desktop.length + 1) : g[1];
      if (group.startsWith("xfdesktop-version")) group = null;
      else out[group] = {};
      continue;
    }
    const e = /^(row|col)=(\d+)$/.exec(line.trim());
    if (group !== null && e) out[group][e[1]] = Number(e[2]);
  }
  for (const [k, p] of Object.entries(out)) {
    if (p.row === undefined || p.col === undefined) delete out[k];
    else Object.assign(p, grid.corner(p.row, p.col));
  }
  return out;
}

/** The modification time of the rc file xfdesktop keeps (ms), or 0. */
export function xfdesktopSaved(app, grid) {
  try {
    return statSync(join(app.dirs.config, "xfce4", "desktop", grid.rcName)).mtimeMs;
  } catch {
    return 0;
  }
}

/** Each file of the desktop folder with its modification and change times and size. */
export function fileDates(app) {
  return Object.fromEntries(
    readdirSync(app.dirs.desktop).map((n) => {
      const s = statSync(join(app.dirs.desktop, n));
      return [n, `${s.mtimeMs} ${s.ctimeMs} ${s.size}`];
    }),
  );
}

/** Saves what the screen shows (the root window, composited) into a PNG file. */
export function screenshot(app, file) {
  inSession(app, "import", "-window", "root", file);
  return file;
}

/** A signature of a rectangle of a screenshot (ImageMagick's hash of the crop). */
export function cropSignature(app, file, { x, y, w, h }) {
  return inSession(app, "convert", file, "-crop", `${w}x${h}+${x}+${y}`, "+repage", "-format", "%#", "info:").trim();
}

/** A drag with the real pointer, in steps (a single jump starts no drag). */
export async function handDrag(app, from, to) {
  const x = (...args) => inSession(app, "xdotool", ...args);
  x("mousemove", from.x, from.y, "mousedown", "1");
  for (let step = 1; step <= 10; step++) {
    await new Promise((r) => setTimeout(r, 80));
    x("mousemove", Math.round(from.x + ((to.x - from.x) * step) / 10), Math.round(from.y + ((to.y - from.y) * step) / 10));
  }
  await new Promise((r) => setTimeout(r, 150));
  x("mouseup", "1");
}

/**
 * The grids of caja and nemo-desktop, which keep the corner of each icon's
 * picture (48 px) in their files' GIO metadata: the cell's size and the
 * picture's offset in it (nemo's cells are centred over the screen, 20 px
 * in at 1600 px wide; caja's start 10 px in), and the key file with their
 * automatic-layout flag.
 */
export const GIO_MANAGERS = {
  caja: { attribute: "caja-icon-position", cellW: 156, cellH: 80, dx: 54, dy: 12, keyFile: ["caja", "desktop-metadata"], autoLayout: ["directory", "caja-icon-view-auto-layout"] },
  nemo: { attribute: "nemo-icon-position", cellW: 130, cellH: 100, dx: 41, dy: 7, keyFile: ["nemo", "desktop-metadata"], autoLayout: ["desktop-monitor-0", "nemo-icon-view-auto-layout"] },
};
export const PICTURE = 48;

/**
 * A manager's places of the desktop folder's files as its GIO metadata
 * holds them: {name: {x, y, px, py}}, (px, py) the picture's corner it keeps
 * and (x, y) the corner of its cell.
 */
export function metadataPlaces(app, m) {
  const out = {};
  for (const name of readdirSync(app.dirs.desktop)) {
    const text = inSession(app, "gio", "info", "-a", `metadata::${m.attribute}`, join(app.dirs.desktop, name));
    const at = new RegExp(`metadata::${m.attribute}:\\s*(-?\\d+),(-?\\d+)`).exec(text);
    if (at) out[name] = { px: +at[1], py: +at[2], x: +at[1] - m.dx, y: +at[2] - m.dy };
  }
  return out;
}

/** Turns the manager's automatic layout on in its key file, as its "Organiser" entry would, other keys kept. */
export function turnAutoLayoutOn(app, m) {
  const file = join(app.dirs.config, ...m.keyFile);
  const [group, key] = m.autoLayout;
  const lines = readFileSync(file, "utf8").split("\n").filter((l) => !l.startsWith(`${key}=`));
  const at = lines.indexOf(`[${group}]`);
  if (at < 0) lines.push(`[${group}]`, `${key}=true`);
  else lines.splice(at + 1, 0, `${key}=true`);
  writeFileSync(file, lines.join("\n"));
}

/** Whether caja's desktop window (root property CAJA_DESKTOP_WINDOW_ID) is there. */
export function cajaDesktopShown(app) {
  const id = /window id # (0x[0-9a-f]+)/.exec(inSession(app, "xprop", "-root", "CAJA_DESKTOP_WINDOW_ID"))?.[1];
  if (!id) return false;
  try {
    return /IsViewable/.test(inSession(app, "xwininfo", "-id", id));
  } catch {
    return false;
  }
}

/** Whether nemo-desktop shows its icon view (its window named "Desktop"; the blank one it puts there when hidden has no name). */
export function nemoDesktopShown(app) {
  // The walk of the tree fails when a window goes away under it, as nemo's do when it changes its layout: walk again.
  for (let attempt = 0; ; attempt++) {
    try {
      return /"Desktop": \("nemo-desktop"/.test(inSession(app, "xwininfo", "-root", "-tree"));
    } catch (e) {
      if (attempt === 20) throw e;
    }
  }
}

/**
 * Chooses "Ranger les icônes de cette zone" in a zone's compartment menu,
 * opened by a right click with the real pointer on its header (the page
 * covers the screen from (0, 0): the header's place on the page is its place
 * on the screen, and the press reaches the page once the input region holds it).
 * `ready` runs once the header can be pressed, before the press: what the
 * screen shows then is the page as the user sees it.
 */
export async function arrangeFromMenu(app, socket, zoneId, ready = () => {}) {
  const head = await waitFor("the zone's header", () =>
    app.driver.executeScript(`
      if (document.documentElement.getAttribute("data-veil") !== "on") return null;
      const h = document.querySelector('.panel[data-panel="${zoneId}"] .phead');
      if (!h) return null;
      const r = h.getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`),
  );
  await waitFor("the header in the input region", () => control(socket, "windows.hit", { label: "main", x: head[0], y: head[1] }), { timeoutMs: 10000 });
  await ready();
  inSession(app, "xdotool", "mousemove", head[0], head[1], "click", "3");
  const menu = await waitFor("the native menu", () => control(socket, "menu.current"));
  const flat = (items) => items.flatMap((i) => [i, ...flat(i.items ?? [])]);
  const entry = flat(menu.items).find((i) => i.text === "Ranger les icônes de cette zone");
  if (!entry) throw new Error(`no arranging entry in ${JSON.stringify(menu.items.map((i) => i.text))}`);
  await control(socket, "menu.choose", { id: entry.id });
}
