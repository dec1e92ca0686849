// Search benchmark: search_dir over a generated tree of 20 000 entries
// (66 folders of 100 folders of 2 files, and files at the top; one file in
// 100 named "rapport-…"), against `find -iname` on the same tree, in turns:
//  - the body: a process that runs one search_dir (bench_search, built with
//    the host's own code), against one `find ROOT -iname '*rapport*'`, both
//    timed as whole processes, warm cache, pairs interleaved;
//  - through the page: search_dir called from the program's main window,
//    timed in the page, against the same find;
//  - the calls to the system that read an entry's data (newfstatat, statx,
//    fstat, lstat, stat) of one search and of one find, when strace is there.
// Options: --rounds N (15), --exe PATH, --body PATH (the search process).
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { fmtMs, median, row } from "../anchor/anchor.mjs";

const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const { values: opts } = parseArgs({
  options: { rounds: { type: "string", default: "15" }, exe: { type: "string" }, body: { type: "string" } },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const ROUNDS = Number(opts.rounds);
const BUILD = process.env.OMBRELUNE_BUILD_DIR ?? join(ROOT, "build");
const BODY = opts.body ?? join(BUILD, "bench_search");
const QUERY = "rapport";
if (!existsSync(BODY)) {
  console.error(`pas de ${BODY} : construis la cible bench_search`);
  process.exit(2);
}

function generateTree(root) {
  let n = 0;
  const file = (dir) => {
    const name = n % 100 === 0 ? `rapport-${n}.pdf` : `fichier-${n}.txt`;
    n++;
    writeFileSync(join(dir, name), "");
  };
  for (let a = 0; a < 66; a++) {
    const da = join(root, `dossier ${a}`);
    mkdirSync(da);
    n++;
    for (let b = 0; b < 100; b++) {
      const db = join(da, `sous-dossier ${b}`);
      mkdirSync(db);
      n++;
      file(db);
      file(db);
    }
  }
  while (n < 20000) file(root);
  return n;
}

const wallMs = (cmd, args) => {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(cmd, args, { encoding: "utf8", maxBuffer: 1 << 26 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.status !== 0) throw new Error(`${cmd} : ${r.stderr}`);
  return { ms, out: r.stdout };
};

/** The calls that read an entry's data, counted by strace; NaN without it. */
function statCalls(cmd, args) {
  const strace = spawnSync("sh", ["-c", "command -v strace"], { encoding: "utf8" }).stdout.trim();
  if (!strace) return NaN;
  const r = spawnSync(strace, ["-f", "-c", "-e", "trace=newfstatat,statx,fstat,lstat,stat", cmd, ...args], {
    encoding: "utf8",
    maxBuffer: 1 << 26,
  });
  const total = /^\s*[\d.]+\s+[\d.]+\s+\d*\s+(\d+)\s+(?:\d+\s+)?total$/m.exec(r.stderr);
  return total ? Number(total[1]) : NaN;
}

const base = mkdtempSync(join(tmpdir(), "ombrelune-search-"));
const tree = join(base, "arbre");
mkdirSync(tree);
const entries = generateTree(tree);
const FIND = ["find", [tree, "-iname", `*${QUERY}*`]];
console.log(`Recherche d'Ombrelune contre find — ${entries} entrées, ${ROUNDS} paires, ${BODY}`);
const body = [];
const find = [];
let found = null;
try {
  wallMs(BODY, [tree, QUERY]);
  wallMs(...FIND); // warm the cache
  for (let i = 0; i < ROUNDS; i++) {
    const b = wallMs(BODY, [tree, QUERY]);
    body.push(b.ms);
    found = JSON.parse(b.out).found;
    find.push(wallMs(...FIND).ms);
  }
  const findFound = wallMs(...FIND).out.trim().split("\n").filter(Boolean).length;
  if (found !== findFound) console.error(`search_dir trouve ${found} entrées, find ${findFound}`);

  // Through the page: the program's main window calls search_dir.
  const { focusMainWindow, startApp, waitForRoot } = await import("../../tests/e2e/harness.mjs");
  const paged = [];
  const findPaged = [];
  const app = await startApp({ scriptTimeoutMs: 600000 });
  try {
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    const inPage = (path, query, done) => {
      const t0 = performance.now();
      window.shell.invoke("search_dir", { path, query, exts: [], dirsOnly: false }).then(
        (v) => done({ ms: performance.now() - t0, found: v.length }),
        (e) => done({ error: String(e) }),
      );
    };
    await app.driver.executeAsyncScript(inPage, tree, QUERY);
    for (let i = 0; i < ROUNDS; i++) {
      const r = await app.driver.executeAsyncScript(inPage, tree, QUERY);
      if (r.error) throw new Error(r.error);
      paged.push(r.ms);
      findPaged.push(wallMs(...FIND).ms);
    }
  } finally {
    await app.stop();
  }

  console.log("");
  console.log(row("search_dir (le corps seul)", median(body), median(find), fmtMs));
  console.log(row("search_dir (par la page)", median(paged), median(findPaged), fmtMs));
  const calls = [statCalls(BODY, [tree, QUERY]), statCalls(...FIND)];
  if (Number.isFinite(calls[0])) console.log(`appels stat (newfstatat, statx…)          ${calls[0]}  find ${calls[1]}`);
  console.log(`trouvées                                  ${found}`);
} finally {
  rmSync(base, { recursive: true, force: true });
}
