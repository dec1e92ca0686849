// The compartment board in the real program: a compartment is dragged by its
// title and resized by its corner with real pointer actions, then Ctrl+Z and
// Ctrl+Y undo and redo those changes; the data file holds the geometry each
// step leaves.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { Key, Origin } from "selenium-webdriver";
import { By, focusMainWindow, readDataFile, sleep, startOnDocument, waitFor, waitForRoot } from "./harness.mjs";

const panel = (id, title, x, y, w, h) => ({ id, title, kind: "notes", x, y, w, h });
const seeded = {
  v: 1,
  groups: ["Travail"],
  tiles: [],
  workspaces: [],
  boardOn: true,
  welcomed: true,
  activeLayout: "L",
  layouts: [{ id: "L", name: "Principale", panels: [panel("alpha", "Alpha", 0, 0, 6, 4), panel("beta", "Beta", 14, 0, 6, 4)] }],
};

/** The saved geometry of one compartment, or null. */
function savedGeometry(file, id) {
  const doc = readDataFile(file);
  const p = doc?.layouts?.find((l) => l.id === "L")?.panels?.find((q) => q.id === id);
  return p ? { x: p.x, y: p.y, w: p.w, h: p.h } : null;
}

describe("compartment board", () => {
  let app;
  let dataFile;

  const openBoard = async () => {
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.board .panel[data-panel="alpha"]'))).length > 0, 20000);
  };

  before(async () => {
    // The program starts on a document with a board of two compartments.
    ({ app, dataFile } = await startOnDocument(seeded));
    await openBoard();
  });

  after(async () => {
    await app?.stop();
  });

  /** Presses at the centre of `selector`, moves by (dx, dy) px in a few steps, releases. */
  const drag = async (selector, dx, dy) => {
    const el = await app.driver.findElement(By.css(selector));
    const r = await app.driver.executeScript("const b = arguments[0].getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];", el);
    const [x0, y0] = r.map(Math.round);
    let actions = app.driver.actions().move({ x: x0, y: y0, origin: Origin.VIEWPORT }).press();
    for (let i = 1; i <= 5; i++) {
      actions = actions.move({ x: Math.round(x0 + (dx * i) / 5), y: Math.round(y0 + (dy * i) / 5), origin: Origin.VIEWPORT, duration: 30 });
    }
    await actions.release().perform();
  };

  const ctrl = (letter) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(letter).keyUp(Key.CONTROL).perform();

  const expectSaved = (what, want) =>
    waitFor(what, () => {
      const g = savedGeometry(dataFile, "alpha");
      return g && g.x === want.x && g.y === want.y && g.w === want.w && g.h === want.h;
    }, { timeoutMs: 10000 }).catch((e) => {
      throw new Error(`${e.message}: saved ${JSON.stringify(savedGeometry(dataFile, "alpha"))}, wanted ${JSON.stringify(want)}`);
    });

  it("moves by the title, resizes by the corner, undoes and redoes, and saves each state", async () => {
    const cw = await app.driver.executeScript("return document.querySelector('.board').clientWidth / 24");
    assert.ok(cw > 10, `column width ${cw}`);
    // Three columns right and two rows down, by the title.
    await drag('.panel[data-panel="alpha"] .phead .ptext', 3 * cw, 2 * 40);
    await expectSaved("the move is saved", { x: 3, y: 2, w: 6, h: 4 });
    // The time is the claim: changes less than 500 ms apart fold into one undo step, so the next
    // change, later than that, is a step of its own.
    await sleep(700);
    // Two columns wider and one row taller, by the corner.
    await drag('.panel[data-panel="alpha"] .presize', 2 * cw, 40);
    await expectSaved("the resize is saved", { x: 3, y: 2, w: 8, h: 5 });
    await sleep(700); // the same: the resize a step of its own
    await ctrl("z");
    await expectSaved("Ctrl+Z undoes the resize", { x: 3, y: 2, w: 6, h: 4 });
    await ctrl("z");
    await expectSaved("a second Ctrl+Z undoes the move", { x: 0, y: 0, w: 6, h: 4 });
    await ctrl("y");
    await expectSaved("Ctrl+Y redoes the move", { x: 3, y: 2, w: 6, h: 4 });
    // The other compartment never moved.
    const beta = savedGeometry(dataFile, "beta");
    assert.deepEqual(beta, { x: 14, y: 0, w: 6, h: 4 });
  });
});
