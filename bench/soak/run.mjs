// Memory soak of the real program: a board with a clipboard compartment,
// a new text copied by another client every 10 s (xclip), the resident
// memory of the program and of each of its web and network processes read
// every 30 s. The report gives every reading and each process's growth per
// hour: the slope of a least-squares line through the readings after the
// first ten minutes (start-up, the engine's caches and the first copies
// settle there). --idle runs the same board with nothing copied, the
// reference for what the page costs by itself.
// Options: --minutes N (60), --every S (30), --copy S (10), --idle, --exe PATH.
import { spawnSync } from "node:child_process";
import { parseArgs } from "node:util";
import { programPid, processTree } from "../proc.mjs";

const { values: opts } = parseArgs({
  options: {
    minutes: { type: "string", default: "60" },
    every: { type: "string", default: "30" },
    copy: { type: "string", default: "10" },
    idle: { type: "boolean", default: false },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { boardDocument, startOnDocument, waitFor, sleep, xauthorityOf, EXECUTABLE } = await import("../../tests/e2e/harness.mjs");
const MINUTES = Number(opts.minutes);
const EVERY_MS = Number(opts.every) * 1000;
const COPY_MS = Number(opts.copy) * 1000;
const SETTLE_MS = Math.min(10 * 60_000, (MINUTES * 60_000) / 3);

/** A text of some hundred characters, different at each copy. */
const textOf = (n) => `Copie ${n} — ${"le presse-papiers garde les textes copiés ".repeat(4)}${n}`;

/** Slope of the least-squares line through (t ms, v), per hour. */
function perHour(points) {
  const n = points.length;
  if (n < 2) return NaN;
  const mt = points.reduce((a, p) => a + p.t, 0) / n;
  const mv = points.reduce((a, p) => a + p.v, 0) / n;
  let num = 0;
  let den = 0;
  for (const p of points) {
    num += (p.t - mt) * (p.v - mv);
    den += (p.t - mt) ** 2;
  }
  return den === 0 ? NaN : (num / den) * 3_600_000;
}

const mib = (kib) => (kib / 1024).toFixed(1);
console.log(
  `Endurance mémoire d'Ombrelune — ${MINUTES} min, relevé toutes les ${opts.every} s, ` +
    `${opts.idle ? "rien de copié" : `une copie toutes les ${opts.copy} s`}, ${EXECUTABLE}`,
);
const doc = boardDocument([{ id: "presse", title: "Presse-papiers", kind: "clipboard", x: 0, y: 0, w: 10, h: 10 }], { v: 2 });
const { app } = await startOnDocument(doc);
try {
  const xenv = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  await waitFor("the clipboard compartment", () => app.driver.executeScript("return document.querySelector('[data-panel=\"presse\"] .clip-head') !== null"));
  const pid = programPid(app.env.XDG_CONFIG_HOME);
  if (pid === null) throw new Error("the program's process was not found");
  const start = Date.now();
  const series = new Map(); // process label → [{t, v}]
  let copies = 0;
  let nextCopy = start;
  let nextRead = start;
  while (Date.now() - start < MINUTES * 60_000) {
    const now = Date.now();
    if (!opts.idle && now >= nextCopy) {
      spawnSync("xclip", ["-selection", "clipboard", "-in"], { input: textOf(++copies), env: xenv, stdio: ["pipe", "ignore", "ignore"] });
      nextCopy += COPY_MS;
    }
    if (now >= nextRead) {
      const line = [];
      for (const [p, info] of processTree(pid)) {
        const label = `${info.comm}[${p}]`;
        if (!series.has(label)) series.set(label, []);
        series.get(label).push({ t: now - start, v: info.rssKib });
        line.push(`${info.comm} ${mib(info.rssKib)}`);
      }
      console.log(`  ${String(Math.round((now - start) / 1000)).padStart(5)} s  ${line.join(", ")} Mio`);
      nextRead += EVERY_MS;
    }
    await sleep(Math.max(50, Math.min(nextCopy, nextRead) - Date.now()));
  }
  console.log(`\n  ${copies} copies ; croissance par heure (droite des moindres carrés après ${Math.round(SETTLE_MS / 60_000)} min) :`);
  for (const [label, points] of series) {
    const late = points.filter((p) => p.t >= SETTLE_MS);
    const first = points[0].v;
    const last = points[points.length - 1].v;
    console.log(`  ${label.padEnd(28)} ${mib(first).padStart(7)} → ${mib(last).padStart(7)} Mio, ${(perHour(late) / 1024).toFixed(1).padStart(6)} Mio/h`);
  }
} finally {
  await app.stop();
}
