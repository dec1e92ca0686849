// Rest benchmark: what a board costs while nobody touches it. Each board runs
// in a fresh program (its own HOME and XDG folders, the document written
// before the start, no automation), settles, then the CPU time and wake-ups
// (context switches of every thread) of the program and its web processes are
// counted over a window (15 s after its web process started, then 40 s by
// default). The boards run in turns,
// one after the other, round after round, each beside the anchors of the same
// round:
//  - "complet": one compartment of every content kind (a desktop zone aside,
//    which lives in desktop mode), the clock with its seconds, the slideshow
//    on two pictures every 5 s, the music compartment on a playing session;
//  - "vide": the board without a compartment;
//  - "<kind>": that kind alone on the board;
//  - "page nue": the bare page (bench/anchor/), in the program's window size;
//  - "jauges": the bare page drawing as many 7 px gauges as the system
//    compartment shows, every fill changed every 2 s with its .5 s transition
//    (the anchor of "system");
//  - "fondu": the bare page cross-fading the same two pictures every 5 s in
//    a box of the slideshow compartment's size (the anchor of "slideshow");
//  - "bureau transparent": desktop mode, every screen transparent, a clock
//    and a notes compartment, beside "page nue transparente" (the bare page
//    in a transparent window of the screen's size); both with openbox and
//    xcompmgr running, started for these two and ended after.
// The report prints each board's share of a core (program and web processes
// apart), wake-ups a second, then the rows of the figures table.
// Options: --seconds S (40), --settle S (15), --rounds N (1), --boards a,b,…
// (the default: every board above), --exe PATH; --print-doc BOARD prints the
// document of one of the program's boards and ends (to profile it by hand).
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { median, ratio, runAnchor, runEnv, treeUsage } from "../anchor/anchor.mjs";
import { boardDocument, control } from "../../tests/e2e/harness.mjs";

const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const { values: opts } = parseArgs({
  options: {
    seconds: { type: "string", default: "40" },
    settle: { type: "string", default: "15" },
    rounds: { type: "string", default: "1" },
    boards: { type: "string" },
    "print-doc": { type: "string" },
    exe: { type: "string", default: join(process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build"), "ombrelune") },
  },
});
const WINDOW_MS = Number(opts.seconds) * 1000;
const SETTLE_MS = Number(opts.settle) * 1000;
const ROUNDS = Number(opts.rounds);
if (!existsSync(opts.exe)) {
  console.error(`pas d'exécutable : ${opts.exe}`);
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const APP_FOLDER = "fr.ostrel-qen.ombrelune";
const SCREEN = { w: 1600, h: 1000 }; // bench/in-session.sh's screen
const WINDOW = { w: 960, h: 640 }; // the main window's default size
const SLIDE_EVERY = 5;
const PICTURES = ["beton-bleu.jpg", "tempete.jpg"].map((n) => join(ROOT, "resources", "photos", n));

const base = mkdtempSync(join(tmpdir(), "ombrelune-rest-"));
const pictures = join(base, "photos");
mkdirSync(pictures);
for (const p of PICTURES) copyFileSync(p, join(pictures, p.split("/").pop()));
const folder = join(base, "dossier");
mkdirSync(folder);
for (let i = 0; i < 12; i++) writeFileSync(join(folder, `note-${i}.txt`), `note ${i}\n`);

// One compartment of each kind, with what makes it live: the clock shows its
// seconds, the slideshow turns, the music session plays.
const KINDS = {
  tiles: { source: "Général" },
  folder: { folder: folder },
  clock: { clock: { seconds: true } },
  agenda: {},
  month: {},
  notes: { notes: "Des notes." },
  todo: { todos: [{ id: "a", text: "Une tâche", done: false }] },
  music: {},
  weather: {},
  timer: {},
  slideshow: { slide: { path: pictures, every: SLIDE_EVERY, random: false } },
  system: {},
  countdown: { countdown: [{ id: "c", label: "Vacances", date: "2030-07-01" }] },
  worldclock: {},
  actions: {},
  clipboard: {},
};
// Alone, a compartment is 8 columns of the 24 by 8 rows of 40 px; on the
// full board, 6 by 3, four a row, so that all sixteen fit in the window.
const SIZE = { w: 8, h: 8 };
const FULL_SIZE = { w: 6, h: 3 };
function panel(kind, i, size = SIZE) {
  const perRow = Math.floor(24 / size.w);
  return {
    id: `p-${kind}`,
    title: kind,
    kind,
    x: (i % perRow) * size.w,
    y: Math.floor(i / perRow) * size.h,
    w: size.w,
    h: size.h,
    ...KINDS[kind],
  };
}
/** The board document of the end-to-end tests with six tiles for the tiles compartment. */
function doc(panels, extra = {}) {
  const tiles = Array.from({ length: 6 }, (_, i) => ({ id: `t${i}`, name: `Tuile ${i}`, target: `/usr/bin/true-${i}`, group: "Général", kind: "file" }));
  return boardDocument(panels, { v: 2, tiles, ...extra });
}
// A session playing one track (the media session model, over the control channel).
const PLAYING = {
  sessions: [
    {
      app: "Lecteur",
      status: 4,
      tracks: [{ title: "Morceau", artist: "Artiste", album: "Album" }],
      track: 0,
      timeline: { start: 0, end: 3_000_000_000, position: 100_000_000 },
    },
  ],
};

/** The program's boards, by name: the document, and whether it needs the control channel, a window manager and compositor. */
const programBoards = {
  complet: { doc: doc(Object.keys(KINDS).map((k, i) => panel(k, i, FULL_SIZE))), media: true },
  vide: { doc: doc([]) },
  ...Object.fromEntries(Object.keys(KINDS).map((k) => [k, { doc: doc([panel(k, 0)]), media: k === "music" }])),
  "bureau transparent": {
    doc: doc([{ ...panel("clock", 0), clock: {} }, panel("notes", 1)], {
      groups: ["Bureau"],
      desktopMode: true,
      veilScreens: ["*"],
    }),
    desktop: true,
  },
};
/** The slideshow compartment's size in pixels on the main window (its body, about). */
const slideBox = () => [Math.round((WINDOW.w / 24) * SIZE.w) - 16, SIZE.h * 40 - 50];
const anchorBoards = {
  "page nue": { mode: "idle", env: { ANCHOR_SIZE: `${WINDOW.w}x${WINDOW.h}` } },
  jauges: { mode: "gauges", count: () => GAUGES, env: { ANCHOR_SIZE: `${WINDOW.w}x${WINDOW.h}` } },
  fondu: {
    mode: "fade",
    count: () => SLIDE_EVERY,
    env: { ANCHOR_SIZE: `${WINDOW.w}x${WINDOW.h}`, ANCHOR_PICTURES: PICTURES.join(":"), ANCHOR_BOX: slideBox().join("x") },
  },
  // What the full board animates at rest (its seconds clock, the system
  // compartment's gauges, the slideshow's cross-fade), on one bare page.
  animations: {
    mode: "animations",
    count: () => SLIDE_EVERY,
    env: {
      ANCHOR_SIZE: `${WINDOW.w}x${WINDOW.h}`,
      ANCHOR_PICTURES: PICTURES.join(":"),
      ANCHOR_BOX: slideBox().join("x"),
    },
    moreEnv: () => ({ ANCHOR_GAUGES: String(GAUGES) }),
  },
  "page nue transparente": { mode: "idle", env: { ANCHOR_SIZE: `${SCREEN.w}x${SCREEN.h}`, ANCHOR_TRANSPARENT: "1" }, desktop: true },
};
if (opts["print-doc"] !== undefined) {
  const board = programBoards[opts["print-doc"]];
  if (!board) {
    console.error(`tableau inconnu : ${opts["print-doc"]}`);
    process.exit(2);
  }
  console.log(JSON.stringify(board.doc));
  process.exit(0);
}
if (!process.env.DISPLAY) {
  console.error("pas d'écran : lance bench/rest/run.sh (Xvfb et bus de session)");
  process.exit(2);
}
const ALL = [...Object.keys(programBoards), ...Object.keys(anchorBoards)];
const chosen = opts.boards ? opts.boards.split(",").map((s) => s.trim()) : ALL;
for (const name of chosen)
  if (!ALL.includes(name)) {
    console.error(`tableau inconnu : ${name} (connus : ${ALL.join(", ")})`);
    process.exit(2);
  }

// The system compartment's gauges: the processor, the memory and one per
// volume the host lists (those whose total size is not 0), as the host's
// reader finds them here.
function volumeCount() {
  const out = spawnSync("df", ["-P", "-B1", "--output=size,target", "-x", "tmpfs", "-x", "devtmpfs", "-x", "overlay", "-x", "squashfs"], {
    encoding: "utf8",
  });
  return out.status === 0 ? out.stdout.trim().split("\n").slice(1).filter((l) => Number(l.trim().split(/\s+/)[0]) > 0).length : 1;
}
let GAUGES = 2 + volumeCount();

/** The window manager and compositor of the desktop boards, started once and ended at the end. */
let desktopSession = null;
async function desktopOn() {
  if (desktopSession) return;
  const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  await sleep(800);
  const comp = spawn("xcompmgr", [], { stdio: "ignore" });
  await sleep(800);
  desktopSession = [wm, comp];
}
function desktopOff() {
  if (!desktopSession) return;
  for (const p of desktopSession.reverse()) p.kill("SIGTERM");
  desktopSession = null;
}

/** CPU ms (the program itself, its web processes: every descendant) and switches between two samples of treeUsage. */
function between(a, b, root) {
  const out = { program: 0, web: 0, switches: 0 };
  for (const [pid, after] of b) {
    const before = a.get(pid);
    if (!before) continue;
    const ms = ((after.ticks - before.ticks) * 1000) / 100;
    if (pid === root) out.program += ms;
    else out.web += ms;
    for (const [task, n] of after.switches) out.switches += n - (before.switches.get(task) ?? 0);
  }
  return out;
}
/** Whether the tree below `pid` has its web process yet (on a loaded machine it can come 20 s after the start). */
function hasWebProcess(pid) {
  for (const p of treeUsage(pid).keys()) {
    if (p === pid) continue;
    try {
      if (readFileSync(`/proc/${p}/comm`, "utf8").startsWith("WebKitWebProces")) return true;
    } catch {
      // gone
    }
  }
  return false;
}
async function watch(pid) {
  // The settle starts once the web process runs: a process born inside the
  // window would not be counted at all.
  for (let i = 0; i < 600 && !hasWebProcess(pid); i++) await sleep(100);
  await sleep(SETTLE_MS);
  const a = treeUsage(pid);
  await sleep(WINDOW_MS);
  const u = between(a, treeUsage(pid), pid);
  const pct = (ms) => (100 * ms) / WINDOW_MS;
  return { cpu: pct(u.program + u.web), program: pct(u.program), web: pct(u.web), wakeups: (u.switches * 1000) / WINDOW_MS };
}

async function programRound(name, dir) {
  const board = programBoards[name];
  const extra = board.media ? { OMBRELUNE_CONTROL: join(dir, "runtime", "control.sock") } : {};
  const env = runEnv(dir, extra);
  const data = join(env.XDG_CONFIG_HOME, APP_FOLDER);
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, "nusk-data.json"), JSON.stringify(board.doc));
  const child = spawn(opts.exe, [], { env, stdio: ["ignore", "ignore", "ignore"] });
  let exited = false;
  child.on("exit", () => (exited = true));
  try {
    if (board.media) {
      for (let i = 0; i < 100 && !existsSync(extra.OMBRELUNE_CONTROL); i++) await sleep(100);
      await control(extra.OMBRELUNE_CONTROL, "media.load", { media: PLAYING }).catch((e) => console.error(`media.load : ${e.message}`));
    }
    const r = await watch(child.pid);
    if (exited) throw new Error(`le programme s'est arrêté pendant la mesure (${name})`);
    return r;
  } finally {
    child.kill("SIGTERM");
    for (let i = 0; i < 100 && !exited; i++) await sleep(50);
    if (!exited) child.kill("SIGKILL");
    await sleep(500);
  }
}

async function anchorRound(name, dir) {
  const board = anchorBoards[name];
  let result;
  await runAnchor(board.mode, board.count?.() ?? 0, {
    env: runEnv(dir, { ...board.env, ...board.moreEnv?.() }),
    timeoutMs: SETTLE_MS + WINDOW_MS + 90000,
    onStart: (child) => {
      result = watch(child.pid).finally(() => child.kill("SIGTERM"));
    },
  });
  const r = await result;
  await sleep(500);
  return r;
}

const results = Object.fromEntries(chosen.map((n) => [n, []]));
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(
  `Repos d'Ombrelune — ${ROUNDS} tour(s), ${SETTLE_MS / 1000} s pour se poser puis ${WINDOW_MS / 1000} s comptées par tableau, ${GAUGES} jauges, ${opts.exe}`,
);
console.log(`charge au départ : ${load()}`);
try {
  // The desktop boards last, with the window manager and compositor they need.
  const order = [...chosen.filter((n) => !(programBoards[n]?.desktop || anchorBoards[n]?.desktop)), ...chosen.filter((n) => programBoards[n]?.desktop || anchorBoards[n]?.desktop)];
  for (let i = 0; i < ROUNDS; i++) {
    for (const name of order) {
      const desktop = programBoards[name]?.desktop || anchorBoards[name]?.desktop;
      if (desktop) await desktopOn();
      const dir = join(base, `${name.replace(/\W+/g, "-")}-${i}`);
      const r = programBoards[name] ? await programRound(name, dir) : await anchorRound(name, dir);
      results[name].push(r);
      rmSync(dir, { recursive: true, force: true });
      process.stderr.write(`${name} ${r.cpu.toFixed(2)} %\n`);
    }
    desktopOff();
  }
} finally {
  desktopOff();
  rmSync(base, { recursive: true, force: true });
}
console.log(`charge à la fin : ${load()}`);

const pct = (x) => (Number.isFinite(x) ? `${x.toFixed(2)} %` : "—");
const med = (name, key) => median((results[name] ?? []).map((r) => r[key]));
console.log("");
console.log(`${"tableau".padEnd(24)} ${"total".padStart(9)} ${"programme".padStart(10)} ${"web".padStart(9)} ${"réveils".padStart(9)}`);
for (const name of chosen)
  console.log(
    `${name.padEnd(24)} ${pct(med(name, "cpu")).padStart(9)} ${pct(med(name, "program")).padStart(10)} ${pct(med(name, "web")).padStart(9)} ${`${med(name, "wakeups").toFixed(1)}/s`.padStart(9)}`,
  );

// The figures table: each with its anchor and their ratio (bench/all.sh adds the goals).
const figure = (label, p, a, show = pct) => {
  if (!results[p] || !results[a]) return;
  const x = med(p, "cpu");
  const y = med(a, "cpu");
  console.log(`${label.padEnd(40)} ${show(x).padStart(12)}  ancre ${show(y).padStart(12)}  ${ratio(x, y)}`);
};
console.log("");
figure("repos, tableau complet", "complet", "page nue");
figure("repos, tableau complet, contre ses animations", "complet", "animations");
figure("repos, tableau vide", "vide", "page nue");
if (results.system && results.vide && results.jauges) {
  const x = med("system", "cpu") - med("vide", "cpu");
  const y = med("jauges", "cpu") - med("page nue", "cpu");
  console.log(`${"repos, système au-dessus du vide".padEnd(40)} ${pct(x).padStart(12)}  ancre ${pct(y).padStart(12)}  ${ratio(x, y)}`);
}
figure("repos, système", "system", "jauges");
figure("repos, diaporama", "slideshow", "fondu");
figure("repos, bureau transparent", "bureau transparent", "page nue transparente");
