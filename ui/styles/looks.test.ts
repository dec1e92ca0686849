import { describe, expect, it } from "vitest";
import { addGrain, lookRenderer, lookSeed, mulberry32, THUMB_HEIGHT, THUMB_WIDTH, type LookCanvas, type LookContext } from "./looks";
import { PixelContext, type Picture } from "./testing/pixelContext";

/** A number as the logs show it: two decimals at most, so float noise does not matter. */
const num = (x: number) => String(Number(x.toFixed(2)));

/** A colour in one spelling ("r,g,b,a"), whatever notation the drawing used. */
function colour(text: string): string {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex) return [...hex.slice(1).map((h) => parseInt(h, 16)), 1].join(",");
  const fn = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)\s*(?:[,/]\s*([\d.]+)\s*)?\)$/.exec(text);
  if (fn) return [fn[1], fn[2], fn[3], fn[4] ?? "1"].map((v) => num(Number(v))).join(",");
  return "?" + text;
}

/** A gradient that remembers how it was made and its stops. */
class RecordedGradient {
  readonly stops: string[] = [];
  constructor(readonly shape: string) {}
  addColorStop(offset: number, c: string) {
    this.stops.push(num(offset) + " " + colour(c));
  }
  toString() {
    return this.shape + "[" + this.stops.join(" | ") + "]";
  }
}

type Point = readonly [number, number];
const pt = ([x, y]: Point) => "(" + num(x) + "," + num(y) + ")";

/**
 * A 2D context that logs every drawing call with the state it paints with
 * (style, alpha, line width, composite mode); getImageData gives a mid-grey
 * picture of the asked size, and the pixels written back are kept.
 */
class RecordingContext {
  readonly log: string[] = [];
  /** What putImageData received, and whether it was the very picture getImageData gave. */
  written: { data: Uint8ClampedArray; same: boolean } | null = null;
  fillStyle: unknown = "#000000";
  strokeStyle: unknown = "#000000";
  globalAlpha = 1;
  lineWidth = 1;
  globalCompositeOperation = "source-over";
  private path: { points: Point[]; closed: boolean } = { points: [], closed: false };
  private read: unknown = null;

  private state(style: unknown): string {
    const op = this.globalCompositeOperation === "source-over" ? "" : " op=" + this.globalCompositeOperation;
    const shown = typeof style === "string" ? colour(style) : String(style);
    return shown + " a=" + num(this.globalAlpha) + op;
  }
  createLinearGradient(...a: number[]) {
    return new RecordedGradient("linear(" + a.map(num).join(",") + ")");
  }
  createRadialGradient(...a: number[]) {
    return new RecordedGradient("radial(" + a.map(num).join(",") + ")");
  }
  fillRect(...a: number[]) {
    this.log.push("fillRect(" + a.map(num).join(",") + ") " + this.state(this.fillStyle));
  }
  beginPath() {
    this.path = { points: [], closed: false };
  }
  moveTo(x: number, y: number) {
    this.path.points.push([x, y]);
  }
  lineTo(x: number, y: number) {
    this.path.points.push([x, y]);
  }
  closePath() {
    this.path.closed = true;
  }
  fill() {
    const p = this.path.points;
    // A hill: where it starts, the first and last points of its crest with the count between, where it ends.
    const shape = p.length < 4 ? p.map(pt).join(" ") : [pt(p[0]), pt(p[1]), "+" + (p.length - 4), pt(p[p.length - 2]), pt(p[p.length - 1])].join(" ");
    this.log.push("fill " + shape + (this.path.closed ? " closed " : " open ") + this.state(this.fillStyle));
  }
  stroke() {
    this.log.push("stroke " + this.path.points.length + " points w=" + num(this.lineWidth) + " a=" + num(this.globalAlpha));
  }
  getImageData(x: number, y: number, w: number, h: number) {
    this.log.push("getImageData(" + [x, y, w, h].join(",") + ")");
    const image = { width: w, height: h, data: new Uint8ClampedArray(w * h * 4).fill(128) };
    this.read = image;
    return image;
  }
  putImageData(image: { data: Uint8ClampedArray }, x: number, y: number) {
    this.log.push("putImageData(" + x + "," + y + ")");
    this.written = { data: image.data, same: image === this.read };
  }
  scale(x: number, y: number) {
    this.log.push("scale(" + num(x) + "," + num(y) + ")");
  }
}

/** A canvas whose context and encoding the test decides at each call. */
function fakeCanvases(script: { context: boolean; encoding: string }) {
  const contexts: RecordingContext[] = [];
  let drawn = 0;
  const make = (): LookCanvas => ({
    width: 0,
    height: 0,
    getContext: () => {
      if (!script.context) return null;
      const ctx = new RecordingContext();
      contexts.push(ctx);
      return ctx as unknown as LookContext;
    },
    toDataURL() {
      drawn++;
      return script.encoding;
    },
  });
  return { make, contexts, log: () => contexts.flatMap((c) => c.log), drawn: () => drawn };
}

function drawn(name: string): RecordingContext {
  const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,AA" });
  lookRenderer(canvases.make)(name);
  expect(canvases.contexts).toHaveLength(1);
  return canvases.contexts[0];
}

describe("the generator and the seeds", () => {
  it("gives the known first values for seed 0", () => {
    const random = mulberry32(0);
    expect(random()).toBe(0.26642920868471265);
    expect(random()).toBe(0.0003297457005828619);
  });

  it.each([
    ["studio", 47629],
    ["papier", 47626],
    ["aurore", 47611],
    ["foret", 39697],
    ["", 0],
  ])("seeds %j with %i", (name, seed) => {
    expect(lookSeed(name)).toBe(seed);
  });
});

describe("renderLook", () => {
  it.each([
    ["no 2D context", { context: false, encoding: "data:image/jpeg;base64,AAAA" }],
    ["an encoding that is not a JPEG", { context: true, encoding: "data:," }],
  ])("answers the empty text for %s and draws again on a later call", (_what, failing) => {
    const script = { ...failing };
    const canvases = fakeCanvases(script);
    const render = lookRenderer(canvases.make);
    expect(render("aurore")).toBe("");
    script.context = true;
    script.encoding = "data:image/jpeg;base64,QUJD";
    const before = canvases.drawn();
    expect(render("aurore")).toBe("data:image/jpeg;base64,QUJD");
    expect(canvases.drawn()).toBe(before + 1);
    // Kept from then on.
    expect(render("aurore")).toBe("data:image/jpeg;base64,QUJD");
    expect(canvases.drawn()).toBe(before + 1);
  });

  it("draws a name that is also a property of plain objects", () => {
    const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,Q09O" });
    const render = lookRenderer(canvases.make);
    expect(render("constructor")).toBe("data:image/jpeg;base64,Q09O");
    expect(canvases.drawn()).toBe(1);
  });

  it("gives one picture to names of equal length and first letter, and another to other names", () => {
    const draw = (name: string) => {
      const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,AA" });
      lookRenderer(canvases.make)(name);
      return canvases.log().join(";");
    };
    expect(draw("forêt")).toBe(draw("foret"));
    expect(draw("foret")).not.toBe(draw(""));
  });
});

describe("thumbnails", () => {
  it.each(["aurore", "papier", "studio", "collines"])("draw %j on their own small canvas: the full recipe scaled, the grain on the canvas's pixels", (name) => {
    const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,VA" });
    const sizes: [number, number][] = [];
    const make = () => {
      const c = canvases.make();
      const toDataURL = c.toDataURL.bind(c);
      c.toDataURL = (type, quality) => {
        sizes.push([c.width, c.height]);
        return toDataURL(type, quality);
      };
      return c;
    };
    expect(lookRenderer(make, THUMB_WIDTH, THUMB_HEIGHT)(name)).toBe("data:image/jpeg;base64,VA");
    expect(sizes).toEqual([[THUMB_WIDTH, THUMB_HEIGHT]]);
    const [first, ...rest] = canvases.contexts[0].log;
    expect(first).toBe("scale(0.25,0.25)");
    const full = drawn(name);
    expect(rest).toEqual(full.log.map((line) => (line === "getImageData(0,0,1920,1080)" ? `getImageData(0,0,${THUMB_WIDTH},${THUMB_HEIGHT})` : line)));
    expect(canvases.contexts[0].written?.same).toBe(true);
    expect(canvases.contexts[0].written?.data.length).toBe(THUMB_WIDTH * THUMB_HEIGHT * 4);
  });

  it("are not drawn, and not kept, on a context that cannot scale", () => {
    const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,VA" });
    const make = () => {
      const c = canvases.make();
      const getContext = c.getContext.bind(c);
      c.getContext = (kind) => {
        const ctx = getContext(kind);
        if (ctx) Object.defineProperty(ctx, "scale", { value: undefined });
        return ctx;
      };
      return c;
    };
    expect(lookRenderer(make, THUMB_WIDTH, THUMB_HEIGHT)("aurore")).toBe("");
    expect(canvases.drawn()).toBe(0);
  });
});

// What the recipes draw, painted for real on a small canvas (the recipe
// scaled, as thumbnails are) and once at full size for the paper's fibres.
const SMALL_W = 192;
const SMALL_H = 108;

function painted(name: string, width = SMALL_W, height = SMALL_H): PixelContext {
  const contexts: PixelContext[] = [];
  const make = (): LookCanvas => ({
    width: 0,
    height: 0,
    getContext() {
      const ctx = new PixelContext(this.width, this.height);
      contexts.push(ctx);
      return ctx as unknown as LookContext;
    },
    toDataURL: () => "data:image/jpeg;base64,AA",
  });
  expect(lookRenderer(make, width, height)(name)).toBe("data:image/jpeg;base64,AA");
  expect(contexts).toHaveLength(1);
  return contexts[0];
}

type Rgb = readonly [number, number, number];

/** The mean colour of the 3 × 3 pixels around a point given in fractions of the picture, so the grain averages out. */
function colourAt(p: Picture, fx: number, fy: number): Rgb {
  const cx = Math.min(p.width - 2, Math.max(1, Math.round(fx * p.width)));
  const cy = Math.min(p.height - 2, Math.max(1, Math.round(fy * p.height)));
  const sum = [0, 0, 0];
  for (let dy = -1; dy <= 1; dy++)
    for (let dx = -1; dx <= 1; dx++) for (let k = 0; k < 3; k++) sum[k] += p.data[((cy + dy) * p.width + cx + dx) * 4 + k];
  return [sum[0] / 9, sum[1] / 9, sum[2] / 9];
}

const lightness = ([r, g, b]: Rgb) => (r + g + b) / 3;

function meanLightness(p: Picture): number {
  let sum = 0;
  for (let i = 0; i < p.data.length; i += 4) sum += p.data[i] + p.data[i + 1] + p.data[i + 2];
  return sum / (3 * p.width * p.height);
}

/** Whether rows [from, to) of two pictures of one size hold the same bytes. */
function sameRows(a: Picture, b: Picture, from: number, to: number): boolean {
  const row = a.width * 4;
  return a.data.subarray(from * row, to * row).every((v, i) => v === b.data[from * row + i]);
}

const HILLS = ["foret", "", "Studio", "constructor"];

describe("what the recipes draw", () => {
  it("studio: a dark room, a warm light at the top left, a cool one at the bottom right, darker corners", () => {
    const p = painted("studio").picture();
    expect(meanLightness(p)).toBeLessThan(45);
    const [wr, , wb] = colourAt(p, 0.18, 0.1);
    expect(wr - wb).toBeGreaterThan(20);
    const [cr, , cb] = colourAt(p, 0.85, 0.95);
    expect(cb).toBeGreaterThan(cr + 4);
    expect(lightness(colourAt(p, 0.18, 0.1))).toBeGreaterThan(lightness(colourAt(p, 0.5, 0.5)) + 15);
    for (const [x, y] of [[0.01, 0.99], [0.99, 0.01]]) expect(lightness(colourAt(p, x, y))).toBeLessThan(lightness(colourAt(p, 0.5, 0.5)) - 8);
  });

  it("papier: a light cream paper, brightest towards the top left", () => {
    const p = painted("papier").picture();
    expect(meanLightness(p)).toBeGreaterThan(180);
    for (const [x, y] of [[0.5, 0.5], [0.1, 0.9], [0.9, 0.1]]) {
      const [r, g, b] = colourAt(p, x, y);
      expect(r).toBeGreaterThan(g);
      expect(g).toBeGreaterThan(b);
    }
    expect(lightness(colourAt(p, 0.3, 0.2))).toBeGreaterThan(lightness(colourAt(p, 0.9, 0.9)) + 20);
  });

  it("aurore: a night sky lit violet at the left, blue at the top, pink at the right and teal at the bottom", () => {
    const p = painted("aurore").picture();
    const [vr, vg, vb] = colourAt(p, 0.15, 0.25);
    expect(vb).toBeGreaterThan(vg + 60);
    expect(vr).toBeGreaterThan(vg + 15);
    const [br, bg, bb] = colourAt(p, 0.55, 0.1);
    expect(bb).toBeGreaterThan(bg + 40);
    expect(bg).toBeGreaterThan(br + 15);
    const [pr, pg, pb] = colourAt(p, 0.85, 0.35);
    expect(pr).toBeGreaterThan(pb + 15);
    expect(pb).toBeGreaterThan(pg + 15);
    const [tr, tg, tb] = colourAt(p, 0.4, 0.95);
    expect(tg).toBeGreaterThan(tr + 40);
    expect(tb).toBeGreaterThan(tr + 40);
    expect(lightness(colourAt(p, 0.01, 0.99))).toBeLessThan(30);
  });

  it.each(HILLS)("%j: green hills under a green sky with a low sun, the nearest hill the darkest", (name) => {
    const p = painted(name).picture();
    const [sr, sg, sb] = colourAt(p, 0.5, 0.02);
    expect(sg).toBeGreaterThan(sr + 10);
    expect(sg).toBeGreaterThan(sb + 5);
    expect(lightness(colourAt(p, 0.7, 0.18))).toBeGreaterThan(lightness(colourAt(p, 0.3, 0.18)) + 40);
    const [gr, gg, gb] = colourAt(p, 0.5, 0.99);
    expect(gg).toBeGreaterThan(gr + 15);
    expect(gg).toBeGreaterThan(gb + 5);
    expect(lightness([gr, gg, gb])).toBeLessThan(lightness(colourAt(p, 0.5, 0.35)) - 30);
  });

  it("lays each name's own hills under the same sky; only the exact name of a recipe draws it", () => {
    const [foret, none, capital] = ["foret", "", "Studio"].map((name) => painted(name).picture());
    const skyRows = Math.floor(SMALL_H * 0.3);
    for (const other of [none, capital]) {
      expect(sameRows(foret, other, 0, skyRows)).toBe(true);
      expect(sameRows(foret, other, skyRows, SMALL_H)).toBe(false);
    }
    expect(sameRows(none, capital, skyRows, SMALL_H)).toBe(false);
    expect(sameRows(painted("studio").picture(), capital, 0, SMALL_H)).toBe(false);
  });

  it.each(["studio", "papier", "aurore", "foret"])("paints %j alike every time", (name) => {
    expect(painted(name).picture().data).toEqual(painted(name).picture().data);
  });

  it.each(["studio", "papier", "aurore", "foret"])(
    "ends %j with its grain, written back on the very picture it read: one shift per pixel on red, green and blue alike, alpha untouched",
    (name) => {
      const ctx = painted(name);
      expect(ctx.reads).toHaveLength(1);
      expect(ctx.writes).toHaveLength(1);
      const [{ image, sameAsRead }] = ctx.writes;
      expect(sameAsRead).toBe(true);
      // Nothing is painted after the grain.
      expect(ctx.picture().data).toEqual(image.data);
      const read = ctx.reads[0].data;
      const shifts = new Set<number>();
      let alphaChanged = 0;
      let unequal = 0;
      for (let i = 0; i < read.length; i += 4) {
        if (image.data[i + 3] !== read[i + 3]) alphaChanged++;
        // Near 0 or 255 a channel is clamped, and its shift is cut.
        if (![0, 1, 2].every((k) => read[i + k] >= 8 && read[i + k] <= 247)) continue;
        const shift = image.data[i] - read[i];
        if (image.data[i + 1] - read[i + 1] !== shift || image.data[i + 2] - read[i + 2] !== shift) unequal++;
        shifts.add(shift);
      }
      expect([alphaChanged, unequal]).toEqual([0, 0]);
      expect(Math.max(...[...shifts].map(Math.abs))).toBeLessThanOrEqual(7);
      // The grain is noise, not a tint: the shifts spread both ways.
      expect(Math.min(...shifts)).toBeLessThanOrEqual(-3);
      expect(Math.max(...shifts)).toBeGreaterThanOrEqual(3);
    },
  );

  it("lays thousands of light fibres over the paper at full size", () => {
    const p = painted("papier", 1920, 1080).picture();
    // A light fibre lifts blue more than red over the cream; the grain shifts all three alike, the glows and
    // the vignette change slowly. So a pixel whose blue-minus-red stands out of its neighbours' is on a fibre.
    const q = (x: number, y: number) => p.data[(y * p.width + x) * 4 + 2] - p.data[(y * p.width + x) * 4];
    let onFibre = 0;
    for (let y = 1; y < p.height - 1; y++)
      for (let x = 1; x < p.width - 1; x++) {
        const around = (q(x - 1, y) + q(x + 1, y) + q(x, y - 1) + q(x, y + 1) + q(x - 1, y - 1) + q(x + 1, y + 1) + q(x - 1, y + 1) + q(x + 1, y - 1)) / 8;
        if (q(x, y) - around >= 3) onFibre++;
      }
    // About 1300 light fibres of 6 to 28 pixels.
    expect(onFibre).toBeGreaterThan(8000);
    expect(onFibre).toBeLessThan(40000);
  });
});

describe("grain", () => {
  it("adds one draw per pixel to red, green and blue, rounding ties to even and clamping, alpha untouched", () => {
    // An amplitude that makes the first draw exactly +18.5.
    const random = mulberry32(5);
    const amplitude = 18.5 / (random() - 0.5);
    const second = random();
    const n2 = (second - 0.5) * amplitude; // about 26.59
    const pixels = new Uint8ClampedArray([10, 11, 250, 7, 0, 100, 254, 9]);
    addGrain(pixels, amplitude, 5);
    expect(Array.from(pixels)).toEqual([28, 30, 255, 7, Math.round(n2), Math.round(100 + n2), 255, 9]);
  });
});
