import { describe, expect, it } from "vitest";
import { defaultSettings, effectiveSettings } from "../core/settings";
import { backgroundCss, backgroundLayers, isSafeImageAddress } from "./background";

const JPEG = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwg";
const s = (stored: Record<string, unknown>) => effectiveSettings(stored);

describe("isSafeImageAddress", () => {
  it.each([
    [JPEG, true],
    ["data:image/png;base64,iVBORw0KGgo=", true],
    ["DATA:IMAGE/JPEG;BASE64,AAAA", true],
    ["data:image/svg+xml;charset=utf-8,%3Csvg%20xmlns%3D%22x%22%2F%3E", true],
    ["data:image/webp,", true],
    ["/assets/beton-bleu.jpg", true],
    ["/assets/tempete.jpg", true],
    // Foreign or unexpected addresses.
    ["https://exemple.invalid/fond.jpg", false],
    ["//exemple.invalid/fond.jpg", false],
    ["file:///home/moi/fond.jpg", false],
    ["blob:app://localhost/1234", false],
    ["/assets/../secret.jpg", false],
    ["/assets/autre.jpg", false],
    ["data:text/html;base64,PGh0bWw+", false],
    ["data:,", false],
    ["data:image/jpeg;base64", false],
    // Texts that would close the quotes or the url() they are written in.
    ['data:image/jpeg;base64,AAAA"), url("https://exemple.invalid/t.png', false],
    ["data:image/jpeg;base64,AAAA) , url(https://exemple.invalid/t.png", false],
    ["data:image/jpeg;base64,AA\\22AA", false],
    ["data:image/jpeg;base64,AA\nAA", false],
    ["data:image/jpeg;base64,AA AA", false],
    ["data:image/jpeg;base64,AA'AA", false],
    ["", false],
  ])("%j → %s", (address, safe) => {
    expect(isSafeImageAddress(address)).toBe(safe);
  });

  it("refuses a value that is not text", () => {
    expect(isSafeImageAddress(42)).toBe(false);
    expect(isSafeImageAddress(null)).toBe(false);
  });
});

describe("backgroundCss", () => {
  it.each([
    ["the defaults", {}, "var(--bg)"],
    ["a plain colour with an image left behind", { background: "uni", bgImage: JPEG }, "var(--bg)"],
    ["the default gradient", { background: "degrade" }, "linear-gradient(135deg, #1b2140, #0b1c2c)"],
    [
      "a gradient of the user's",
      { background: "degrade", gradientAngle: 0, gradientFrom: "#FF0000", gradientTo: " #00ff00 " },
      "linear-gradient(0deg, #FF0000, #00ff00)",
    ],
    ["a 360 degree gradient", { background: "degrade", gradientAngle: 360 }, "linear-gradient(360deg, #1b2140, #0b1c2c)"],
    [
      "a gradient colour carrying another layer",
      { background: "degrade", gradientFrom: "red), url(https://exemple.invalid/t.png), linear-gradient(red" },
      "linear-gradient(135deg, #1b2140, #0b1c2c)",
    ],
    [
      "an angle that is not a number",
      { background: "degrade", gradientAngle: "90deg, red" },
      "linear-gradient(135deg, #1b2140, #0b1c2c)",
    ],
    ["an image", { background: "image", bgImage: JPEG }, `url("${JPEG}") center / cover no-repeat`],
    [
      "a page photograph",
      { background: "image", bgImage: "/assets/tempete.jpg" },
      'url("/assets/tempete.jpg") center / cover no-repeat',
    ],
    ["the image kind without an image", { background: "image", bgImage: "" }, "var(--bg)"],
    ["a foreign image address", { background: "image", bgImage: "https://exemple.invalid/pixel.gif" }, "var(--bg)"],
    [
      "an image that would close its quotes",
      { background: "image", bgImage: 'data:image/png;base64,AA"); color: red; x: ("' },
      "var(--bg)",
    ],
    ["an unknown kind", { background: "video", bgImage: JPEG }, "var(--bg)"],
  ])("%s", (_what, stored, css) => {
    expect(backgroundCss(s(stored))).toBe(css);
  });
});

describe("backgroundLayers", () => {
  it.each([
    ["the defaults", {}, { filter: null, dim: false }],
    ["an image without blur", { background: "image", bgImage: JPEG }, { filter: null, dim: true }],
    ["a blurred image", { background: "image", bgImage: JPEG, bgBlur: 12 }, { filter: "blur(var(--bg-blur))", dim: true }],
    ["the image kind without an image, blur set", { background: "image", bgImage: "", bgBlur: 12 }, { filter: null, dim: false }],
    ["a refused image, blur set", { background: "image", bgImage: "https://x.invalid/a.jpg", bgBlur: 5 }, { filter: null, dim: false }],
    ["a gradient with a blur and an image kept", { background: "degrade", bgImage: JPEG, bgBlur: 8 }, { filter: null, dim: false }],
  ])("%s", (_what, stored, expected) => {
    const settings = s(stored);
    expect(backgroundLayers(settings)).toEqual({ background: backgroundCss(settings), ...expected });
  });

  it("follows the defaults' background kind", () => {
    expect(defaultSettings.background).toBe("uni");
  });
});
