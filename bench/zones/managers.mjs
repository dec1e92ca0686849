// Arrangements of the real desktop icons, per desktop-icon manager the
// program moves on Linux: the real executable in desktop mode on a
// transparent screen (openbox, xcompmgr), the manager started in the same
// session under throw-away HOME and XDG folders and bus (the end-to-end
// harness's iconManager), over a desktop folder of 12 files and 2 folders.
// One arrangement is `desktop_icons_place` with the moves of six documents
// from their places to a column four cells to the right (then back: the next
// arrangement). Seen from outside the program, by bench/zones/desk_watch.c:
//  - shown: from the call to the last change of the screen's pixels (the
//    root window as the compositor paints it) in the boxes the icons leave
//    and reach, after which they stay as they are for 2.5 s; the boxes come
//    from the manager's own answer read back after a first arrangement;
//  - redraws: the XDamage rectangles of the manager's desktop windows
//    (whichever it maps, a restart maps a new one), grouped into frames
//    (rectangles 8 ms apart or less) and into bursts (40 ms apart: what the
//    eye takes as one redraw); a frame or a burst whose rectangles sum to half
//    the window or more counts as a redraw of the whole desktop;
//  - the answer: when the call resolves in the page.
// The anchor, in the same session in turn with the arrangements: the
// manager's own restart (its quit command, then its start command), timed and
// counted the same way from the quit.
// Options: --managers LIST (xfdesktop,caja,nemo), --rounds N (5), --exe PATH,
// --trace DIR (the watcher's lines of each observation, one file each).
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";

const { values: opts } = parseArgs({
  options: {
    managers: { type: "string", default: "xfdesktop,caja,nemo" },
    rounds: { type: "string", default: "5" },
    exe: { type: "string" },
    trace: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { BUILD_DIR, ROOT, focusMainWindow, sessionEnv, sleep, startOnDocument, transparentDesktopDocument, waitFor } = await import(
  "../../tests/e2e/harness.mjs"
);
const { cajaDesktopShown, nemoDesktopShown } = await import("../../tests/e2e/icon_managers.mjs");
const ROUNDS = Number(opts.rounds);

// The watcher, built next to the program when its source is newer.
const SOURCE = join(ROOT, "bench", "zones", "desk_watch.c");
const WATCH = join(BUILD_DIR, "bench-zones", "desk_watch");
if (!existsSync(WATCH) || statSync(WATCH).mtimeMs < statSync(SOURCE).mtimeMs) {
  mkdirSync(join(BUILD_DIR, "bench-zones"), { recursive: true });
  execFileSync("cc", ["-O2", "-o", WATCH, SOURCE, "-lX11", "-lXdamage", "-lXfixes"], { stdio: "inherit" });
}

/** How each manager quits, starts and says that its icons are up again (as tests/e2e/session.sh starts it). */
const MANAGERS = {
  xfdesktop: {
    quit: ["xfdesktop", "--quit"],
    start: ["xfdesktop", "--disable-wm-check"],
    up: (app) => /window id/.test(run(app, "xprop", "-root", "XFCE_DESKTOP_WINDOW")),
  },
  caja: { quit: ["caja", "-q"], start: ["caja", "-n", "--force-desktop"], up: cajaDesktopShown },
  nemo: { quit: ["nemo-desktop", "--quit"], start: ["nemo-desktop"], up: nemoDesktopShown },
};

const DOCS = ["Compte rendu.txt", "Contrat.txt", "Devis.txt", "Facture.txt", "Notes.txt", "Rapport.txt"];
const OTHERS = ["Budget.xlsx", "Photo.jpg", "Musique.mp3", "Archive.zip", "Film.mp4", "Liste.csv"];

function run(app, cmd, ...args) {
  try {
    return execFileSync(cmd, args.map(String), { env: sessionEnv(app), encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return "";
  }
}

const median = (xs) => {
  const s = xs.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
let traces = 0;
const ms = () => Number(process.hrtime.bigint()) / 1e6;

/**
 * Runs `action` under the watcher over `boxes`; resolves, once nothing
 * changed for 2.5 s (at most 30 s), to {shown, answer, paints, whole, windows}:
 * the whole-desktop frames (paints) and bursts (whole).
 */
async function observe(app, boxes, action) {
  const w = spawn(WATCH, boxes.map((b) => `${b.x},${b.y},${b.w},${b.h}`), { env: sessionEnv(app), stdio: ["pipe", "pipe", "inherit"] });
  const exited = new Promise((r) => w.on("exit", r));
  const lines = [];
  let ready;
  const isReady = new Promise((r) => (ready = r));
  createInterface({ input: w.stdout }).on("line", (l) => (l === "R" ? ready(true) : lines.push({ at: ms(), l })));
  if (!(await Promise.race([isReady, exited.then(() => false)]))) throw new Error(`${WATCH} ended before it watched`);
  const t0 = ms();
  const answered = action().then(() => ms());
  const end = t0 + 30000;
  let answer;
  for (;;) {
    await sleep(100);
    if (answer === undefined) answer = await Promise.race([answered, sleep(0).then(() => undefined)]);
    const lastSeen = lines.length ? lines[lines.length - 1].at : t0;
    if ((answer !== undefined && ms() - Math.max(lastSeen, answer) > 2500) || ms() > end) break;
  }
  w.stdin.end();
  await exited;
  if (opts.trace) {
    mkdirSync(opts.trace, { recursive: true });
    writeFileSync(join(opts.trace, `${++traces}.txt`), `t0 ${t0}\n` + lines.map((x) => x.l).join("\n") + "\n");
  }
  const after = lines.map((x) => x.l.split(" ")).filter((f) => Number(f[1]) >= t0);
  const changes = after.filter((f) => f[0] === "C").map((f) => Number(f[1]));
  const damage = after.filter((f) => f[0] === "D").map((f) => ({ t: Number(f[1]), area: f[5] * f[6], whole: f[7] * f[8] }));
  // The damage grouped into runs `gap` ms apart; those that cover half the window or more.
  const wholeRuns = (gap) => {
    const runs = [];
    for (const d of damage) {
      const r = runs[runs.length - 1];
      if (r && d.t - r.last <= gap) {
        r.last = d.t;
        r.area += d.area;
      } else runs.push({ last: d.t, area: d.area, whole: d.whole });
    }
    return runs.filter((r) => r.area >= r.whole / 2).length;
  };
  return {
    shown: changes.length ? Math.max(...changes) - t0 : NaN,
    answer: answer === undefined ? NaN : answer - t0,
    paints: wholeRuns(8),
    whole: wholeRuns(40),
    windows: after.filter((f) => f[0] === "N").length,
  };
}

// The managers this script started again, ended with it whatever ends it.
const started = [];
process.on("exit", () => {
  for (const c of started) if (c.exitCode === null && c.signalCode === null) c.kill("SIGKILL");
});

for (const name of opts.managers.split(",").filter(Boolean)) {
  const m = MANAGERS[name];
  if (!m) throw new Error(`no manager named ${name} (${Object.keys(MANAGERS).join(", ")})`);
  const { app } = await startOnDocument(transparentDesktopDocument([]), {
    windowManager: true,
    compositor: true,
    control: true,
    iconManager: name,
  });
  try {
    mkdirSync(join(app.dirs.desktop, "Projets"));
    mkdirSync(join(app.dirs.desktop, "Photos"));
    for (const n of [...DOCS, ...OTHERS]) writeFileSync(join(app.dirs.desktop, n), n);
    await focusMainWindow(app.driver);
    const invoke = (cmd, args = {}) =>
      app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.shell.invoke(arguments[0], arguments[1]).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e?.message ?? e) }));`,
        cmd,
        args,
      );
    const read = async () => {
      const r = await invoke("desktop_icons");
      if (!r.ok) throw new Error(`desktop_icons: ${r.e}`);
      return r.v;
    };
    const first = await waitFor(`${name}'s icons`, async () => {
      const r = await invoke("desktop_icons");
      return r.ok && DOCS.every((d) => r.v.icons.some((i) => i.name === d)) ? r.v : null;
    }, { timeoutMs: 20000 });
    const at = (icons, n) => icons.find((i) => i.name === n);
    const left = Math.min(...first.icons.map((i) => i.x));
    const top = Math.min(...first.icons.map((i) => i.y));
    const from = DOCS.map((n) => [n, at(first.icons, n).x, at(first.icons, n).y]);
    const asked = DOCS.map((n, k) => [n, left + 4 * first.cell_w, top + k * first.cell_h]);
    // The first arrangement, not counted, gives the places the manager keeps.
    const r = await invoke("desktop_icons_place", { moves: asked });
    if (!r.ok) throw new Error(`desktop_icons_place: ${r.e}`);
    await sleep(3000);
    const placed = await read();
    const to = DOCS.map((n) => [n, at(placed.icons, n).x, at(placed.icons, n).y]);
    const box = ([, x, y]) => ({ x: Math.max(0, x), y: Math.max(0, y), w: first.cell_w, h: first.cell_h });
    const boxes = [...from.map(box), ...to.map(box)];
    const place = (moves) => () =>
      invoke("desktop_icons_place", { moves }).then((v) => {
        if (!v.ok || v.v !== moves.length) throw new Error(`desktop_icons_place: ${JSON.stringify(v)}`);
      });
    const restart = async () => {
      run(app, ...m.quit);
      await waitFor(`${name} quit`, () => !m.up(app), { timeoutMs: 15000, stepMs: 20 });
      const child = spawn(m.start[0], m.start.slice(1), { env: sessionEnv(app), stdio: "ignore" });
      started.push(child);
      await waitFor(`${name} up again`, () => m.up(app), { timeoutMs: 15000, stepMs: 20 });
    };
    const rows = { arrange: [], restart: [] };
    // Back to the first places, then in turn: an arrangement there, one back, a restart.
    rows.arrange.push(await observe(app, boxes, place(from)));
    for (let n = 0; n < ROUNDS; n++) {
      rows.arrange.push(await observe(app, boxes, place(to)));
      rows.restart.push(await observe(app, boxes, restart));
      rows.arrange.push(await observe(app, boxes, place(from)));
    }
    rows.arrange.shift();
    const check = await read();
    const back = DOCS.every((n, k) => at(check.icons, n).x === from[k][1] && at(check.icons, n).y === from[k][2]);
    const fmt = (k, f = (v) => v.toFixed(0)) => (xs) => `${f(median(xs.map((x) => x[k])))} (${xs.map((x) => f(x[k])).join(" ")})`;
    const show = (label, xs, answer) =>
      console.log(
        `${name.padEnd(9)} ${label.padEnd(12)} affichées ${fmt("shown")(xs)} ms ;${answer ? ` réponse ${fmt("answer")(xs)} ms ;` : ""} ` +
          `images du bureau entier ${fmt("paints")(xs)} ; salves ${fmt("whole")(xs)} ; fenêtres neuves ${fmt("windows")(xs)}`,
      );
    show("rangement", rows.arrange, true);
    show("redémarrage", rows.restart, false);
    const ratio = median(rows.arrange.map((x) => x.shown)) / median(rows.restart.map((x) => x.shown));
    const whole = (xs) => median(xs.map((x) => x.whole));
    console.log(
      `icônes de ${name}, du rangement à l'écran : ${median(rows.arrange.map((x) => x.shown)).toFixed(0)} ms ancre (son redémarrage) ` +
        `${median(rows.restart.map((x) => x.shown)).toFixed(0)} ms ${ratio.toFixed(2)} × ; ` +
        `salves de redessins du bureau entier ${whole(rows.arrange)} / ${whole(rows.restart)} ; icônes revenues à leur place : ${back ? "oui" : "NON"}`,
    );
  } finally {
    await app.stop();
    for (const c of started.splice(0)) if (c.exitCode === null && c.signalCode === null) c.kill("SIGKILL");
  }
}
