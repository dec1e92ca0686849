// e2e: one at a time
// Desktop mode as a user meets it in a real X session (Xorg with two dummy
// outputs, openbox, xcompmgr, a panel, a French keyboard), every action
// through the keyboard and the pointer, every check on what the X server
// holds afterwards: the window's own pixels (alpha included) where a transparent page
// is transparent again (after a dialog, the top bar, a zone dragged, a zone
// unrolled, another layout, desktop mode off and on), the stacking order after the board took the focus,
// the show/hide hotkey pressed on the keyboard, the zone tints made at
// start-up, the identify cards on each monitor, and the list a drop-down
// pops up, drawn in the palette's dark or light variant.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { boardDocument, focusMainWindow, startOnDocument, transitionsDone, transparentDesktopDocument, waitFor } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

const notes = (id, title, x, y, w, h) => ({ id, title, kind: "notes", x, y, w, h });

/** Rectangles of the elements matching `css` in the page, in page pixels (the page's scale is 1 here). */
const rectsOf = (app, css) =>
  app.driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.getBoundingClientRect()).filter((r) => r.width > 0 && r.height > 0)
       .map((r) => [r.left, r.top, r.right, r.bottom]);`,
    css,
  );

/**
 * The points of a grid over the window (every 37 pixels, or `step` over the
 * rectangle `within`) that no rectangle of `keep` (grown by 6 pixels, for
 * borders and shadows) covers, whose alpha in the window's own pixels is not
 * 0: [[x, y, alpha], ...].
 */
function opaqueOutside(image, keep, { within = [0, 0, image.width, image.height], step = 37 } = {}) {
  const covered = (px, py) => keep.some(([l, t, r, b]) => px >= l - 6 && px <= r + 6 && py >= t - 6 && py <= b + 6);
  const out = [];
  const [left, top, right, bottom] = within.map(Math.round);
  for (let py = Math.max(0, top) + 5; py < Math.min(image.height, bottom); py += step)
    for (let px = Math.max(0, left) + 5; px < Math.min(image.width, right); px += step) {
      if (covered(px, py)) continue;
      const alpha = image.pixel(px, py)[3];
      if (alpha !== 0) out.push([px, py, alpha]);
    }
  return out;
}

const zone = (id, title, x, y, w, h, extra = {}) => ({ id, title, kind: "zone", x, y, w, h, zrule: { types: [], sort: "name", flow: "cols" }, ...extra });

describe("a transparent board in a real session", () => {
  const doc = transparentDesktopDocument([
    notes("alpha", "Alpha", 1, 3, 6, 4),
    zone("zone-libre", "Libre", 9, 3, 5, 5),
    zone("zone-rangee", "Rangée", 1, 10, 6, 5, { collapsed: true }),
  ]);
  // A second layout, its one compartment elsewhere than the first's.
  doc.layouts.push({ id: "L2", name: "Seconde", panels: [notes("beta", "Beta", 16, 9, 5, 4)] });
  let app;
  let x;
  let main;
  before(async () => {
    ({ app } = await startOnDocument(doc, { desktop: true }));
    x = desktopSession(app);
    await focusMainWindow(app.driver);
    main = await x.awaitWindow("main");
    // Over the first monitor, but its bottom row (an undecorated window of
    // exactly the monitor's size counts as full-screen once focused).
    await waitFor("the board over the first monitor", () => {
      const g = x.geometry(main);
      return g.x === 0 && g.y === 0 && g.width === 1280 && g.height === 799;
    });
    await waitFor("the transparent page", () =>
      app.driver.executeScript("return document.documentElement.getAttribute('data-veil') === 'on' && !!document.querySelector('.board .panel')"),
    );
  });
  after(async () => {
    x?.stopStarted();
    await app?.stop();
  });

  /**
   * What the page draws that may stay opaque: compartments (of a zone, its
   * header and its border: its inside shows the desktop), rolled zones'
   * wallpaper, the corner button, the top bar.
   */
  const drawn = async () => {
    const zones = await app.driver.executeScript(
      `return [...document.querySelectorAll('.board .panel.kind-zone')].map((z) => {
         const r = z.getBoundingClientRect();
         const h = z.querySelector('.phead')?.getBoundingClientRect();
         const head = h ? [h.left, h.top, h.right, h.bottom] : [r.left, r.top, r.right, r.top + 36];
         return [head, [r.left, r.top, r.left + 2, r.bottom], [r.right - 2, r.top, r.right, r.bottom], [r.left, r.bottom - 2, r.right, r.bottom]];
       }).flat();`,
    );
    return [
      ...(await rectsOf(app, ".board .panel:not(.kind-zone)")),
      ...zones,
      ...(await rectsOf(app, ".board .zmask")),
      ...(await rectsOf(app, ".chrome-btn")),
      ...(await rectsOf(app, ".bar")),
    ];
  };
  /**
   * Waits until the window's own pixels are transparent outside what the page
   * draws: over the whole window, and every 4 pixels over `within` when given.
   */
  const cleanOutside = (what, within = null) => {
    const opaque = async () => {
      const keep = await drawn();
      const image = x.pixels(main);
      return [...opaqueOutside(image, keep), ...(within ? opaqueOutside(image, keep, { within, step: 4 }) : [])];
    };
    return waitFor(what, async () => (await opaque()).length === 0, { timeoutMs: 10000 }).catch(async (e) => {
      throw new Error(`${e.message}: opaque at ${JSON.stringify((await opaque()).slice(0, 8))}`);
    });
  };
  /** The screen point of the middle of the first element matching `css` (the board lies at 0, 0). */
  const middleOf = async (css) => {
    const [[l, t, r, b]] = await rectsOf(app, css);
    return [Math.round((l + r) / 2), Math.round((t + b) / 2)];
  };

  it("leaves no trace of a dialog closed with the pointer", async () => {
    await cleanOutside("a clean page at start");
    // Opened from the corner menu (the corner button only shows under the
    // pointer on a transparent board); closed with a real click.
    await app.driver.executeScript("document.querySelector('.chrome-btn').click()");
    await waitFor("the corner menu", () => app.driver.executeScript("return !!document.querySelector('.chrome-menu')"));
    await app.driver.executeScript(
      "[...document.querySelectorAll('.chrome-menu button')].find((e) => e.textContent.includes('Nouveau compartiment')).click()",
    );
    await waitFor("the dialog", async () => (await rectsOf(app, ".dialog")).length > 0);
    // The dialog and its dimming are drawn: the page is opaque there now.
    await waitFor("the dimming in the window's pixels", () => opaqueOutside(x.pixels(main), []).length > 20, { timeoutMs: 10000 });
    // Where the cancel button rests once the dialog's opening motion is over.
    const cancelAt = () =>
      app.driver.executeScript(
        "const b = [...document.querySelectorAll('.dialog button')].find((e) => e.textContent.trim() === 'Annuler'); if (!b) return null; const r = b.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
      );
    let last = null;
    const cancel = await waitFor("the cancel button at rest", async () => {
      const now = await cancelAt();
      const still = now && last && now[0] === last[0] && now[1] === last[1];
      last = now;
      return still ? now : null;
    }, { stepMs: 200 });
    // The pointer reaches the button once the page's input region takes the
    // dialog in: hovered, the button is where a click lands.
    let nudge = 0;
    await waitFor("the cancel button under the pointer", () => {
      x.move(cancel[0] + (nudge++ % 2), cancel[1]);
      return app.driver.executeScript("return [...document.querySelectorAll('.dialog button')].some((e) => e.textContent.trim() === 'Annuler' && e.matches(':hover'))");
    }, { stepMs: 100 });
    x.click(...cancel);
    await waitFor("the dialog closed", async () => (await rectsOf(app, ".overlay, .dialog")).length === 0);
    await cleanOutside("the dialog and its dimming gone from the window's pixels");
  });

  const barShown = async () => (await rectsOf(app, ".bar")).length > 0;
  /** Shows the top bar from the keyboard, which reaches the board once a click in a compartment gave it the focus. */
  const showBar = async () => {
    x.click(...(await middleOf(".board .panel")));
    if (!(await barShown())) {
      x.key("ctrl+j");
      await waitFor("the top bar shown", barShown);
    }
  };

  it("leaves no trace of the top bar hidden from the keyboard", async () => {
    await showBar();
    const [bar] = await rectsOf(app, ".bar");
    await waitFor("the top bar in the window's pixels", () => x.pixels(main).pixel(Math.round((bar[0] + bar[2]) / 2), Math.round((bar[1] + bar[3]) / 2))[3] > 0, {
      timeoutMs: 10000,
    });
    x.key("ctrl+j");
    await waitFor("the top bar hidden", async () => !(await barShown()));
    await cleanOutside("the top bar gone from the window's pixels");
  });

  /** Presses the left button at one point, moves in steps to another and lets go there. */
  const drag = async ([fx, fy], [tx, ty]) => {
    x.move(fx, fy);
    x.xdotool("mousedown", "1");
    for (let i = 1; i <= 40; i++) {
      x.move(Math.round(fx + ((tx - fx) * i) / 40), Math.round(fy + ((ty - fy) * i) / 40));
      await new Promise((resolve) => setTimeout(resolve, 15));
    }
    x.xdotool("mouseup", "1");
  };
  const zoneBox = async (id) => (await rectsOf(app, `.board .panel[data-panel="${id}"]`))[0] ?? null;

  it("leaves no trail of a zone dragged by its header", async () => {
    const before = await zoneBox("zone-libre");
    const [[hl, ht, hr, hb]] = await rectsOf(app, '.board .panel[data-panel="zone-libre"] .phead');
    const head = [Math.round((hl + hr) / 2), Math.round((ht + hb) / 2)];
    // Eight columns right and four rows down: nowhere over where it was.
    const col = 1280 / 24;
    await drag(head, [head[0] + Math.round(8 * col), head[1] + 4 * 50]);
    await waitFor("the zone moved", async () => (await zoneBox("zone-libre"))?.[0] > before[2]);
    // Closely over the way its header went.
    const [, top, right] = await zoneBox("zone-libre");
    await cleanOutside("the zone's old places gone from the window's pixels", [hl, ht, right, top + (hb - ht)]);
  });

  it("leaves no trace of a rolled zone's wallpaper once unrolled", async () => {
    await waitFor("the rolled zone's wallpaper", async () => (await rectsOf(app, '.board .zmask[data-panel="zone-rangee"]')).length > 0, { timeoutMs: 30000 });
    await waitFor("the wallpaper in the window's pixels", async () => {
      const [[l, t, r, b]] = await rectsOf(app, '.board .zmask[data-panel="zone-rangee"]');
      return x.pixels(main).pixel(Math.round((l + r) / 2), Math.round((t + b) / 2) + 20)[3] > 0;
    }, { timeoutMs: 10000 });
    // Unrolled by a double click on its wallpaper.
    const [mx, my] = await middleOf('.board .zmask[data-panel="zone-rangee"]');
    x.xdotool("mousemove", "--sync", mx, my + 20, "click", "--repeat", "2", "--delay", "80", "1");
    await waitFor("the zone unrolled", async () => (await rectsOf(app, ".board .zmask")).length === 0);
    await cleanOutside("the wallpaper gone from the window's pixels");
  });

  it("leaves no trace of the layout it leaves", async () => {
    await showBar();
    x.click(...(await middleOf('.bar button[title="Changer de disposition"]')));
    await waitFor("the layouts' menu", async () => (await rectsOf(app, '.bar .lmenu[aria-label="Dispositions"]')).length > 0);
    // Its rows where they rest: read during the opening, a click can miss them.
    await transitionsDone(app.driver);
    const second = await app.driver.executeScript(
      `const b = [...document.querySelectorAll('.bar .lmenu[aria-label="Dispositions"] .lrow button')].find((e) => e.textContent.trim() === 'Seconde');
       if (!b) return document.querySelector('.bar .lmenu[aria-label="Dispositions"]').textContent;
       const r = b.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    );
    assert.ok(Array.isArray(second), `the menu reads: ${second}`);
    x.click(...second);
    await waitFor("the second layout shown", () => app.driver.executeScript(`return !!document.querySelector('.board .panel[data-panel="beta"]') && !document.querySelector('.board .panel[data-panel="alpha"]')`));
    await cleanOutside("the first layout gone from the window's pixels");
  });

  it("leaves no trace of the board it showed before desktop mode went off and on again", async () => {
    const veil = () => app.driver.executeScript("return document.documentElement.getAttribute('data-veil')");
    x.click(...(await middleOf(".board .panel")));
    x.key("ctrl+alt+d");
    await waitFor("desktop mode off", async () => (await veil()) !== "on", { timeoutMs: 10000 });
    x.key("ctrl+alt+d");
    await waitFor("desktop mode on again", async () => (await veil()) === "on", { timeoutMs: 10000 });
    await waitFor("the board over the first monitor again", () => {
      const g = x.geometry(main);
      return g.x === 0 && g.y === 0 && g.width === 1280;
    });
    await cleanOutside("the opaque board gone from the window's pixels");
  });

  it("stays under another program's window and the panel while it has the focus", async () => {
    const term = await x.xterm("60x12+500+200");
    assert.ok(x.isAbove(term.id, main));
    x.click(...(await middleOf(".board .panel")));
    x.type("abc");
    await waitFor("the board focused", () => /window id # (0x[0-9a-f]+)/.exec(x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))?.[1] === `0x${main.toString(16)}`);
    // The window manager restacks as it takes the focus change, before it names the active window.
    assert.ok(x.wmState(main).includes("BELOW"));
    assert.ok(x.isAbove(term.id, main), "the terminal stays over the board");
    assert.ok(x.isAbove(x.panel(), main), "the panel stays over the board");
    term.stop();
  });
});

describe("the show/hide hotkey on the keyboard", () => {
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(boardDocument([notes("alpha", "Alpha", 0, 0, 6, 4)]), { desktop: true }));
    x = desktopSession(app);
  });
  after(async () => {
    await app?.stop();
  });

  it("hides the focused window, then shows it again", async () => {
    const main = await x.awaitWindow("main");
    x.xdotool("windowactivate", "--sync", main);
    await waitFor("main active", () => /window id # (0x[0-9a-f]+)/.exec(x.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))?.[1] === `0x${main.toString(16)}`);
    x.key("ctrl+shift+space");
    await waitFor("main hidden", () => !x.viewable(main), { timeoutMs: 10000 });
    x.key("ctrl+shift+space");
    await waitFor("main shown again", () => x.viewable(main), { timeoutMs: 10000 });
  });
});

describe("zone tints made at start-up", () => {
  const ZONE = {
    id: "zone-teinte",
    title: "Teintée",
    kind: "zone",
    x: 8,
    y: 4,
    w: 6,
    h: 8,
    zstyle: "minimal",
    ztint: 40,
    color: "#2f9e44",
    zrule: { types: [], sort: "name", flow: "cols" },
  };
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(transparentDesktopDocument([ZONE]), { desktop: true }));
    x = desktopSession(app);
  });
  after(async () => {
    await app?.stop();
  });

  it("are as see-through as the zone's tint says", async () => {
    // The gradient runs from 0.4 × 1.15 at the top to 0.4 × 0.7 at the bottom.
    const tint = await waitFor("the tint window", () => x.clients().find((c) => c.role?.startsWith("ztint-"))?.id ?? null, { timeoutMs: 20000 });
    await waitFor(
      "the tint painted see-through",
      () => {
        if (!x.viewable(tint)) return false;
        const image = x.pixels(tint);
        const alpha = image.pixel(Math.floor(image.width / 2), Math.floor(image.height / 2))[3];
        return alpha > 0.4 * 0.7 * 255 - 8 && alpha < 0.4 * 1.15 * 255 + 8;
      },
      { timeoutMs: 10000 },
    ).catch((e) => {
      const image = x.pixels(tint);
      throw new Error(`${e.message}: the middle reads ${image.pixel(Math.floor(image.width / 2), Math.floor(image.height / 2))}`);
    });
  });
});

describe("identify cards", () => {
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(boardDocument([]), { desktop: true }));
    x = desktopSession(app);
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("shows one card of 240 pixels, painted, in the middle of each monitor", async () => {
    const monitors = x.monitors();
    assert.equal(monitors.length, 2);
    const asked = Date.now();
    assert.deepEqual(await app.invoke("identify_screens", {}), { ok: true, value: null });
    const answered = Date.now() - asked;
    for (const [i, m] of monitors.entries()) {
      const card = await waitFor(`the card of ${m.name}`, () => x.windowOf(`identify-${i}`), { timeoutMs: 2000 });
      // Mapped at its place and size from the start: no other geometry to wait out.
      assert.deepEqual(x.geometry(card), { x: m.x + (m.width - 240) / 2, y: m.y + (m.height - 240) / 2, width: 240, height: 240 });
      // The card's own colour, rgba(18, 22, 40, 0.88), in its middle; its corners see-through.
      await waitFor(`the card of ${m.name} painted`, () => {
        const image = x.pixels(card);
        const [r, g, b, a] = image.pixel(30, 120);
        return Math.abs(a - 224) <= 3 && r < 40 && g < 40 && b < 60 && image.pixel(1, 1)[3] === 0;
      }, { timeoutMs: 2000 });
    }
    // The call answers once the cards are up (the time is reported, not tested).
    if (process.env.OMBRELUNE_E2E_TIMES) console.log(`identify_screens answered after ${answered} ms`);
  });
});

describe("the list of a drop-down", () => {
  const doc = { ...boardDocument([]), settings: { palette: "nuit" } };
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(doc, { desktop: true }));
    x = desktopSession(app);
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  /** Mean brightness (0 to 255) of a window's own pixels, over a 6-pixel grid. */
  const brightness = (id) => {
    const image = x.pixels(id);
    let sum = 0;
    let n = 0;
    for (let py = 3; py < image.height; py += 6)
      for (let px = 3; px < image.width; px += 6) {
        const [r, g, b] = image.pixel(px, py);
        sum += 0.299 * r + 0.587 * g + 0.114 * b;
        n++;
      }
    return sum / n;
  };
  /** Opens the page's drop-down with a real click; resolves to the X window of the list the engine pops up. */
  const openList = async (main) => {
    const before = new Set(x.stacking());
    const g = x.geometry(main);
    x.click(g.x + 150, g.y + 119);
    return waitFor(
      "the drop-down's list on the screen",
      () => x.stacking().find((id) => !before.has(id) && x.viewable(id) && x.geometry(id).height > 60) ?? null,
      { timeoutMs: 10000 },
    );
  };

  it("draws its list in the palette's variant, dark on a dark palette and light on a light one", async () => {
    const main = await x.awaitWindow("main");
    x.xdotool("windowactivate", "--sync", main);
    // A drop-down of the page, over everything at a known place.
    await app.driver.executeScript(`
      const s = document.createElement("select");
      s.id = "e2e-list";
      s.style.cssText = "position: fixed; left: 50px; top: 100px; width: 200px; height: 38px; z-index: 99999";
      for (const t of ["Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi"]) s.append(new Option(t));
      document.body.append(s);`);
    const dark = await openList(main);
    const onDark = await waitFor("the list painted", () => {
      const v = brightness(dark);
      return v > 0 ? v : null;
    });
    x.key("Escape");
    await waitFor("the list closed", () => !x.viewable(dark), { timeoutMs: 10000 });

    await app.driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.shell.op('event', 'emit_to', { target: 'main', event: 'nusk-sync', payload: { from: 'e2e', data: arguments[0] } }).then(() => done(), done);",
      { ...doc, settings: { palette: "sable" } },
    );
    await waitFor("the light palette", () =>
      app.driver.executeScript("return getComputedStyle(document.documentElement).getPropertyValue('--bg').trim() === '#f3efe6'"),
    );
    const light = await openList(main);
    const onLight = await waitFor("the list painted", () => {
      const v = brightness(light);
      return v > 0 ? v : null;
    });
    x.key("Escape");
    assert.ok(onDark < 110, `the list is dark on Nuit: brightness ${onDark.toFixed(0)}`);
    assert.ok(onLight > 150, `the list is light on Sable: brightness ${onLight.toFixed(0)}`);
  });
});
