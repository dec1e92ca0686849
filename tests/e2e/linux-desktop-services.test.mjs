// e2e: one at a time
// The program on a real X11 desktop under openbox, driven with real input:
// the wallpaper ~/.fehbg names is the one a rolled zone's photograph shows
// and the one « Fond d'écran Windows » takes; « Vider la corbeille » empties
// the session's trash and « Afficher le bureau » shows the desktop; in
// desktop mode the desktop shown (wmctrl -k on, or « Afficher le bureau »)
// brings the board in front, mapped and on the screen's pixels, another
// program activated sends it back; that program is the active application, and a
// rule on it switches the layout. Beside other files under load, the other
// program's activation outran its waits (openbox, a compositor and xmessage):
// the file runs in the one-at-a-time group.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, control, focusMainWindow, invokeIn, readDataFile, startOnDocument, transparentDesktopDocument, waitFor, xauthorityOf } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

const ZONE = "zone-rolled";
const LEFT = [0xd0, 0x30, 0x60];
const RIGHT = [0x20, 0x80, 0xc0];
const doc = {
  ...transparentDesktopDocument([
    { id: ZONE, title: "Rangée", kind: "zone", x: 8, y: 2, w: 6, h: 8, collapsed: true, zrule: { types: [], sort: "name", flow: "cols" } },
    { id: "actions", title: "Actions", kind: "actions", x: 0, y: 2, w: 6, h: 6 },
  ]),
  settings: { background: "image" },
  rules: [
    { id: "term", layoutId: "L2", on: true, days: [], from: "", to: "", app: "xmessage" },
    { id: "any", layoutId: "L", on: true, days: [], from: "", to: "", app: "" },
  ],
};
// The rule's layout keeps the actions, not the zone.
doc.layouts.push({ id: "L2", name: "Messages", panels: [{ id: "actions", title: "Actions", kind: "actions", x: 0, y: 2, w: 6, h: 6 }] });

const near = (got, want) => got.every((v, i) => Math.abs(v - want[i]) <= 16);

describe("the program on a real X11 desktop", () => {
  let app;
  let dataFile;
  let socket;
  let x;
  let main;
  let message;
  let xenv;

  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    await app.driver.executeScript("localStorage.setItem('nusk-tour-done', '1')");
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    x = (cmd, ...args) => execFileSync(cmd, args, { env, encoding: "utf8" });
    main = await waitFor("the main window on the X server", () => {
      try {
        return x("xdotool", "search", "--onlyvisible", "--name", "^Ombrelune$").trim().split("\n")[0] || null;
      } catch {
        return null;
      }
    });
    xenv = env;
  });
  after(async () => {
    message?.kill();
    await app?.stop();
  });

  const state = () => x("xprop", "-id", main, "_NET_WM_STATE");
  /**
   * The board as the user sees it in front: mapped and viewable (not what
   * its _NET_WM_STATE says), stacked
   * above every other program's shown window, and its actions compartment's
   * own pixels on the screen (the root's picture, composited, at its middle).
   */
  const above = async () => {
    const s = desktopSession(app);
    // Not _NET_WM_STATE: openbox keeps saying ABOVE of a window it has unmapped.
    if (!s.viewable(main)) return (seen = `not viewable, ${state()}`), false;
    const others = s.clients().filter((c) => c.role !== "main" && !String(c.role).startsWith("nusk-") && s.viewable(c.id));
    if (!others.every((c) => s.isAbove(main, c.id))) return (seen = `under ${JSON.stringify(others)}`), false;
    const [px, py] = await app.driver.executeScript(
      `const r = document.querySelector('[data-panel="actions"]').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + 12)];`,
    );
    const own = s.pixels(main).pixel(px, py);
    const g = s.geometry(main);
    const screen = x("import", "-window", "root", "-crop", `1x1+${g.x + px}+${g.y + py}`, "-depth", "8", "txt:-");
    const rgb = /\((\d+),(\d+),(\d+)/.exec(screen.split("\n")[1] ?? "")?.slice(1).map(Number);
    seen = `own ${own}, screen ${rgb}`;
    return own[3] >= 200 && rgb !== undefined && near(rgb, own.slice(0, 3));
  };
  let seen = "";
  const inFront = (what) =>
    waitFor(what, above, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: ${seen}`);
    });
  const below = () => /_NET_WM_STATE_BELOW/.test(state()) && !/_NET_WM_STATE_ABOVE/.test(state());
  const activeWindow = () => {
    try {
      return x("xdotool", "getactivewindow").trim();
    } catch {
      return null;
    }
  };
  const showingDesktop = () => / = 1$/m.test(x("xprop", "-root", "_NET_SHOWING_DESKTOP"));
  const messageWindow = () =>
    waitFor("the xmessage window", () => {
      try {
        return x("xdotool", "search", "--onlyvisible", "--class", "Xmessage").trim().split("\n")[0] || null;
      } catch {
        return null;
      }
    });
  /** The colours at two points of a picture given by its address, drawn in the page. */
  const coloursOf = (url, points) =>
    app.driver.executeAsyncScript(
      `const [url, points, done] = arguments;
       const img = new Image();
       img.onload = () => {
         const c = document.createElement("canvas");
         c.width = img.naturalWidth; c.height = img.naturalHeight;
         const g = c.getContext("2d");
         g.drawImage(img, 0, 0);
         done({ w: c.width, h: c.height, at: points.map(([fx, fy]) => [...g.getImageData(Math.floor(fx * c.width), Math.floor(fy * c.height), 1, 1).data].slice(0, 3)) });
       };
       img.onerror = () => done(null);
       img.src = url;`,
      url,
      points,
    );

  it("shows the picture ~/.fehbg names in the rolled zone's photograph and takes it for « Fond d'écran Windows »", async () => {
    const maskUrl = () =>
      app.driver.executeScript(
        `const m = document.querySelector('.zmask[data-panel="${ZONE}"]');
         return m ? (/url\\("?([^")]+)"?\\)/.exec(m.style.backgroundImage) || [])[1] || null : null;`,
      );
    // The first photograph, of the desktop without a wallpaper, before the user sets one.
    await waitFor("the first photograph", maskUrl, { timeoutMs: 30000 });
    const picture = join(app.dirs.home, "Images", "plage d'été.png");
    mkdirSync(join(app.dirs.home, "Images"), { recursive: true });
    const hex = (c) => "#" + c.map((v) => v.toString(16).padStart(2, "0")).join("");
    execFileSync("convert", ["-size", "800x1000", `xc:${hex(LEFT)}`, "-size", "800x1000", `xc:${hex(RIGHT)}`, "+append", `PNG24:${picture}`]);
    writeFileSync(join(app.dirs.home, ".fehbg"), `#!/bin/sh\nfeh --no-fehbg --bg-fill '${picture.replaceAll("'", "'\\''")}' \n`);

    // The registry's value is the desktop's setting; the page's stamp poll notices it and takes a new photograph.
    assert.equal(await control(socket, "registry.read", { key: "HKCU\\Control Panel\\Desktop", name: "WallPaper" }).then((v) => v?.data), picture);
    let last = null;
    const tile = await waitFor(
      "the photograph of the new wallpaper",
      async () => {
        const url = await maskUrl();
        if (!url) return null;
        const seen = await coloursOf(url, [[0.25, 0.5], [0.75, 0.5]]);
        last = seen;
        return seen && near(seen.at[0], LEFT) && near(seen.at[1], RIGHT) ? seen : null;
      },
      { timeoutMs: 30000 },
    ).catch((e) => {
      throw new Error(`${e.message}: the photograph shows ${JSON.stringify(last)}`);
    });
    assert.deepEqual([tile.w, tile.h], [1600, 1000]);

    // « Fond d'écran Windows » in the settings' background page.
    assert.deepEqual(await invokeIn(app.driver, "open_settings", { tab: "fond" }), { ok: true, value: null });
    await waitFor("the settings page", async () => {
      for (const handle of await app.driver.getAllWindowHandles()) {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.getCurrentUrl()).includes("view=settings")) return true;
      }
      return false;
    });
    const button = await waitFor("the wallpaper button", async () => {
      for (const b of await app.driver.findElements(By.css("button"))) if ((await b.getText()).trim() === "Fond d'écran Windows") return b;
      return null;
    });
    await button.click();
    const saved = await waitFor("the picture saved as the background", () => readDataFile(dataFile)?.settings?.bgImage || null, { timeoutMs: 15000 });
    const seen = await coloursOf(saved, [[0.25, 0.5], [0.75, 0.5]]);
    assert.ok(seen && near(seen.at[0], LEFT) && near(seen.at[1], RIGHT), JSON.stringify(seen));
    assert.equal(await app.driver.executeScript("return document.querySelector('.s-error')?.textContent ?? null"), null);
    await app.driver.close();
    await focusMainWindow(app.driver);
  });

  /** Another program, in front by a real click on it. */
  async function clickOtherProgram() {
    message ??= spawn("xmessage", ["-geometry", "400x120+300+300", "un autre programme"], { env: xenv, stdio: "ignore" });
    const other = await messageWindow();
    const geo = Object.fromEntries(x("xdotool", "getwindowgeometry", "--shell", other).trim().split("\n").map((l) => l.split("=")));
    x("xdotool", "mousemove", String(Number(geo.X) + 200), String(Number(geo.Y) + 20), "click", "1");
    // The window manager's own word that the click activated it: the board may
    // already sit at the bottom, which says nothing of the click.
    await waitFor("the other program active", () => activeWindow() === other, { timeoutMs: 10000 });
    await waitFor("the board at the bottom with another program in front", below, { timeoutMs: 10000 });
    return other;
  }

  it("« Vider la corbeille » empties the session's trash and « Afficher le bureau » shows the desktop", async () => {
    // Another program in front first: the desktop shown afterwards is a new peek.
    await clickOtherProgram();
    const trash = join(app.dirs.data, "Trash");
    mkdirSync(join(trash, "files"), { recursive: true });
    mkdirSync(join(trash, "info"), { recursive: true });
    writeFileSync(join(trash, "files", "brouillon.txt"), "jeté\n");
    writeFileSync(join(trash, "info", "brouillon.txt.trashinfo"), "[Trash Info]\nPath=/tmp/brouillon.txt\nDeletionDate=2026-01-02T03:04:05\n");
    const button = (label) => app.driver.findElement(By.css(`[data-panel="actions"] .qa-btn[title="${label}"]`));

    await button("Vider la corbeille").click();
    const box = await waitFor("the confirm box", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "confirm"), { timeoutMs: 10000 });
    await control(socket, "dialogs.answer", { id: box.id, ok: true });
    await waitFor("the trash emptied", () => existsSync(join(trash, "files")) && readdirSync(join(trash, "files")).length === 0, { timeoutMs: 20000 });

    assert.equal(showingDesktop(), false);
    await button("Afficher le bureau").click();
    await waitFor("the desktop shown", showingDesktop, { timeoutMs: 10000 });
    // The desktop in front: the whole-screen board comes above everything.
    await inFront("the board in front while the desktop shows");
    assert.equal(await app.driver.executeScript(`return document.querySelector('[data-panel="actions"] .s-error')?.textContent ?? null`), null);
    x("wmctrl", "-k", "off");
    await waitFor("the windows shown again", () => !showingDesktop(), { timeoutMs: 10000 });
  });

  it("raises the board while the desktop shows, lowers it for another program, and names that program", async () => {
    // Real input: a click on the other program's window gives it the focus.
    const other = await clickOtherProgram();
    await waitFor("the other program named", async () => (await invokeIn(app.driver, "active_app", {})).value === "xmessage", { timeoutMs: 10000 });
    // The rule on that program shows its layout.
    await waitFor("the rule's layout", () => readDataFile(dataFile)?.activeLayout === "L2", { timeoutMs: 15000 });

    x("wmctrl", "-k", "on");
    await inFront("the board in front while the desktop shows");
    x("xdotool", "windowactivate", "--sync", other);
    await waitFor("the board back at the bottom", below, { timeoutMs: 10000 });
    // The program hears of the new active window after the board has gone down.
    await waitFor("the other program as the foreground", async () => (await control(socket, "foreground.read")).image.endsWith("/xmessage"), { timeoutMs: 10000 }).catch(
      async (e) => {
        throw new Error(`${e.message}: ${JSON.stringify(await control(socket, "foreground.read"))}, active ${activeWindow()}, xmessage ${other}`);
      },
    );
  });
});
