// Idle benchmark: the CPU time and wake-ups (context switches of every
// thread) of the program and its web processes, on the default document,
// over a window after start (10 s to 70 s by default), beside the bare page
// (bench/anchor/anchor.c) over the same window; the two run in turns, one
// after the other, each with fresh HOME and XDG folders. Nothing touches the
// windows: the main window's search field keeps its focus, and GTK's caret
// blink timeout (gtk-cursor-blink-timeout, 10 s unless set) runs out inside
// the window. The window is also cut in two halves to show the second.
// Options: --rounds N (1), --from S (10), --seconds S (60), --exe PATH.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { median, ratio, runAnchor, runEnv, treeUsage, usageBetween } from "../anchor/anchor.mjs";

const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const { values: opts } = parseArgs({
  options: {
    rounds: { type: "string", default: "1" },
    from: { type: "string", default: "10" },
    seconds: { type: "string", default: "60" },
    exe: { type: "string", default: join(process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build"), "ombrelune") },
  },
});
const ROUNDS = Number(opts.rounds);
const FROM_MS = Number(opts.from) * 1000;
const WINDOW_MS = Number(opts.seconds) * 1000;
if (!process.env.DISPLAY) {
  console.error("pas d'écran : lance bench/idle/run.sh (Xvfb et bus de session)");
  process.exit(2);
}
if (!existsSync(opts.exe)) {
  console.error(`pas d'exécutable : ${opts.exe}`);
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Watches the process tree of `child` over the window; the share of a core and wake-ups a second, whole and second half. */
async function watch(child) {
  await sleep(FROM_MS);
  const a = treeUsage(child.pid);
  await sleep(WINDOW_MS / 2);
  const b = treeUsage(child.pid);
  await sleep(WINDOW_MS / 2);
  const c = treeUsage(child.pid);
  const figures = (x, y, ms) => {
    const used = usageBetween(x, y);
    return { cpu: (100 * used.cpuMs) / ms, wakeups: (used.switches * 1000) / ms };
  };
  return { whole: figures(a, c, WINDOW_MS), late: figures(b, c, WINDOW_MS / 2) };
}

async function programRound(dir) {
  const child = spawn(opts.exe, [], { env: runEnv(dir), stdio: ["ignore", "ignore", "ignore"] });
  let exited = false;
  child.on("exit", () => (exited = true));
  try {
    const r = await watch(child);
    if (exited) throw new Error("le programme s'est arrêté pendant la mesure");
    return r;
  } finally {
    child.kill("SIGTERM");
    for (let i = 0; i < 100 && !exited; i++) await sleep(50);
    if (!exited) child.kill("SIGKILL");
    await sleep(300);
  }
}

async function anchorRound(dir) {
  let result;
  await runAnchor("idle", 0, {
    env: runEnv(dir),
    timeoutMs: FROM_MS + WINDOW_MS + 30000,
    onStart: (child) => {
      result = watch(child).finally(() => child.kill("SIGTERM"));
    },
  });
  const r = await result;
  await sleep(300);
  return r;
}

const base = mkdtempSync(join(tmpdir(), "ombrelune-idle-"));
const program = [];
const anchor = [];
console.log(`Repos d'Ombrelune contre la page nue — ${ROUNDS} tour(s), de ${FROM_MS / 1000} s à ${(FROM_MS + WINDOW_MS) / 1000} s après le lancement, ${opts.exe}`);
try {
  for (let i = 0; i < ROUNDS; i++) {
    program.push(await programRound(join(base, `p${i}`)));
    anchor.push(await anchorRound(join(base, `a${i}`)));
    process.stderr.write(".");
  }
} finally {
  process.stderr.write("\n");
  rmSync(base, { recursive: true, force: true });
}
const pct = (x) => (Number.isFinite(x) ? `${x.toFixed(2)} %` : "—");
const per = (x) => (Number.isFinite(x) ? `${x.toFixed(1)}/s` : "—");
const show = (name, part, key, fmt) => {
  const p = median(program.map((r) => r[part][key]));
  const a = median(anchor.map((r) => r[part][key]));
  console.log(`${name.padEnd(40)} ${fmt(p).padStart(12)}  ancre ${fmt(a).padStart(12)}  ${ratio(p, a)}`);
};
console.log("");
show("processeur au repos (fenêtre entière)", "whole", "cpu", pct);
show("réveils au repos (fenêtre entière)", "whole", "wakeups", per);
show("processeur, seconde moitié", "late", "cpu", pct);
show("réveils, seconde moitié", "late", "wakeups", per);
