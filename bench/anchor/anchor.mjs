// The bare-engine anchor of the benchmarks: builds bench/anchor/anchor.c into
// the build folder when it is missing or older than its source, runs it in
// one of its modes and returns the line of JSON it prints. Also the figures
// every benchmark prints beside its anchor.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const SOURCE = join(ROOT, "bench", "anchor", "anchor.c");

/** The anchor's executable, built when needed. */
export function anchorExecutable() {
  const exe = join(process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build"), "bench-anchor", "anchor");
  if (!existsSync(exe) || statSync(exe).mtimeMs < statSync(SOURCE).mtimeMs) {
    mkdirSync(dirname(exe), { recursive: true });
    const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1"], { encoding: "utf8" }).trim().split(/\s+/);
    execFileSync("cc", ["-O2", "-o", exe, SOURCE, ...flags], { stdio: "inherit" });
  }
  return exe;
}

/**
 * Runs the anchor in `mode` with `count` and resolves to what it printed;
 * `onStart` gets the child process (to watch it, or end it: it then resolves
 * to null).
 */
export function runAnchor(mode, count, { env = process.env, timeoutMs = 120000, onStart } = {}) {
  const exe = anchorExecutable();
  return new Promise((resolveRun, reject) => {
    const child = spawn(exe, [mode, String(count)], { env: { ...env, GDK_BACKEND: "x11", NO_AT_BRIDGE: "1" }, stdio: ["ignore", "pipe", "pipe"] });
    onStart?.(child);
    let out = "";
    let err = "";
    child.stdout.on("data", (c) => (out += c));
    child.stderr.on("data", (c) => (err = (err + c).slice(-4000)));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      const line = out.trim().split("\n").pop();
      if (!line && signal === "SIGTERM") return resolveRun(null);
      try {
        resolveRun(JSON.parse(line));
      } catch {
        reject(new Error(`l'ancre (${mode}) s'est arrêtée (${signal ?? code}) sans résultat :\n${err}`));
      }
    });
  });
}

export const quantile = (xs, q) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
export const median = (xs) => quantile(xs, 0.5);
export const fmtMs = (x) => (Number.isFinite(x) ? `${x < 10 ? x.toFixed(2) : x.toFixed(1)} ms` : "—");
export const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(2)} ×` : "—");

/** One row of the figures table: name, the program, the anchor, their ratio. */
export function row(name, program, anchor, unit = fmtMs) {
  return `${name.padEnd(40)} ${unit(program).padStart(12)}  ancre ${unit(anchor).padStart(12)}  ${ratio(program, anchor)}`;
}

/** Every process: its parent, CPU ticks (user + system) and the context switches of each of its threads. */
function processes() {
  const table = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      const switches = new Map();
      for (const task of readdirSync(`/proc/${name}/task`)) {
        try {
          const status = readFileSync(`/proc/${name}/task/${task}/status`, "utf8");
          const voluntary = Number(/^voluntary_ctxt_switches:\s+(\d+)/m.exec(status)?.[1] ?? 0);
          switches.set(task, voluntary + Number(/^nonvoluntary_ctxt_switches:\s+(\d+)/m.exec(status)?.[1] ?? 0));
        } catch {
          // the thread ended while we read
        }
      }
      table.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), switches });
    } catch {
      // the process ended while we read
    }
  }
  return table;
}

/**
 * CPU ticks and context switches (each a wake-up of a thread) of `pid` and
 * all its descendants (the engine's web and network processes), by process.
 */
export function treeUsage(pid) {
  const table = processes();
  const tree = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [p, info] of table)
      if (!tree.has(p) && tree.has(info.ppid)) {
        tree.add(p);
        grew = true;
      }
  }
  const byPid = new Map();
  for (const p of tree) if (table.has(p)) byPid.set(p, table.get(p));
  return byPid;
}

/**
 * What the processes of two treeUsage samples used in between: CPU
 * milliseconds and context switches, summed over the processes present in
 * both (one that ended or started in between would count its whole life).
 * Threads come and go inside a process (the engine's workers): one present in
 * both counts its difference, one started in between all of its switches,
 * and one that ended is left out, so that the sum never goes below zero.
 */
export function usageBetween(before, after) {
  let ticks = 0;
  let switches = 0;
  for (const [pid, b] of after) {
    const a = before.get(pid);
    if (!a) continue;
    ticks += b.ticks - a.ticks;
    for (const [task, n] of b.switches) switches += n - (a.switches.get(task) ?? 0);
  }
  return { cpuMs: (ticks * 1000) / 100, switches };
}

/**
 * The environment of one benchmark run of the program (or the anchor) in the
 * folder `dir`: fresh HOME and XDG folders made there, so the user's own data
 * is never read or written, X11, no accessibility bus; `extra` added.
 */
export function runEnv(dir, extra = {}) {
  for (const d of ["home", "config", "data", "cache", "runtime"]) mkdirSync(join(dir, d), { recursive: true, mode: 0o700 });
  const env = { ...process.env };
  delete env.APPDATA;
  return Object.assign(env, {
    HOME: join(dir, "home"),
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_DATA_HOME: join(dir, "data"),
    XDG_CACHE_HOME: join(dir, "cache"),
    XDG_RUNTIME_DIR: join(dir, "runtime"),
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    ...extra,
  });
}
