// Zone tints under a window manager and a compositor: a tinted zone of a
// transparent screen gets its own click-through window kept below, under the
// main window in the stack and placed from the zone's saved measure; a new
// tint strength replaces that window by a new one.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readDataFile, startOnDocument, transparentDesktopDocument, waitFor, xauthorityOf } from "./harness.mjs";

const ZONE = "zone-teinte";
const doc = transparentDesktopDocument([
  {
    id: ZONE,
    title: "Teintée",
    kind: "zone",
    x: 8,
    y: 4,
    w: 6,
    h: 8,
    zstyle: "minimal",
    ztint: 18,
    color: "#2f9e44",
    zrule: { types: [], sort: "name", flow: "cols" },
  },
]);

describe("zone tints", () => {
  let app;
  let dataFile;
  let x;
  const zoneOf = () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === ZONE);

  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true }));
    x = (cmd, ...args) =>
      execFileSync(cmd, args.map(String), { env: { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) }, encoding: "utf8" });
  });
  after(async () => {
    await app?.stop();
  });

  /** The program's mapped X windows by label (each window's role). */
  function windowsByLabel() {
    let ids = [];
    try {
      ids = x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n").filter(Boolean);
    } catch {
      return {};
    }
    const out = {};
    for (const id of ids) {
      let props;
      try {
        props = x("xprop", "-id", id, "WM_WINDOW_ROLE");
      } catch {
        continue;   // destroyed between the search and this question (a tint being replaced)
      }
      const role = /WM_WINDOW_ROLE\(STRING\) = "([^"]*)"/.exec(props)?.[1];
      if (role) out[role] = Number(id);
    }
    return out;
  }
  const geometry = (id) => {
    const info = x("xwininfo", "-id", id);
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
    return { x: num("Absolute upper-left X"), y: num("Absolute upper-left Y"), w: num("Width"), h: num("Height") };
  };
  const stacking = () =>
    x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
      .split("#")[1]
      ?.split(",")
      .map((s) => Number(s.trim())) ?? [];
  /** The window and its ancestors below the root: the frame a window manager gives it included. */
  function lineage(id) {
    const out = [Number(id)];
    for (let at = id; ; ) {
      const tree = x("xwininfo", "-tree", "-id", at);
      const root = Number(/Root window id: (0x[0-9a-f]+)/.exec(tree)?.[1]);
      const parent = Number(/Parent window id: (0x[0-9a-f]+)/.exec(tree)?.[1]);
      if (!parent || parent === root) return out;
      out.push(parent);
      at = parent;
    }
  }

  it("lays a click-through tint kept below, under main, where the zone's measure says", async () => {
    const zpx = await waitFor("the zone measured", () => zoneOf()?.zpx);
    const want = { x: zpx.x + 3, y: zpx.y + 3, w: zpx.w - 6, h: zpx.h - 6 };
    const wins = await waitFor("the tint window at the zone's place", () => {
      const w = windowsByLabel();
      if (!w["ztint-0"] || !w.main) return null;
      const g = geometry(w["ztint-0"]);
      return g.x === want.x && g.y === want.y && g.w === want.w && g.h === want.h ? w : null;
    }, { timeoutMs: 15000 }).catch((e) => {
      const w = windowsByLabel();
      throw new Error(`${e.message}: ${JSON.stringify(w)} ${w["ztint-0"] ? JSON.stringify(geometry(w["ztint-0"])) : ""} want ${JSON.stringify(want)}`);
    });
    const tint = wins["ztint-0"];
    assert.match(x("xprop", "-id", tint, "_NET_WM_STATE"), /_NET_WM_STATE_BELOW/);
    await waitFor("the tint under main in the stack", () => {
      const s = stacking();
      return s.indexOf(tint) >= 0 && s.indexOf(wins.main) > s.indexOf(tint);
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(stacking())} tint ${tint} main ${wins.main}`);
    });

    // The pointer over the zone's inside reaches neither the tint nor main.
    const inside = [want.x + Math.round(want.w / 2), want.y + Math.round(want.h / 2)];
    x("xdotool", "mousemove", inside[0], inside[1]);
    const ours = [...lineage(tint), ...lineage(wins.main)];
    let under = null;
    await waitFor("the pointer there, over none of the program's windows", () => {
      const m = /x:(\d+) y:(\d+) screen:\d+ window:(\d+)/.exec(x("xdotool", "getmouselocation"));
      under = m ? Number(m[3]) : null;
      return m && Number(m[1]) === inside[0] && Number(m[2]) === inside[1] && !ours.includes(under);
    }, { timeoutMs: 5000 }).catch((e) => {
      throw new Error(`${e.message}: window ${under} is one of ${JSON.stringify(ours)}`);
    });
  });

  it("replaces the tint by a new window when its strength changes", async () => {
    const data = readDataFile(dataFile);
    data.layouts[0].panels[0].ztint = 28;
    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'settings', data: arguments[0] } }).then(done, done);",
      data,
    );
    const wins = await waitFor("ztint-1 in place of ztint-0", () => {
      const w = windowsByLabel();
      return w["ztint-1"] && !w["ztint-0"] ? w : null;
    }, { timeoutMs: 10000 });
    assert.match(x("xprop", "-id", wins["ztint-1"], "_NET_WM_STATE"), /_NET_WM_STATE_BELOW/);
  });
});
