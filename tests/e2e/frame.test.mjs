// The application frame in the real program: Ctrl+B and Ctrl+J hide and show
// the sidebar and the top bar, the data file keeps the change and a restart
// shows it again; then one picture of the frame per palette, each checked
// for the palette's own background and text colours, and one of the compact
// sidebar, kept under the build folder's test-results/frame for a look.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key, Origin } from "selenium-webdriver";
import {
  BUILD_DIR,
  By,
  dataFilePath,
  focusMainWindow,
  readDataFile,
  transitionsDone,
  startApp,
  waitFor,
  waitForRoot,
  closeWelcome,
  screenshot,
} from "./harness.mjs";

/** Ctrl + a letter, as the keyboard sends it. */
async function ctrl(driver, letter) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(letter).keyUp(Key.CONTROL).perform();
}

const frameState = (driver) =>
  driver.executeScript(`
    const bar = document.querySelector(".bar");
    return {
      sidebar: document.querySelector(".aside") !== null,
      bar: bar === null ? null : bar.className,
      barShown: bar !== null && getComputedStyle(bar).display !== "none",
    };
  `);

// The palettes and the colours the frame must show for each.
const palettes = [
  ["nuit", "#14161c", "#e7e9ee"],
  ["minuit", "#000000", "#f2f2f5"],
  ["ocean", "#0b1c2c", "#e3f0fb"],
  ["foret", "#101c16", "#e4f2e8"],
  ["aubergine", "#1c1424", "#f0e8f7"],
  ["sable", "#f3efe6", "#2b2a26"],
  ["clair", "#f4f6fb", "#1c2233"],
];

const rgb = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
};

describe("application frame", () => {
  let app;
  let dataFile;

  const readDoc = () => readDataFile(dataFile);

  const openMain = async () => {
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await app.driver.wait(async () => (await app.driver.findElements(By.css(".app .bar"))).length > 0, 20000);
  };

  before(async () => {
    app = await startApp();
    await openMain();
    await closeWelcome(app.driver);
    dataFile = await dataFilePath(app);
    // The first render alone saves the document.
    await waitFor("the first save", readDoc);
  });

  after(async () => {
    await app?.stop();
  });

  it("hides the sidebar with Ctrl+B and the top bar with Ctrl+J, and saves both", async () => {
    assert.deepEqual(await frameState(app.driver), { sidebar: true, bar: "bar", barShown: true });
    await ctrl(app.driver, "b");
    await waitFor("the sidebar goes", async () => !(await frameState(app.driver)).sidebar);
    await ctrl(app.driver, "j");
    await waitFor("the top bar goes", async () => (await frameState(app.driver)).bar === "bar hidden");
    assert.equal((await frameState(app.driver)).barShown, false);
    // The hidden top bar comes over the page while the pointer is on it.
    const pointer = (x, y) => app.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    await pointer(500, 300);
    await pointer(500, 3);
    await waitFor("the top bar peeks", async () => (await frameState(app.driver)).bar === "bar peek");
    await pointer(500, 30);
    await pointer(500, 300);
    await waitFor("the peeking bar goes", async () => (await frameState(app.driver)).bar === "bar hidden");
    const saved = await waitFor("the data file keeps both", () => {
      const doc = readDoc();
      return doc?.hideSide === true && doc?.hideTop === true && doc;
    });
    assert.equal(saved.settings?.sidebar ?? "complete", "complete");
  });

  it("shows the hidden bars again after a restart, and brings them back with the same keys", async () => {
    app = await app.restart();
    await openMain();
    assert.deepEqual(await frameState(app.driver), { sidebar: false, bar: "bar hidden", barShown: false });
    await ctrl(app.driver, "B");
    await ctrl(app.driver, "J");
    await waitFor("both bars come back", async () => {
      const s = await frameState(app.driver);
      return s.sidebar && s.bar === "bar" && s.barShown;
    });
    await waitFor("the data file keeps it", () => {
      const doc = readDoc();
      return doc?.hideSide === false && doc?.hideTop === false;
    });
  });

  it("draws the frame in every palette", async () => {
    const outDir = join(BUILD_DIR, "test-results", "frame");
    mkdirSync(outDir, { recursive: true });
    const base = await waitFor("the saved document", readDoc);
    const doc = {
      ...base,
      groups: ["Bureau", "Jeux", "Outils"],
      groupMeta: { Jeux: { emoji: "🎮" }, Outils: { color: "#f59f00" } },
      hideSide: false,
      hideTop: false,
    };
    for (const [id, bg, text] of palettes) {
      const data = { ...doc, settings: { ...(doc.settings ?? {}), palette: id } };
      // Another window's state: the main window takes it whole.
      await app.driver.executeAsyncScript(
        function (data, done) {
          window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload: { from: "e2e-cadre", data } }).then(() => done(true), (e) => done(String(e)));
        },
        data,
      );
      const seen = await waitFor(`the ${id} palette is applied`, () =>
        app.driver.executeScript(
          `const root = getComputedStyle(document.documentElement).getPropertyValue("--bg").trim();
           if (root !== arguments[0]) return null;
           const main = document.querySelector(".main");
           return {
             layer: getComputedStyle(document.querySelector(".bglayer")).backgroundColor,
             text: getComputedStyle(document.querySelector(".app")).color,
             groups: [...document.querySelectorAll(".navlist .nav")].map((e) => e.textContent),
           };`,
          bg,
        ),
      );
      assert.equal(seen.layer, rgb(bg), `${id}: background layer`);
      assert.equal(seen.text, rgb(text), `${id}: text colour`);
      assert.deepEqual(seen.groups, ["Tout", "★ Favoris", "Bureau", "🎮 Jeux", "Outils", "+ Groupe"]);
      // Open the corner menu so the picture shows it too.
      await app.driver.findElement(By.css(".chrome-btn")).click();
      await app.driver.wait(async () => (await app.driver.findElements(By.css(".chrome-menu"))).length > 0, 5000);
      await transitionsDone(app.driver);
      writeFileSync(join(outDir, `frame-${id}.png`), Buffer.from(await screenshot(app.driver), "base64"));
      await app.driver.findElement(By.css(".chrome-btn")).click();
    }

    // The compact sidebar: 64 px, the title's initial, the groups' short labels.
    const compact = { ...doc, settings: { ...(doc.settings ?? {}), palette: "nuit", sidebar: "compacte" } };
    await app.driver.executeAsyncScript(
      function (data, done) {
        window.shell.op("event", "emit_to", { target: "main", event: "nusk-sync", payload: { from: "e2e-cadre", data } }).then(() => done(true), (e) => done(String(e)));
      },
      compact,
    );
    const aside = await waitFor("the compact sidebar", () =>
      app.driver.executeScript(`
        if (!document.querySelector(".app.sb-compacte")) return null;
        if (getComputedStyle(document.documentElement).getPropertyValue("--bg").trim() !== "#14161c") return null;
        const aside = document.querySelector(".aside");
        return {
          width: aside.getBoundingClientRect().width,
          brand: aside.querySelector(".brand").textContent,
          groups: [...aside.querySelectorAll(".navlist .nav")].map((e) => e.textContent),
        };`),
    );
    assert.deepEqual(aside, { width: 64, brand: "N", groups: ["T", "F", "B", "🎮", "O", "+"] });
    writeFileSync(join(outDir, "frame-compacte.png"), Buffer.from(await screenshot(app.driver), "base64"));
  });
});
