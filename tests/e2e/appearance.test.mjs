// The appearance engine in the real web engine: the main page carries the
// theme and the embedded font, a settings record restyles the page through the
// real stylesheet, the icon tint filter recolours an image icon, and the
// canvas code (shrinking a picked image, reading an image's main colours)
// works on real decoders and canvases.
//
// The engine's modules are bundled from ui/ by Vite for this test and loaded
// into the main window's page, so the code under test is the interface's own.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { build } from "vite";
import react from "@vitejs/plugin-react";
import { ROOT, By, decodePng, focusMainWindow, screenshot, startApp, waitForRoot } from "./harness.mjs";

// A module of the build only (no file), named so that Vite's entry lookup finds it.
const ENTRY_NAME = "appearance-under-test.js";
const ENTRY = `\0${ENTRY_NAME}`;
const ui = (p) => JSON.stringify(join(ROOT, "ui", p));
const ENTRY_SOURCE = `
export { downscaleImage, dominantColors, EMPTY_IMAGE, UNREADABLE_IMAGE } from ${ui("settings/image.ts")};
export { backgroundCss } from ${ui("settings/background.ts")};
export { applyTheme } from ${ui("settings/theme.ts")};
export { effectiveSettings } from ${ui("core/settings.ts")};
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { effectiveSettings } from ${ui("core/settings.ts")};
import { IconTintFilter } from ${ui("settings/iconTint.tsx")};
export function mountTintFilter(element, stored) {
  const root = createRoot(element);
  flushSync(() => root.render(createElement(IconTintFilter, { s: effectiveSettings(stored) })));
  return root;
}
`;

/** The engine's modules as one script that defines window.appearance. */
async function bundleEngine() {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: ROOT,
    plugins: [
      react(),
      {
        name: "appearance-entry",
        resolveId: (id) => (id.endsWith(ENTRY_NAME) ? ENTRY : null),
        load: (id) => (id === ENTRY ? ENTRY_SOURCE : null),
      },
    ],
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: false,
      lib: { entry: ENTRY_NAME, formats: ["iife"], name: "appearance", fileName: () => "appearance.js" },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  const chunk = outputs.find((o) => o.type === "chunk");
  assert.ok(chunk, "the bundle has a script");
  return `${chunk.code}\nwindow.appearance = appearance;`;
}

/** Runs `body` (the source of an async function of `A`, the engine) in the page; resolves to its value. */
function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     const run = async (A, ...args) => { ${body} };
     run(window.appearance, ...args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }),
     );`,
    ...args,
  );
}

async function value(driver, body, ...args) {
  const r = await inPage(driver, body, ...args);
  assert.equal(r.ok, true, `page code failed: ${r.error}`);
  return r.value;
}

// Page helpers, defined once in the page next to the engine.
const PAGE_HELPERS = `
window.h8 = {
  // A canvas of w x h filled with horizontal bands [[colour, rows], ...] (the last band fills the rest).
  canvas(w, h, bands) {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const ctx = c.getContext("2d");
    let y = 0;
    for (const [colour, rows] of bands) {
      ctx.fillStyle = colour;
      ctx.fillRect(0, y, w, rows);
      y += rows;
    }
    return c;
  },
  blob(canvas, type) {
    return new Promise((res) => canvas.toBlob(res, type));
  },
  load(src) {
    return new Promise((res, rej) => {
      const img = new Image();
      img.onload = () => res(img);
      img.onerror = () => rej(new Error("not decoded"));
      img.src = src;
    });
  },
  // The decoded picture's size and the colour of its centre pixel.
  async inspect(src) {
    const img = await this.load(src);
    const c = document.createElement("canvas");
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const ctx = c.getContext("2d");
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(Math.floor(c.width / 2), Math.floor(c.height / 2), 1, 1).data;
    return { width: img.naturalWidth, height: img.naturalHeight, centre: [px[0], px[1], px[2]] };
  },
};
`;

function assertNear(actual, expected, tolerance, what) {
  assert.equal(actual.length, expected.length, what);
  for (let i = 0; i < expected.length; i++) {
    assert.ok(Math.abs(actual[i] - expected[i]) <= tolerance, `${what}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected)} ± ${tolerance}`);
  }
}

describe("appearance engine in the real web engine", () => {
  let app;
  let driver;
  before(async () => {
    const engine = await bundleEngine();
    app = await startApp();
    driver = app.driver;
    await focusMainWindow(driver);
    await waitForRoot(driver);
    await driver.executeScript(engine + PAGE_HELPERS);
    assert.equal(await driver.executeScript("return typeof window.appearance?.downscaleImage"), "function");
  });
  after(async () => {
    await app?.stop();
  });

  it("themes the main page from the start and serves the two embedded font files", async () => {
    const seen = await value(
      driver,
      `const root = document.documentElement;
       const css = getComputedStyle(root);
       const latin = await document.fonts.load('16px "DM Sans Variable"', "e");
       const extended = await document.fonts.load('16px "DM Sans Variable"', "\\u0151");
       const sources = [];
       for (const sheet of document.styleSheets)
         for (const rule of sheet.cssRules)
           if (rule instanceof CSSFontFaceRule && /DM Sans Variable/.test(rule.style.getPropertyValue("font-family")))
{
             const src = rule.style.getPropertyValue("src");
             sources.push([rule.style.getPropertyValue("font-weight"), src.slice(src.indexOf("url(") + 4, src.indexOf(")")).replace(/"/g, "")]);
           }
       const files = [];
       for (const [weight, src] of sources) {
         const bytes = new Uint8Array(await (await fetch(src)).arrayBuffer());
         files.push([weight, new URL(src, location.href).pathname, String.fromCharCode(...bytes.slice(0, 4)), bytes.length > 10000]);
       }
       files.sort((a, b) => (a[1] < b[1] ? -1 : 1));
       return {
         bg: css.getPropertyValue("--bg").trim(),
         accent: css.getPropertyValue("--accent").trim(),
         scheme: root.getAttribute("data-scheme"),
         surface: root.getAttribute("data-surface"),
         tint: root.getAttribute("data-tint"),
         colorScheme: css.colorScheme,
         body: getComputedStyle(document.body).backgroundColor,
         latin: latin.map((f) => f.status),
         extended: extended.map((f) => f.status),
         files,
       };`,
    );
    assert.deepEqual(seen, {
      bg: "#14161c",
      accent: "#3b5bdb",
      scheme: "dark",
      surface: "sobre",
      tint: "off",
      colorScheme: "dark",
      body: "rgb(20, 22, 28)",
      latin: ["loaded"],
      extended: ["loaded"],
      files: [
        ["100 1000", "/fonts/dm-sans-latin-ext-wght-normal.woff2", "wOF2", true],
        ["100 1000", "/fonts/dm-sans-latin-wght-normal.woff2", "wOF2", true],
      ],
    });
  });

  it("restyles the page through the stylesheet for a settings record", async () => {
    const seen = await value(
      driver,
      `const probe = document.createElement("div");
       document.body.append(probe);
       const read = (stored, css) => {
         A.applyTheme(A.effectiveSettings(stored));
         probe.style.cssText = css;
         return getComputedStyle(probe);
       };
       const out = {};
       let cs = read({ palette: "clair", accent: "#F59F00" }, "background-color: var(--accent-soft); color: var(--on-accent); font-size: 1rem");
       out.body = getComputedStyle(document.body).backgroundColor;
       out.text = getComputedStyle(document.body).color;
       out.soft = cs.backgroundColor;
       out.onAccent = cs.color;
       out.rem = cs.fontSize;
       cs = read({ fontScale: 110, font: "dmsans" }, "font-size: 1rem; font-family: var(--font)");
       out.scaledRem = cs.fontSize;
       out.family = cs.fontFamily;
       cs = read({ surface: "cristal", palette: "sable" }, "background: var(--surface); box-shadow: var(--surface-shadow); backdrop-filter: var(--surface-filter)");
       out.cristal = cs.backgroundImage.startsWith("linear-gradient(");
       out.cristalShadows = (cs.boxShadow.match(/inset/g) || []).length;
       cs = read({ surface: "verre", palette: "nuit" }, "background: var(--surface)");
       out.verre = cs.backgroundColor;
       probe.remove();
       A.applyTheme(A.effectiveSettings({}));
       out.restored = getComputedStyle(document.body).backgroundColor;
       return out;`,
    );
    assert.equal(seen.body, "rgb(244, 246, 251)");
    assert.equal(seen.text, "rgb(28, 34, 51)");
    assert.equal(seen.soft, "rgba(245, 159, 0, 0.2)");
    assert.equal(seen.onAccent, "rgb(17, 20, 24)");
    assert.equal(seen.rem, "14px");
    assert.equal(seen.scaledRem, "15.4px");
    assert.match(seen.family, /^"DM Sans Variable", "Segoe UI", system-ui, sans-serif$/);
    assert.equal(seen.cristal, true, "the cristal surface is a gradient");
    assert.equal(seen.cristalShadows, 3, "three inset shadows and one drop shadow");
    // The tile colour of nuit (#1b1e27) at 42 %.
    const mix = seen.verre.match(/[\d.]+/g).map(Number);
    assert.ok(Math.abs(mix.at(-1) - 0.42) < 0.01, `verre surface alpha: ${seen.verre}`);
    assert.equal(seen.restored, "rgb(20, 22, 28)");
  });

  it("draws the background CSS as the real parser reads it", async () => {
    const seen = await value(
      driver,
      `const el = document.createElement("div");
       document.body.append(el);
       const jpeg = h8.canvas(8, 8, [["#336699", 8]]).toDataURL("image/jpeg", 0.9);
       const read = (stored) => {
         el.style.background = "";
         el.style.background = A.backgroundCss(A.effectiveSettings(stored));
         const cs = getComputedStyle(el);
         return [cs.backgroundImage, cs.backgroundSize, cs.backgroundRepeat, cs.backgroundColor];
       };
       const out = {
         image: read({ background: "image", bgImage: jpeg }),
         gradient: read({ background: "degrade", gradientAngle: 90, gradientFrom: "#ff0000", gradientTo: "#0000ff" }),
         foreign: read({ background: "image", bgImage: "https://exemple.invalid/p.gif" }),
         plain: read({}),
         jpeg,
       };
       el.remove();
       return out;`,
    );
    assert.equal(seen.image[0], `url("${seen.jpeg}")`, "the image, quoted");
    assert.deepEqual(seen.image.slice(1), ["cover", "no-repeat", "rgba(0, 0, 0, 0)"]);
    assert.equal(seen.gradient[0], "linear-gradient(90deg, rgb(255, 0, 0), rgb(0, 0, 255))");
    assert.deepEqual(seen.foreign, ["none", "auto", "repeat", "rgb(20, 22, 28)"]);
    assert.deepEqual(seen.plain, ["none", "auto", "repeat", "rgb(20, 22, 28)"]);
  });

  describe("downscaleImage", () => {
    for (const [w, h, longest, ew, eh] of [
      [4000, 3000, undefined, 2560, 1920],
      [3000, 4000, undefined, 1920, 2560],
      [800, 600, undefined, 800, 600],
      [6000, 4, undefined, 2560, 2],
      [1200, 900, 600, 600, 450],
    ]) {
      it(`turns a ${w} x ${h} picture into a ${ew} x ${eh} JPEG`, async () => {
        const seen = await value(
          driver,
          `const [w, h, longest] = args;
           const file = await h8.blob(h8.canvas(w, h, [["#d6336c", h]]), "image/png");
           const url = longest === null ? await A.downscaleImage(file) : await A.downscaleImage(file, longest);
           return { prefix: url.slice(0, 23), ...(await h8.inspect(url)) };`,
          w,
          h,
          longest ?? null,
        );
        assert.equal(seen.prefix, "data:image/jpeg;base64,");
        assert.deepEqual([seen.width, seen.height], [ew, eh]);
        // JPEG keeps the colour up to its small loss (#d6336c).
        assertNear(seen.centre, [0xd6, 0x33, 0x6c], 6, "centre pixel");
      });
    }

    it("encodes at the quality it is given", async () => {
      const sizes = await value(
        driver,
        `const c = h8.canvas(640, 480, [["#1c4a7e", 100], ["#f76707", 100], ["#37b24d", 100], ["#fff3c9", 180]]);
         const ctx = c.getContext("2d");
         for (let i = 0; i < 400; i++) { ctx.fillStyle = "hsl(" + (i * 37) % 360 + " 70% 50%)"; ctx.fillRect((i * 53) % 640, (i * 29) % 480, 9, 9); }
         const file = await h8.blob(c, "image/png");
         return [(await A.downscaleImage(file, 2560, 0.3)).length, (await A.downscaleImage(file)).length, (await A.downscaleImage(file, 2560, 1)).length];`,
      );
      assert.ok(sizes[0] < sizes[1] && sizes[1] < sizes[2], `lengths at 0.3, 0.88 and 1: ${sizes}`);
    });

    it("rejects a file that is not an image with Image illisible", async () => {
      const r = await inPage(driver, `return A.downscaleImage(new Blob(["ceci n'est pas une image"], { type: "text/plain" }));`);
      assert.deepEqual(r, { ok: false, error: "Image illisible" });
    });

    it("rejects an image whose size reads as zero instead of storing an empty address", async () => {
      // WebKit refuses to decode pictures without pixels, so the size seen by
      // the code is made to read as zero for this one call.
      const r = await inPage(
        driver,
        `const proto = HTMLImageElement.prototype;
         const before = Object.getOwnPropertyDescriptor(proto, "naturalWidth");
         Object.defineProperty(proto, "naturalWidth", { configurable: true, get() { return 0; } });
         try {
           return await A.downscaleImage(await h8.blob(h8.canvas(20, 10, [["#3b5bdb", 10]]), "image/png"));
         } finally {
           Object.defineProperty(proto, "naturalWidth", before);
         }`,
      );
      assert.deepEqual(r, { ok: false, error: "Image illisible : sa taille est nulle." });
      const width = await value(driver, `return (await h8.load(h8.canvas(20, 10, [["#3b5bdb", 10]]).toDataURL())).naturalWidth;`);
      assert.equal(width, 20, "the image size reads normally again");
    });
  });

  describe("dominantColors", () => {
    it("gives the main colours, most frequent first, without the dark, light and grey parts", async () => {
      const colours = await value(
        driver,
        `const c = h8.canvas(48, 48, [["#1c4a7e", 20], ["#808080", 8], ["#f76707", 12], ["#000000", 2], ["#37b24d", 6]]);
         return A.dominantColors(c.toDataURL("image/png"));`,
      );
      assert.deepEqual(colours, ["#1c4a7e", "#f76707", "#37b24d"]);
    });

    it("samples a large picture at 48 x 48 and keeps six colours at most", async () => {
      const colours = await value(
        driver,
        `const bands = ["#c92a2a", "#a61e4d", "#862e9c", "#5f3dc4", "#364fc7", "#1864ab", "#0b7285", "#087f5b"]
           .map((colour, i) => [colour, 48 * (8 - i)]);
         const c = h8.canvas(960, 48 * 36, bands);
         return A.dominantColors(c.toDataURL("image/png"));`,
      );
      assert.equal(colours.length, 6);
      assert.equal(colours[0], "#c92a2a");
      for (const c of colours) assert.match(c, /^#[0-9a-f]{6}$/);
    });

    it("finds no colour in a black-and-white photograph", async () => {
      const colours = await value(
        driver,
        `const c = document.createElement("canvas");
         c.width = 200; c.height = 120;
         const ctx = c.getContext("2d");
         const g = ctx.createLinearGradient(0, 0, 200, 120);
         g.addColorStop(0, "#000"); g.addColorStop(0.5, "#9a9a9a"); g.addColorStop(1, "#fff");
         ctx.fillStyle = g; ctx.fillRect(0, 0, 200, 120);
         return A.dominantColors(c.toDataURL("image/jpeg", 0.9));`,
      );
      assert.deepEqual(colours, []);
    });

    it("gives nothing for an address that does not decode", async () => {
      assert.deepEqual(await value(driver, `return A.dominantColors("data:image/png;base64,AAAA");`), []);
    });

    it("reads back the colour of an image shrunk by downscaleImage", async () => {
      const colours = await value(
        driver,
        `const file = await h8.blob(h8.canvas(3000, 2000, [["#0ca678", 2000]]), "image/png");
         return A.dominantColors(await A.downscaleImage(file));`,
      );
      assert.equal(colours.length, 1, JSON.stringify(colours));
      const rgb = [1, 3, 5].map((i) => parseInt(colours[0].slice(i, i + 2), 16));
      assertNear(rgb, [0x0c, 0xa6, 0x78], 6, "extracted colour");
    });
  });

  describe("icon tint", () => {
    for (const [amount, expected] of [
      // Grey 128 tinted with #ff8000: 0.9 x luminance x tint + 0.3 x tint.
      [100, [192, 96, 0]],
      [50, [160, 112, 64]],
    ]) {
      it(`recolours an image icon at ${amount} % through the hidden SVG filter`, async () => {
        await value(
          driver,
          `const [amount] = args;
           const stored = { iconTint: "custom", iconTintColor: "#ff8000", iconTintAmount: amount };
           A.applyTheme(A.effectiveSettings(stored));
           const holder = document.createElement("div");
           holder.id = "h8-tint";
           holder.style.cssText = "position: fixed; left: 40px; top: 40px; z-index: 99999; background: #808080; padding: 0 20px 0 0";
           document.body.append(holder);
           window.h8.tintRoot = A.mountTintFilter(holder, stored);
           const img = document.createElement("img");
           img.className = "ico img";
           img.width = 40; img.height = 40;
           img.style.display = "block";
           img.src = h8.canvas(40, 40, [["#808080", 40]]).toDataURL("image/png");
           await img.decode();
           holder.append(img);
           await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
           return getComputedStyle(img).filter;`,
          amount,
        );
        try {
          assert.equal(await driver.executeScript("return document.querySelectorAll('#nusk-tint').length"), 1);
          // The driver's element screenshots come out black here: the icon is
          // read from a screenshot of the window, at its place.
          const rect = await (await driver.findElement(By.css("#h8-tint img"))).getRect();
          const png = decodePng(Buffer.from(await screenshot(driver), "base64"));
          const centre = png.pixel(Math.floor(rect.x + rect.width / 2), Math.floor(rect.y + rect.height / 2));
          assertNear(centre, expected, 4, "tinted pixel");
          // Beside the icon, the grey holder keeps its colour.
          assertNear(png.pixel(Math.floor(rect.x + rect.width + 5), Math.floor(rect.y + 5)), [128, 128, 128], 2, "untinted pixel");
        } finally {
          await value(
            driver,
            `window.h8.tintRoot.unmount();
             document.getElementById("h8-tint").remove();
             A.applyTheme(A.effectiveSettings({}));
             return document.documentElement.getAttribute("data-tint");`,
          );
        }
      });
    }
  });
});
