// Desktop mode as a user meets it in a real X session (Xorg with two dummy
// outputs, openbox, xcompmgr, a panel, a French keyboard), every action
// through the keyboard and the pointer, every check on what the X server
// holds afterwards: the window's own pixels (alpha included) where a transparent page
// is transparent again, the stacking order after the board took the focus,
// the show/hide hotkey pressed on the keyboard, the zone tints made at
// start-up, and the identify cards on each monitor.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { boardDocument, focusMainWindow, startOnDocument, transparentDesktopDocument, waitFor } from "./harness.mjs";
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
 * The points of a 37-pixel grid over the window that no rectangle of `keep`
 * (grown by 6 pixels, for borders and shadows) covers, whose alpha in the
 * window's own pixels is not 0: [[x, y, alpha], ...].
 */
function opaqueOutside(image, keep) {
  const covered = (px, py) => keep.some(([l, t, r, b]) => px >= l - 6 && px <= r + 6 && py >= t - 6 && py <= b + 6);
  const out = [];
  for (let py = 5; py < image.height; py += 37)
    for (let px = 5; px < image.width; px += 37) {
      if (covered(px, py)) continue;
      const alpha = image.pixel(px, py)[3];
      if (alpha !== 0) out.push([px, py, alpha]);
    }
  return out;
}

describe("a transparent board in a real session", () => {
  const doc = transparentDesktopDocument([notes("alpha", "Alpha", 1, 3, 6, 4)]);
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

  /** What the page draws that may stay opaque: compartments, the corner button, the top bar. */
  const drawn = async () => [...(await rectsOf(app, ".board .panel")), ...(await rectsOf(app, ".chrome-btn")), ...(await rectsOf(app, ".bar"))];
  /** Waits until the window's own pixels are transparent outside what the page draws. */
  const cleanOutside = (what) =>
    waitFor(
      what,
      async () => {
        const keep = await drawn();
        return opaqueOutside(x.pixels(main), keep).length === 0;
      },
      { timeoutMs: 10000 },
    ).catch(async (e) => {
      throw new Error(`${e.message}: opaque at ${JSON.stringify(opaqueOutside(x.pixels(main), await drawn()).slice(0, 8))}`);
    });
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
    x.click(...cancel);
    await waitFor("the dialog closed", async () => (await rectsOf(app, ".overlay, .dialog")).length === 0);
    await cleanOutside("the dialog and its dimming gone from the window's pixels");
  });

  it("leaves no trace of the top bar hidden from the keyboard", async () => {
    // The keys go to the board once a click in a compartment gave it the focus.
    x.click(...(await middleOf(".board .panel")));
    const barShown = async () => (await rectsOf(app, ".bar")).length > 0;
    if (!(await barShown())) {
      x.key("ctrl+j");
      await waitFor("the top bar shown", barShown);
    }
    const [bar] = await rectsOf(app, ".bar");
    await waitFor("the top bar in the window's pixels", () => x.pixels(main).pixel(Math.round((bar[0] + bar[2]) / 2), Math.round((bar[1] + bar[3]) / 2))[3] > 0, {
      timeoutMs: 10000,
    });
    x.key("ctrl+j");
    await waitFor("the top bar hidden", async () => !(await barShown()));
    await cleanOutside("the top bar gone from the window's pixels");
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
