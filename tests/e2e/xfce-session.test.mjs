// e2e: one at a time
// Desktop mode on a stock XFCE desktop (session.sh's xfce shape: Xorg with
// two dummy outputs, xfconfd, xfwm4 with its compositor and its own keys, a
// top xfce4-panel reserving its strip on the first output, xfdesktop with one
// striped wallpaper per output). One program start for every check; input
// through xdotool, results from the X server (a window's place and its own
// pixels), the data file and the page.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { By, control, focusMainWindow, invokeIn, readDataFile, startOnDocument, toWindow, transparentDesktopDocument, waitFor } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

const zone = (id, title, x, y, w, h, extra = {}) => ({ id, title, kind: "zone", x, y, w, h, zrule: { types: [], sort: "name", flow: "cols" }, ...extra });

/** A picture file's colour at one pixel, [r, g, b]. */
const colour = (file, px, py) =>
  execFileSync("convert", [file, "-format", `%[fx:int(255*p{${px},${py}}.r)] %[fx:int(255*p{${px},${py}}.g)] %[fx:int(255*p{${px},${py}}.b)]`, "info:"], {
    encoding: "utf8",
  })
    .trim()
    .split(" ")
    .map(Number);
const near = ([r, g, b], hex) => {
  const n = parseInt(hex.slice(1), 16);
  return Math.abs(r - (n >> 16)) + Math.abs(g - ((n >> 8) & 255)) + Math.abs(b - (n & 255)) < 40;
};

/** Rectangles of the elements matching `css` in the page, in page pixels (the page's scale is 1 here). */
const rectsOf = (app, css) =>
  app.driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.getBoundingClientRect()).filter((r) => r.width > 0 && r.height > 0)
       .map((r) => [r.left, r.top, r.right, r.bottom]);`,
    css,
  );

/**
 * Compares the board window's own pixels inside `rect` (page pixels) with
 * the desktop window's at the same screen points, every 5 pixels: the share
 * of points whose colours agree (JPEG's noise allowed).
 */
function sameAsDesktop(board, boardAt, desktop, desktopAt, [l, t, r, b]) {
  let same = 0;
  let all = 0;
  for (let py = Math.ceil(t) + 6; py < b - 6; py += 5)
    for (let px = Math.ceil(l) + 6; px < r - 6; px += 5) {
      const p = board.pixel(px, py);
      const q = desktop.pixel(px + boardAt.x - desktopAt.x, py + boardAt.y - desktopAt.y);
      all += 1;
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) < 60) same += 1;
    }
  return all === 0 ? 0 : same / all;
}

describe("desktop mode on an XFCE desktop", () => {
  const doc = transparentDesktopDocument([
    zone("zone-libre", "Libre", 1, 3, 6, 5),
    zone("zone-rangee", "Rangée", 9, 3, 6, 5, { collapsed: true }),
  ]);
  let app;
  let dataFile;
  let x;
  let main;
  let desktop;
  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { desktop: "xfce", control: true }));
    x = desktopSession(app);
    await focusMainWindow(app.driver);
    main = await x.awaitWindow("main");
    desktop = x.clients().find((c) => c.title === "Desktop")?.id;
    assert.ok(desktop, "xfdesktop's window");
    await waitFor("the transparent page", () =>
      app.driver.executeScript("return document.documentElement.getAttribute('data-veil') === 'on' && !!document.querySelector('.board .panel')"),
    );
  });
  after(async () => {
    x?.stopStarted();
    await app?.stop();
  });

  /** Chooses the tray menu's entry `text` as the panel's tray would: a dbusmenu click event. */
  const trayChoose = (text) => {
    const [service] = x.trayItems();
    const gdbus = (...args) =>
      execFileSync("gdbus", ["call", "--session", "--dest", service, "--object-path", "/MenuBar", "--method", ...args], {
        env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.bus },
        encoding: "utf8",
      });
    const layout = gdbus("com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []");
    const id = [...layout.matchAll(/<\((\d+), \{([^}]*)\}/g)].find((m) => m[2].includes(`'label': <'${text}'>`))?.[1];
    assert.ok(id, `the tray entry ${text}`);
    gdbus("com.canonical.dbusmenu.Event", "--", id, "clicked", "<0>", "0");
  };
  const frontAndShown = (id) => x.viewable(id) && x.wmState(id).includes("ABOVE");

  it("tells once that xfwm4 holds Ctrl+Alt+D, shows the refusal on the keyboard page, and names the key chosen instead", async () => {
    const socket = app.env.OMBRELUNE_CONTROL;
    const reason = "un autre programme de la session la tient déjà (souvent le gestionnaire de fenêtres, pour un raccourci à lui)";
    const title = "Ombrelune : raccourci du mode bureau indisponible";
    // The notice, on the screen, from desktop mode turned on at start.
    const boxWindow = await waitFor("the notice on the screen", () => x.clients().find((c) => c.title === title)?.id, { timeoutMs: 15000 });
    assert.ok(x.viewable(boxWindow));
    const boxes = (await control(socket, "dialogs.list")).filter((d) => d.title === title);
    assert.equal(boxes.length, 1);
    assert.match(boxes[0].text, new RegExp(`^Ta session refuse le raccourci Ctrl\\+Alt\\+D du mode bureau : ${reason.replace(/[()]/g, "\\$&")}\\.`));
    await control(socket, "dialogs.answer", { id: boxes[0].id });
    await waitFor("the notice closed", () => !x.clients().some((c) => c.title === title), { timeoutMs: 10000 });

    const mainHandle = await app.driver.getWindowHandle();
    await invokeIn(app.driver, "open_settings", { tab: "raccourcis" });
    const settings = await x.awaitWindow("settings");
    try {
      await toWindow(app.driver, "view=settings");
      const d = app.driver;
      const status = await waitFor("the refusal on the keyboard page", async () => {
        const found = await d.findElements(By.css(".s-content [role=status]"));
        return found.length ? found[0].getText() : null;
      });
      assert.equal(status, `Refusé par ta session : Ctrl+Alt+D : ${reason}. Choisis-en un autre avec « Modifier ».`);
      // Another key, recorded from the keyboard: the session gives it, and the desktop page names it.
      const g = x.geometry(settings);
      x.click(g.x + Math.round(g.width / 2), g.y + 10);
      const [, modify] = await d.findElements(By.xpath("//button[normalize-space()='Modifier']"));
      await modify.click();
      await waitFor("recording", async () => (await d.findElements(By.css(".s-hotkey.rec"))).length === 1);
      x.key("ctrl+alt+k");
      await waitFor("the refusal gone", async () => (await d.findElements(By.css(".s-content [role=status]"))).length === 0, { timeoutMs: 10000 });
      assert.ok((await control(socket, "hotkeys.list")).includes("Control+Alt+K"));
      await d.findElement(By.xpath("//button[normalize-space()='Mode bureau et zones']")).click();
      await waitFor("the desktop page naming Ctrl+Alt+K", async () => (await d.findElement(By.css(".s-content")).getText()).includes("Raccourci : Ctrl+Alt+K."));
      await waitFor("Ctrl+Alt+K stored", () => readDataFile(dataFile)?.deskHotkey === "Ctrl+Alt+K");
    } finally {
      await app.driver.switchTo().window(mainHandle);
      x.run("wmctrl", "-i", "-c", `0x${settings.toString(16)}`);
      await waitFor("the settings window closed", () => x.windowOf("settings") === null, { timeoutMs: 10000 });
    }
  });

  it("measures a zone where xfwm4 keeps the board below the top panel, and lays the rolled zone's wallpaper at its true place", async () => {
    // xfwm4 keeps the board off the panel's strip.
    const place = await waitFor("the board below the panel", () => {
      const g = x.geometry(main);
      return g.x === 0 && g.y > 0 && g.y < 60 && g.width === 1280 && g.y + g.height >= 799 ? g : null;
    });
    const zpx = await waitFor("the zone measured", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === "zone-libre")?.zpx, {
      timeoutMs: 15000,
    });
    const [[l, t, r]] = await rectsOf(app, '.board .panel[data-panel="zone-libre"]');
    assert.deepEqual([zpx.x, zpx.y, zpx.w], [Math.round(place.x + l), Math.round(place.y + t), Math.round(r - l)]);

    const mask = await waitFor("the rolled zone's wallpaper", () => rectsOf(app, '.board .zmask[data-panel="zone-rangee"]').then((m) => m[0]));
    const share = await waitFor(
      "the rolled zone's wallpaper matching the desktop under it",
      () => {
        const s = sameAsDesktop(x.pixels(main), place, x.pixels(desktop), x.geometry(desktop), mask);
        return s > 0.95 ? s : null;
      },
      { timeoutMs: 15000 },
    ).catch((e) => {
      throw new Error(`${e.message}: ${sameAsDesktop(x.pixels(main), place, x.pixels(desktop), x.geometry(desktop), mask)} agree`);
    });
    assert.ok(share > 0.95);
  });

  it("cuts each screen's wallpaper tile from that monitor's own picture", async () => {
    // session.sh's pictures: bands 40 rows high, violet and yellow on the first output, brown and cyan on the second.
    const tile = join(dirname(dataFile), "wallpaper-mask-1.jpg");
    await waitFor("the second screen's tile", () => existsSync(tile), { timeoutMs: 15000 });
    for (const [px, py, hex] of [[100, 20, "#7a4a22"], [500, 60, "#30b0c8"], [900, 100, "#7a4a22"], [300, 140, "#30b0c8"]])
      assert.ok(near(colour(tile, px, py), hex), `the second screen's tile at ${px},${py}: ${colour(tile, px, py)} is not ${hex}`);
  });

  it("opens the settings from the tray above the boards brought forward, and keeps them there when clicked", async () => {
    // A notice still open (the first case answers the one desktop mode shows at start) holds the focus
    // under xfwm4, which then gives none to the desktop clicked: answered here, the case stands alone.
    const socket = app.env.OMBRELUNE_CONTROL;
    for (const d of await control(socket, "dialogs.list")) await control(socket, "dialogs.answer", { id: d.id });
    await waitFor("no notice on the screen", async () => (await control(socket, "dialogs.list")).length === 0, { timeoutMs: 10000 });
    // Alone, the case also waits for the board settled with its zones measured, as the earlier cases
    // do: a click sooner was seen leaving the focus on the board, the desktop never taking it.
    await waitFor("the zone measured", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === "zone-libre")?.zpx, { timeoutMs: 15000 });
    // A click on the bare desktop (through the transparent page) brings the boards forward, though the
    // board loses the focus to it and its page asks to send the boards back.
    x.click(1100, 650);
    await waitFor("the board in front", () => frontAndShown(main), { timeoutMs: 10000 });
    trayChoose("Personnaliser…");
    const settings = await x.awaitWindow("settings");
    await waitFor("the settings window shown above the board", () => x.viewable(settings) && x.isAbove(settings, main), { timeoutMs: 10000 });
    // Past the moment the window is let go of its first hold, and after a click on it.
    const g = x.geometry(settings);
    x.click(g.x + Math.round(g.width / 2), g.y + 10);
    await new Promise((r) => setTimeout(r, 1500));
    assert.ok(x.viewable(settings) && x.isAbove(settings, main), "the settings window above the board after a click");
    x.run("wmctrl", "-i", "-c", `0x${settings.toString(16)}`);
    await waitFor("the settings window closed", () => x.windowOf("settings") === null, { timeoutMs: 10000 });
  });

  it("keeps the board above another program's window while its compartment editor is open, and sends it back once closed", async () => {
    const term = await x.xterm("60x20+400+300", "terminal-dialogue");
    try {
      await waitFor("the terminal over the board", () => x.viewable(term.id) && x.isAbove(term.id, main), { timeoutMs: 10000 });
      await app.driver.executeScript("document.querySelector('.chrome-btn').click()");
      await waitFor("the corner menu", () => app.driver.executeScript("return !!document.querySelector('.chrome-menu')"));
      await app.driver.executeScript(
        "[...document.querySelectorAll('.chrome-menu button')].find((e) => e.textContent.includes('Nouveau compartiment')).click()",
      );
      await waitFor("the editor open", () => app.driver.executeScript("return !!document.querySelector('.dialog')"));
      await waitFor("the board above the terminal", () => x.isAbove(main, term.id), { timeoutMs: 10000 });
      // A click on the terminal where the board leaves it showing: it takes the focus, the board stays above it.
      const g = x.geometry(term.id);
      x.click(g.x + g.width - 15, g.y + g.height - 15);
      const active = () => Number(/window id # (0x[0-9a-f]+)/.exec(x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))?.[1]);
      await waitFor("the terminal focused", () => active() === term.id, { timeoutMs: 10000 }).catch(() => {});
      assert.ok(x.isAbove(main, term.id), "the board above the terminal while the editor is open");
      await app.driver.executeScript("[...document.querySelectorAll('.dialog button')].find((e) => e.textContent.trim() === 'Annuler').click()");
      await waitFor("the editor closed", () => app.driver.executeScript("return !document.querySelector('.dialog')"));
      await waitFor("the board back under the terminal", () => x.isAbove(term.id, main), { timeoutMs: 10000 });
    } finally {
      term.stop();
    }
  });

  // Last: the board's background becomes a picture.
  it("takes the background from the wallpaper of the screen whose board opens the settings", async () => {
    const screens = (await invokeIn(app.driver, "list_screens", {})).value;
    const second = screens.find((s) => !s.primary);
    assert.ok(second, `a second screen: ${JSON.stringify(screens)}`);
    const board = await app.driver.getWindowHandle();
    // What the second screen's board sends when its settings button is pressed.
    assert.deepEqual(await invokeIn(app.driver, "open_settings", { tab: "fond", screen: second.key }), { ok: true, value: null });
    try {
      await toWindow(app.driver, "view=settings");
      const click = (text) =>
        app.driver.executeScript(
          "const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === arguments[0]); if (b) b.click(); return !!b;",
          text,
        );
      await waitFor("the picture choice", () => click("Image"));
      await waitFor("the wallpaper button", () => click("Fond d'écran Windows"));
      const picture = await waitFor("the background picture saved", () => {
        const url = readDataFile(dataFile)?.settings?.bgImage;
        return typeof url === "string" && url.startsWith("data:image/") ? url : null;
      }, { timeoutMs: 15000 });
      const file = join(dirname(dataFile), "fond-choisi.jpg");
      writeFileSync(file, Buffer.from(picture.slice(picture.indexOf(",") + 1), "base64"));
      // session.sh's second picture (brown and cyan bands), not the first output's violet and yellow.
      for (const [px, py, hex] of [[100, 20, "#7a4a22"], [500, 60, "#30b0c8"], [900, 100, "#7a4a22"]])
        assert.ok(near(colour(file, px, py), hex), `the background at ${px},${py}: ${colour(file, px, py)} is not ${hex}`);
    } finally {
      const settings = x.windowOf("settings");
      if (settings !== null) x.run("wmctrl", "-i", "-c", `0x${settings.toString(16)}`);
      await app.driver.switchTo().window(board);
    }
  });
});
