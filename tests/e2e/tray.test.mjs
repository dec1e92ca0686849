// The tray icon on the real session bus, as a desktop's panel sees it: a
// small StatusNotifierWatcher on the bus takes the icon's registration, gdbus
// reads its title, tooltip and menu and plays the panel's calls (Activate,
// the menu's click events). Closing "main" only hides it; a left click on
// the icon brings it back; the menu's "Quitter" ends the program with 0.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BUILD_DIR, EXECUTABLE, control, invokeIn, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [] };
const FIXED = [
  "Mode bureau : activer / quitter",
  "+  Nouveau compartiment ou zone…",
  "Bandeau du haut (afficher / masquer)",
  "Personnaliser…",
  "Afficher Ombrelune",
  "Quitter",
];

/** The items of a dbusmenu GetLayout answer as gdbus prints it: [{id, label, type, props}]. */
export function layoutItems(text) {
  const items = [];
  for (const m of text.matchAll(/<\((\d+), \{([^}]*)\}, (?:@av )?\[\]\)>/g)) {
    const label = /'label': <'((?:[^'\\]|\\.)*)'>/.exec(m[2])?.[1];
    const type = /'type': <'([^']*)'>/.exec(m[2])?.[1];
    items.push({ id: Number(m[1]), label: label?.replace(/\\(.)/g, "$1"), type, props: m[2] });
  }
  return items;
}

describe("tray icon", () => {
  let app;
  let socket;
  let x;
  let watcher;
  let service;
  let gdbus;
  // The program runs under a small script that writes down its exit code.
  const scratch = mkdtempSync(join(tmpdir(), "ombrelune-tray-"));
  const exitFile = join(scratch, "exit-code");
  const wrapper = join(scratch, "ombrelune");
  writeFileSync(wrapper, `#!/bin/sh\n"${EXECUTABLE}" "$@"\ncode=$?\necho $code > "${exitFile}"\nexit $code\n`);
  chmodSync(wrapper, 0o755);
  before(async () => {
    ({ app } = await startOnDocument(DOC, { windowManager: true, control: true, binary: wrapper }));
    socket = app.env.OMBRELUNE_CONTROL;
    const xenv = () => ({ ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) });
    x = (cmd, ...args) => execFileSync(cmd, args, { env: xenv(), encoding: "utf8" });
    const busEnv = { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.bus };
    gdbus = (dest, path, method, ...args) =>
      execFileSync("gdbus", ["call", "--session", "--dest", dest, "--object-path", path, "--method", method, "--", ...args], {
        env: busEnv,
        encoding: "utf8",
      });
    // The watcher comes after the icon: the icon registers when it appears.
    await waitFor("the icon on the control channel", async () => (await control(socket, "tray.read")) !== null);
    watcher = spawn(join(BUILD_DIR, "tray_watcher"), [], { env: busEnv, stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    watcher.stdout.on("data", (c) => (out += c.toString()));
    service = await waitFor("the icon registered with the watcher", () => /registered (\S+)/.exec(out)?.[1], { timeoutMs: 10000 });
  });
  after(async () => {
    watcher?.kill();
    await app?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  const property = (name) =>
    gdbus(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name);
  const menu = () => layoutItems(gdbus(service, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]"));
  const shownMain = () => {
    try {
      return x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null;
    } catch {
      return null;
    }
  };

  it("shows its title, icon, tooltip, and the page's layout before the fixed menu on the bus", async () => {
    assert.match(property("Title"), /'Ombrelune'/);
    assert.match(property("ItemIsMenu"), /false/);
    assert.match(property("Menu"), /'\/MenuBar'/);
    // At least one picture, 32-bit ARGB: width × height × 4 bytes.
    const pixmaps = property("IconPixmap");
    const first = /\((\d+), (\d+), \[byte 0x/.exec(pixmaps);
    assert.ok(first, pixmaps.slice(0, 200));
    assert.match(property("ToolTip"), /'Ombrelune \(Ctrl\+Maj\+Espace\)'/);
    // The main page sends its one layout as soon as it runs.
    const items = await waitFor("the page's layout in the menu", () => {
      const m = menu();
      return m.length > FIXED.length ? m : null;
    }, { timeoutMs: 10000 });
    assert.deepEqual(items.map((i) => i.label ?? i.type), ["Principale", "separator", ...FIXED]);
    assert.match(items[0].props, /'toggle-state': <1>/);
    assert.ok(pixmaps.length > 1000, "a picture, not an empty list");
    const read = await control(socket, "tray.read");
    assert.equal(read.service, service);
    assert.equal(read.registered, true);
  });

  it("lists the layouts set_tray_layouts sends, the shown one checked, names shown literally", async () => {
    const sent = await invokeIn(app.driver, "set_tray_layouts", { items: [["l1", "Travail"], ["a:b", "Jeux_vidéo"]], active: "a:b" });
    assert.deepEqual(sent, { ok: true, value: null });
    const text = await waitFor("the new menu", () => {
      const t = gdbus(service, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "@as []");
      return /Travail/.test(t) ? t : null;
    }, { timeoutMs: 5000 });
    const items = layoutItems(text);
    assert.deepEqual(items.map((i) => i.label ?? i.type), ["Travail", "Jeux__vidéo", "separator", ...FIXED]);
    const checks = items.slice(0, 2).map((i) => /'toggle-type': <'checkmark'>/.test(i.props) && /'toggle-state': <(\d+)>/.exec(i.props)?.[1]);
    assert.deepEqual(checks, ["0", "1"]);
    assert.deepEqual(await invokeIn(app.driver, "set_tray_layouts", { items: [], active: "" }), { ok: true, value: null });
    await waitFor("the fixed menu again", () => menu().length === FIXED.length, { timeoutMs: 5000 });
  });

  it("names the combination of set_hotkey in its tooltip", async () => {
    assert.deepEqual(await invokeIn(app.driver, "set_hotkey", { combo: "Ctrl+Alt+K" }), { ok: true, value: null });
    await waitFor("the new tooltip", () => /'Ombrelune \(Ctrl\+Alt\+K\)'/.test(property("ToolTip")), { timeoutMs: 5000 });
  });

  it("hides main on a close request and brings it forward on Activate", async () => {
    const id = await waitFor("main on the X server", shownMain);
    x("xdotool", "windowactivate", "--sync", id);
    // The window manager's close (Alt+F4 in openbox), as the user closes it.
    x("xdotool", "key", "--clearmodifiers", "alt+F4");
    await waitFor("main hidden", () => shownMain() === null, { timeoutMs: 10000 });
    // The panel shows the icon: no notice about the way back, and the icon
    // is not offered to an XEmbed tray besides.
    const read = await control(socket, "tray.read");
    assert.equal(read.shown, true);
    assert.equal(read.xembed.offered, false);
    assert.deepEqual((await control(socket, "dialogs.list")).filter((d) => /aucune zone de notification/.test(d.text)), []);
    gdbus(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "10", "10");
    await waitFor("main shown again", () => shownMain() !== null, { timeoutMs: 10000 });
  });

  it("ends the program with 0 from the menu's Quitter while main is hidden", async () => {
    const id = await waitFor("main on the X server", shownMain);
    x("xdotool", "windowactivate", "--sync", id);
    x("xdotool", "key", "--clearmodifiers", "alt+F4");
    await waitFor("main hidden", () => shownMain() === null, { timeoutMs: 10000 });
    const quit = menu().find((i) => i.label === "Quitter");
    gdbus(service, "/MenuBar", "com.canonical.dbusmenu.Event", String(quit.id), "clicked", "<0>", "0");
    await waitFor("the program ended", () => existsSync(exitFile), { timeoutMs: 10000 });
    assert.equal(readFileSync(exitFile, "utf8").trim(), "0");
  });
});
