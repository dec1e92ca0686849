// Start-up benchmark: starts the executable N times (after a warm-up run)
// with OMBRELUNE_STARTUP_TRACE, waits for the page's "first-paint" mark, and
// reports the median time from exec to the "first-script" and "first-paint"
// marks and the resident memory of the program and its WebKit child processes
// half a second after the first paint. Needs DISPLAY and a session bus (run.sh
// provides both). Each run gets fresh HOME and XDG folders in one temporary
// folder, so the user's own data is never read or written. Each run of the
// program is followed by one of the bare page (bench/anchor/anchor.c), whose
// first paint and memory are measured the same way; the medians of both and
// their ratio close the report.
//
// The trace file holds one line per mark: "<milliseconds since process start> <mark>".
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { anchorExecutable, fmtMs, row, runEnv } from "../anchor/anchor.mjs";

const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const { values: opts } = parseArgs({
  options: {
    runs: { type: "string", default: "7" },
    warmup: { type: "string", default: "1" },
    exe: { type: "string", default: join(process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build"), "ombrelune") },
    timeout: { type: "string", default: "60000" },
  },
});
const RUNS = Number(opts.runs);
const WARMUP = Number(opts.warmup);
const TIMEOUT_MS = Number(opts.timeout);
const SETTLE_MS = 500;

if (!process.env.DISPLAY) {
  console.error("pas d'écran : lance bench/startup/run.sh (Xvfb et bus de session)");
  process.exit(2);
}
if (!existsSync(opts.exe)) {
  console.error(`pas d'exécutable : ${opts.exe}`);
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function readTrace(file) {
  if (!existsSync(file)) return new Map();
  const marks = new Map();
  for (const line of readFileSync(file, "utf8").split("\n")) {
    const m = /^(\d+(?:\.\d+)?) (.+)$/.exec(line.trim());
    if (m && !marks.has(m[2])) marks.set(m[2], Number(m[1]));
  }
  return marks;
}

/** Parent pid and resident set (KiB) of every process, from /proc. */
function processTable() {
  const table = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const status = readFileSync(`/proc/${name}/status`, "utf8");
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      const rss = Number(/^VmRSS:\s+(\d+) kB/m.exec(status)?.[1] ?? 0);
      const comm = /^Name:\s+(.*)$/m.exec(status)?.[1] ?? "";
      table.set(Number(name), { ppid, rss, comm });
    } catch {
      // the process ended while we read
    }
  }
  return table;
}

/** Sum of RSS (KiB) of `pid` and all its descendants, and their names. */
function treeRss(pid) {
  const table = processTable();
  const tree = new Set([pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [p, info] of table) {
      if (!tree.has(p) && tree.has(info.ppid)) {
        tree.add(p);
        grew = true;
      }
    }
  }
  let kib = 0;
  const names = [];
  for (const p of tree) {
    const info = table.get(p);
    if (!info) continue;
    kib += info.rss;
    names.push(info.comm);
  }
  return { kib, names };
}

async function oneRun(base, index, anchor) {
  const dir = join(base, `run-${index}`);
  const trace = join(dir, "trace.txt");
  const env = runEnv(dir, { OMBRELUNE_STARTUP_TRACE: trace, ANCHOR_TRACE: trace });
  const child = anchor
    ? spawn(anchorExecutable(), ["idle"], { env, stdio: ["ignore", "ignore", "pipe"] })
    : spawn(opts.exe, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (c) => (stderr = (stderr + c).slice(-4000)));
  let exited = null;
  child.on("exit", (code, signal) => (exited = signal ?? code));

  const end = Date.now() + TIMEOUT_MS;
  let marks = new Map();
  while (!marks.has("first-paint")) {
    if (exited !== null) throw new Error(`le programme s'est arrêté (${exited}) :\n${stderr}`);
    if (Date.now() > end) {
      child.kill("SIGKILL");
      throw new Error(`pas de marque first-paint en ${TIMEOUT_MS} ms (marques : ${[...marks.keys()].join(", ") || "aucune"})`);
    }
    await sleep(5);
    marks = readTrace(trace);
  }
  await sleep(SETTLE_MS);
  const mem = treeRss(child.pid);
  child.kill("SIGTERM");
  const stopBy = Date.now() + 5000;
  while (exited === null && Date.now() < stopBy) await sleep(20);
  if (exited === null) child.kill("SIGKILL");
  await sleep(200); // let the WebKit child processes go away before the next run
  return { firstScript: marks.get("first-script"), firstPaint: marks.get("first-paint"), rssKiB: mem.kib, processes: mem.names, marks };
}

const median = (xs) => {
  const s = xs.filter((x) => typeof x === "number" && !Number.isNaN(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const fmt = (x, unit = "") => (Number.isFinite(x) ? `${Math.round(x)}${unit}` : "—");

const base = mkdtempSync(join(tmpdir(), "ombrelune-bench-"));
const results = [];
const anchors = [];
try {
  // The program and the bare page in turns, so both see the same machine.
  for (let i = 0; i < WARMUP + RUNS; i++) {
    const r = await oneRun(base, i, false);
    const a = await oneRun(base, `${i}-ancre`, true);
    if (i >= WARMUP) {
      results.push(r);
      anchors.push(a);
    }
    process.stderr.write(i < WARMUP ? "w" : ".");
  }
} finally {
  process.stderr.write("\n");
  rmSync(base, { recursive: true, force: true });
}

const rows = [
  ["exec → first-script", results.map((r) => r.firstScript), " ms"],
  ["exec → first-paint", results.map((r) => r.firstPaint), " ms"],
  ["mémoire résidente (RSS)", results.map((r) => r.rssKiB / 1024), " Mio"],
];
console.log(`Démarrage d'Ombrelune — ${RUNS} lancements (+${WARMUP} d'échauffement), ${opts.exe}`);
console.log("");
const w = Math.max(...rows.map((r) => r[0].length));
console.log(`${"mesure".padEnd(w)}  ${"médiane".padStart(9)}  ${"min".padStart(8)}  ${"max".padStart(8)}`);
for (const [name, xs, unit] of rows) {
  const ok = xs.filter(Number.isFinite);
  console.log(
    `${name.padEnd(w)}  ${fmt(median(xs), unit).padStart(9)}  ${fmt(Math.min(...ok), unit).padStart(8)}  ${fmt(Math.max(...ok), unit).padStart(8)}`,
  );
}
console.log("");
console.log(row("exec → first-paint, page nue à côté", median(results.map((r) => r.firstPaint)), median(anchors.map((r) => r.firstPaint)), fmtMs));
const rss = (rs) => median(rs.map((r) => r.rssKiB / 1024));
console.log(
  `${"mémoire résidente, page nue à côté".padEnd(40)} ${fmt(rss(results), " Mio").padStart(12)}  ancre ${fmt(rss(anchors), " Mio").padStart(12)}  ${(rss(results) - rss(anchors) >= 0 ? "+" : "") + fmt(rss(results) - rss(anchors), " Mio")}`,
);
const procs = results.at(-1)?.processes ?? [];
console.log("");
console.log(`RSS : somme de ${procs.length} processus (${[...new Set(procs)].join(", ")}), ${SETTLE_MS} ms après first-paint`);
