// Times, in the real program, the work that outside input can make long:
//  - set_input_region of 1 000 and 10 000 rectangles (the most it takes):
//    the merge is linear, so ten times the rectangles cost about ten times;
//  - sys_stats alone, then while 40 fetch_text calls wait on a loopback
//    server that accepts and never answers (the fetches have their own
//    threads: the two should be alike);
//  - the longest round trip of data_path (an immediate command, so the main
//    loop's latency) during the 6 s after a 50 MB text is put on the X
//    clipboard with the history watcher running, beside the same with a
//    short text;
//  - 60 show_alert calls at once: until all are answered, the alert windows
//    standing, and the web processes' resident memory afterwards;
//  - sync_zone_tints of one 300² tint, then of one 40 000² tint (cut to the
//    screen): the time and the program's resident memory after each;
//  - 20 000 sys_stats calls at once: until all are answered, how many were
//    answered busy, and the resident memory before and after;
//  - fetch_text to a loopback HTTPS server alone, then while 40 fetches wait
//    on a silent server (which holds only half the network pool).
// Options: --rounds N (5), --exe PATH.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { processTree, programPid } from "../proc.mjs";

const { values: opts } = parseArgs({ options: { rounds: { type: "string", default: "5" }, exe: { type: "string" } } });
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { boardDocument, control, startHttpsServer, startOnDocument, waitFor, xauthorityOf, sleep } = await import("../../tests/e2e/harness.mjs");
const ROUNDS = Number(opts.rounds);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(1)} ms`;

const serverDir = mkdtempSync(join(tmpdir(), "ombrelune-bench-hostile-"));
const good = await startHttpsServer(serverDir, (req, res) => res.end("bon serveur"));
const { app } = await startOnDocument(boardDocument([]), { windowManager: true, control: true, scriptTimeoutMs: 120000, env: { CURL_CA_BUNDLE: good.ca } });
const residentMib = () => {
  let rss = 0;
  for (const p of processTree(programPid(app.dirs.config)).values()) rss += p.rssKib;
  return Math.round(rss / 1024);
};
try {
  const socket = app.env.OMBRELUNE_CONTROL;
  const timed = (name, args) =>
    app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const t0 = performance.now();
       window.shell.invoke(arguments[0], arguments[1]).then(() => done(performance.now() - t0), () => done(performance.now() - t0));`,
      name,
      args ?? {},
    );

  // Rectangles.
  const rects = (n) => Array.from({ length: n }, (_, i) => [(i % 100) * 4, Math.floor(i / 100) * 4, 3, 3, i % 3]);
  for (const n of [1000, 10000]) {
    const times = [];
    for (let r = 0; r < ROUNDS; r++) {
      times.push(await timed("set_input_region", { label: "main", rects: rects(n) }));
      await timed("set_input_region", { label: "main", rects: [] });
    }
    console.log(`set_input_region de ${n} rectangles, médiane : ${ms(median(times))}`);
  }

  // Statistics beside silent fetches.
  const alone = [];
  for (let r = 0; r < ROUNDS; r++) alone.push(await timed("sys_stats"));
  const held = [];
  const server = createServer((c) => {
    held.push(c);
    c.on("error", () => {});
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  await app.driver.executeScript(
    `for (let i = 0; i < 40; i++) window.shell.invoke("fetch_text", { url: arguments[0] }).catch(() => {});`,
    `https://127.0.0.1:${server.address().port}/`,
  );
  await waitFor("the fetches connected", () => held.length >= 4);
  const crowded = [];
  for (let r = 0; r < ROUNDS; r++) crowded.push(await timed("sys_stats"));
  console.log(`sys_stats, médiane : ${ms(median(alone))} seul, ${ms(median(crowded))} pendant 40 téléchargements sans réponse (${held.length} connexions à la fois)`);
  const goodUrl = { url: `https://127.0.0.1:${good.port}/` };
  const goodBeside = [];
  for (let r = 0; r < ROUNDS; r++) goodBeside.push(await timed("fetch_text", goodUrl));
  for (const c of held) c.destroy();
  server.close();
  await sleep(500);
  const goodAlone = [];
  for (let r = 0; r < ROUNDS; r++) goodAlone.push(await timed("fetch_text", goodUrl));
  console.log(`fetch_text vers un bon serveur, médiane : ${ms(median(goodAlone))} seul, ${ms(median(goodBeside))} pendant 40 téléchargements sans réponse`);

  // One huge tint beside a small one.
  const tint = (w) => ({ specs: [{ id: "z", x: 0, y: 0, w, h: w, color: "#2f9e44", alpha: 0.2, radius: 12 }] });
  for (const w of [300, 40000]) {
    const t = await timed("sync_zone_tints", tint(w));
    await waitFor("the tint window", async () => (await control(socket, "windows.list")).some((x) => x.label.startsWith("ztint-")));
    await sleep(1000);
    console.log(`sync_zone_tints d'une teinte de ${w}² : ${ms(t)}, ${residentMib()} Mio résidents en tout`);
    await timed("sync_zone_tints", { specs: [] });
  }

  // A flood of calls of one command.
  const before = residentMib();
  const flood = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const t0 = performance.now();
    let busy = 0;
    Promise.all(Array.from({ length: 20000 }, () => window.shell.invoke("sys_stats", {}).catch(() => busy++))).then(() => done([performance.now() - t0, busy]));`);
  console.log(`20 000 sys_stats à la fois : répondus en ${ms(flood[0])}, ${flood[1]} « occupé », ${before} puis ${residentMib()} Mio résidents en tout`);

  // The main loop while the clipboard holds a huge text.
  const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  await timed("clipboard_history");
  const latency = async (file) => {
    const owner = spawn("xclip", ["-selection", "clipboard", "-i", file], { env, stdio: "ignore" });
    let worst = 0;
    const end = Date.now() + 6000;
    while (Date.now() < end) worst = Math.max(worst, await timed("data_path"));
    owner.kill();
    await sleep(200);
    return worst;
  };
  const small = join(app.dirs.base, "petit.txt");
  const big = join(app.dirs.base, "grand.txt");
  writeFileSync(small, "court");
  writeFileSync(big, "é".repeat(25_000_000));
  console.log(`aller-retour data_path le plus long, 6 s après la copie : ${ms(await latency(small))} (texte court), ${ms(await latency(big))} (50 Mo)`);

  // A flood of alerts.
  const t0 = Date.now();
  await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    Promise.all(Array.from({ length: 60 }, (_, i) => window.shell.invoke("show_alert", { title: "Alerte " + i, body: "" }).catch(() => {}))).then(done);`);
  const answered = Date.now() - t0;
  await sleep(3000);
  const alerts = (await control(socket, "windows.list")).filter((w) => w.label.startsWith("alert-")).length;
  console.log(`60 show_alert à la fois : répondus en ${answered} ms, ${alerts} fenêtres d'alerte, ${residentMib()} Mio résidents en tout`);
} finally {
  await app.stop();
  await good.close();
  rmSync(serverDir, { recursive: true, force: true });
}
