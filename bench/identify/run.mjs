// Identify benchmark: in the desktop session of the end-to-end suite (Xorg
// with the dummy video driver and two outputs, openbox, xcompmgr), calls
// `identify_screens` from the main page and watches the X server, every 5 ms,
// until each monitor shows its card: a window of 240 × 240 pixels in the
// middle of the monitor whose own pixels hold the card's colour. Prints, per
// round and as medians, the time from the call to the first and to the last
// card painted, and when the call answered. Goal: every card within 300 ms.
// The first round (the cards' page loaded for the first time) is shown apart.
// Options: --rounds N (7), --exe PATH.
import { parseArgs } from "node:util";

const { values: opts } = parseArgs({
  options: {
    rounds: { type: "string", default: "7" },
    exe: { type: "string" },
  },
});
if (opts.exe) process.env.OMBRELUNE_EXE = opts.exe;
const { startOnDocument, boardDocument, focusMainWindow, sleep } = await import("../../tests/e2e/harness.mjs");
const { desktopSession } = await import("../../tests/e2e/desktop_session.mjs");
const { median } = await import("../anchor/anchor.mjs");
const ROUNDS = Number(opts.rounds);


const { app } = await startOnDocument(boardDocument([]), { desktop: true });
try {
  const x = desktopSession(app);
  await focusMainWindow(app.driver);
  const monitors = x.monitors();
  if (monitors.length !== 2) throw new Error(`deux écrans attendus, ${monitors.length} vus`);

  // The role of each managed window, asked once per window: one xprop per
  // look at the list keeps each look short.
  const roles = new Map();
  const cards = () => {
    const out = new Map();
    const list = x.run("xprop", "-root", "-notype", "_NET_CLIENT_LIST").match(/0x[0-9a-f]+/gi) ?? [];
    for (const hex of list) {
      const id = Number(hex);
      if (!roles.has(id)) {
        let role = null;
        try {
          role = /WM_WINDOW_ROLE = "([^"]*)"/.exec(x.run("xprop", "-id", hex, "-notype", "WM_WINDOW_ROLE"))?.[1] ?? null;
        } catch {
          // gone meanwhile
        }
        roles.set(id, role);
      }
      if (roles.get(id)?.startsWith("identify-")) out.set(roles.get(id), id);
    }
    return out;
  };
  /** Whether the card of monitor i is on the X server at its place and size, and painted. */
  const painted = (i, shown) => {
    const id = shown.get(`identify-${i}`) ?? null;
    if (id === null || !x.viewable(id)) return false;
    const m = monitors[i];
    const g = x.geometry(id);
    if (g.width !== 240 || g.height !== 240 || g.x !== m.x + (m.width - 240) / 2 || g.y !== m.y + (m.height - 240) / 2) return false;
    const [r, gr, b, a] = x.pixels(id).pixel(30, 120);
    return Math.abs(a - 224) <= 3 && r < 40 && gr < 40 && b < 60;
  };

  const rounds = [];
  for (let round = 0; round <= ROUNDS; round++) {
    const asked = performance.now();
    let answered = null;
    const call = app.invoke("identify_screens", {}).then(() => (answered = performance.now() - asked));
    const seen = monitors.map(() => null);
    while (seen.some((t) => t === null) && performance.now() - asked < 5000) {
      const shown = cards();
      for (const i of monitors.keys()) {
        try {
          if (seen[i] === null && painted(i, shown)) seen[i] = performance.now() - asked;
        } catch {
          // the window went between two questions
        }
      }
      await sleep(5);
    }
    await call;
    if (seen.some((t) => t === null)) throw new Error(`tour ${round} : une carte n'est pas venue en 5 s (${JSON.stringify(seen)})`);
    const r = { first: Math.min(...seen), last: Math.max(...seen), answered };
    console.log(`${round === 0 ? "premier appel" : `tour ${round}`} : première carte ${r.first.toFixed(0)} ms, dernière ${r.last.toFixed(0)} ms, réponse ${answered.toFixed(0)} ms`);
    if (round > 0) rounds.push(r);
    // The cards live 2.8 s; the next round starts once they are gone.
    await sleep(3500);
  }
  console.log(
    `identify_screens, dernière carte peinte (médiane de ${rounds.length} tours) : ${median(rounds.map((r) => r.last)).toFixed(0)} ms (pire ${Math.max(...rounds.map((r) => r.last)).toFixed(0)} ms) ; but ≤ 300 ms`,
  );
} finally {
  await app.stop();
}
