// System compartment benchmark: the CPU time the program and its web
// processes spend over a stretch of time (60 s by default) on four boards,
// each in a fresh program on the machine's own statistics:
//  - "shown": a clock and a system compartment, window visible;
//  - "without": the clock alone (the baseline);
//  - "hidden": the first board with its window hidden (hide_nusk);
//  - "hidden tab": the system compartment in a tab group behind the clock.
// The refresh count is the processor samples the Linux backend took
// (its control channel's system.record) over the same stretch.
// Goals: "shown" costs at most 0.5 % of one core above "without"; the other
// two take no sample and stay within the baseline's noise.
// Each board's time is also given per process (the program, its web
// process, its network process).
// With --model the Linux backend answers fixed figures (the same at
// every poll, so the page redraws nothing): the cost of polling alone.
// Options: --seconds N (60), --boards shown,without,... (all four), --model, --exe PATH.
import { parseArgs } from "node:util";
import { programPid, treeCpuMs } from "../proc.mjs";

const { values: opts } = parseArgs({
  options: {
    seconds: { type: "string", default: "60" },
    boards: { type: "string" },
    model: { type: "boolean", default: false },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { boardDocument, control, startOnDocument, waitFor, sleep, EXECUTABLE } = await import("../../tests/e2e/harness.mjs");
const SECONDS = Number(opts.seconds);
const clock = { id: "horloge", title: "Horloge", kind: "clock", x: 0, y: 0, w: 8, h: 6 };
const sys = { id: "sys", title: "Système", kind: "system", x: 8, y: 0, w: 8, h: 10 };
const boards = [
  { name: "shown", label: "compartiment système affiché", panels: [clock, sys] },
  { name: "without", label: "sans compartiment système", panels: [clock] },
  { name: "hidden", label: "affiché, fenêtre cachée", panels: [clock, sys], hide: true },
  {
    name: "hidden tab",
    label: "dans un onglet caché",
    panels: [
      { ...clock, tab: "t", tabIdx: 0, tabOn: true },
      { ...sys, x: 0, tab: "t", tabIdx: 1, tabOn: false },
    ],
  },
];

console.log(`Compartiment système d'Ombrelune — ${SECONDS} s par tableau${opts.model ? ", chiffres fixes du modèle" : ""}, ${EXECUTABLE}`);
const results = {};
const chosen = opts.boards ? opts.boards.split(",") : boards.map((b) => b.name);
for (const board of boards.filter((b) => chosen.includes(b.name))) {
  const doc = boardDocument(board.panels, { v: 2 });
  const { app } = await startOnDocument(doc, { control: true });
  try {
    const socket = app.env.OMBRELUNE_CONTROL;
    if (opts.model)
      await control(socket, "system.load", {
        system: {
          idle: [80],
          memory: { total: 16 * 2 ** 30, available: 9 * 2 ** 30 },
          volumes: [{ root: "C:\\", label: "Système", type: "fixed", total: 500 * 2 ** 30, free: 120 * 2 ** 30 }],
          interfaces: [{ alias: "Ethernet", in: 1000, out: 1000 }],
        },
      });
    await waitFor("the board", () => app.driver.executeScript("return document.querySelector('[data-panel=\"horloge\"]') !== null"));
    if (board.panels.includes(sys))
      await waitFor("the first figures", () => app.driver.executeScript("return document.querySelector('[data-panel=\"sys\"] .sbar') !== null"), { timeoutMs: 20000 });
    if (board.hide) {
      await app.invoke("hide_nusk", {});
      await waitFor("the hidden page", () => app.driver.executeScript("return document.hidden"), { timeoutMs: 10000 });
    }
    await sleep(3000); // start-up work settles
    const pid = programPid(app.env.XDG_CONFIG_HOME);
    if (pid === null) throw new Error("the program's process was not found");
    const before = { cpu: treeCpuMs(pid), collects: (await control(socket, "system.record")).collects };
    await sleep(SECONDS * 1000);
    const after = treeCpuMs(pid);
    const collects = (await control(socket, "system.record")).collects - before.collects;
    const cpu = after.ms - before.cpu.ms;
    results[board.name] = { cpu, collects };
    const parts = Object.entries(after.byName)
      .map(([name, ms]) => `${name} ${Math.round(ms - (before.cpu.byName[name] ?? 0))}`)
      .join(", ");
    console.log(`  ${board.label.padEnd(32)} ${String(Math.round(cpu)).padStart(6)} ms de processeur (${parts}), ${collects} relevés`);
  } finally {
    await app.stop();
  }
}

if (!results.without || !results.shown) process.exit(0);
const base = results.without.cpu;
const budget = (300 * SECONDS) / 60;
const extra = results.shown.cpu - base;
const ok = (b) => (b ? "✓" : "✗");
console.log(`\n  affiché − sans : ${Math.round(extra)} ms pour ${SECONDS} s (objectif ≤ ${budget} ms, 0,5 % d'un cœur) ${ok(extra <= budget)}`);
console.log(`  relevés affiché : ${results.shown.collects} (un toutes les 2 s : ~${Math.round(SECONDS / 2)})`);
for (const name of ["hidden", "hidden tab"].filter((n) => results[n])) {
  const r = results[name];
  console.log(`  ${name === "hidden" ? "fenêtre cachée" : "onglet caché"} : ${r.collects} relevé(s) ${ok(r.collects === 0)}, ${Math.round(r.cpu - base)} ms au-dessus de la référence`);
}
