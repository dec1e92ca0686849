import { describe, expect, it } from "vitest";
import { addGrain, lookRenderer, lookSeed, mulberry32, THUMB_HEIGHT, THUMB_WIDTH, type LookCanvas, type LookContext } from "./looks";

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
  /** The points of every stroked path, in order. */
  readonly strokes: { style: string; points: Point[] }[] = [];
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
    this.strokes.push({ style: typeof this.strokeStyle === "string" ? colour(this.strokeStyle) : String(this.strokeStyle), points: [...this.path.points] });
    // The fibres are too many to spell out: the log keeps their shape and state; `strokes` keeps the rest.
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

/** Runs of equal lines written once with their count. */
function compact(log: readonly string[]): string[] {
  const out: string[] = [];
  let run = 0;
  log.forEach((line, i) => {
    run++;
    if (log[i + 1] === line) return;
    out.push(run > 1 ? line + " ×" + run : line);
    run = 0;
  });
  return out;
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

// The steps of the recipes, as the logs spell them.
const W = 1920;
const H = 1080;
const gradient = (kind: string, args: number[], stops: [number, string][]) =>
  kind + "(" + args.map(num).join(",") + ")[" + stops.map(([o, c]) => num(o) + " " + colour(c)).join(" | ") + "]";
const paint = (rect: number[], style: string, alpha = 1) => "fillRect(" + rect.map(num).join(",") + ") " + style + " a=" + num(alpha);
const diagonal = (from: string, to: string) => paint([0, 0, W, H], gradient("linear", [0, 0, W, H], [[0, from], [1, to]]));
const glow = (fx: number, fy: number, r: number, c: string, alpha: number) => {
  const x = fx * W;
  const y = fy * H;
  return paint([x - r, y - r, 2 * r, 2 * r], gradient("radial", [x, y, 0, x, y, r], [[0, c], [1, "rgb(0 0 0 / 0)"]]), alpha);
};
const vignette = (strength: number) =>
  paint([0, 0, W, H], gradient("radial", [W / 2, H / 2, 0.4 * H, W / 2, H / 2, 1.05 * H], [[0, "rgb(0 0 0 / 0)"], [1, `rgb(0 0 0 / ${strength})`]]));
const grain = ["getImageData(0,0,1920,1080)", "putImageData(0,0)"];

/** The hills recipe for a look seed: each hill takes four draws of the look's generator. */
function hillSteps(seed: number): string[] {
  const random = mulberry32(seed);
  const steps = [paint([0, 0, W, H], gradient("linear", [0, 0, 0, H], [[0, "#2b4a3c"], [1, "#d3e2d0"]])), glow(0.7, 0.18, 700, "#fff3c9", 0.5)];
  for (let i = 0; i <= 5; i++) {
    const b = H * (0.42 + i * 0.1);
    const a = 40 + i * 14;
    const f1 = 0.0016 + random() * 0.0014;
    const f2 = 0.0045 + random() * 0.002;
    const p1 = random() * 6;
    const p2 = random() * 6;
    const l = i / 5;
    const rgb = [120 - l * 95, 160 - l * 100, 135 - l * 90].map(Math.round).join(",");
    const crest = (x: number) => pt([x, b + Math.sin(x * f1 + p1) * a + Math.sin(x * f2 + p2) * a * 0.4]);
    // From (0, H), 241 crest points from x = 0 to 1920 by 8, then (W, H).
    steps.push(["fill", pt([0, H]), crest(0), "+239", crest(W), pt([W, H]), "closed", rgb + ",1", "a=1"].join(" "));
    steps.push(
      paint(
        [0, b - 60, W, 220],
        gradient("linear", [0, b - 60, 0, b + 160], [
          [0, "rgb(235 244 235 / 0)"],
          [0.5, `rgb(235 244 235 / ${0.32 - l * 0.2})`],
          [1, "rgb(235 244 235 / 0)"],
        ]),
      ),
    );
  }
  return [...steps, vignette(0.3), ...grain];
}

const recipes: [string, string[], readonly [amplitude: number, seed: number]][] = [
  [
    "studio",
    [
      diagonal("#23252b", "#0d0e11"),
      glow(0.18, 0.1, 900, "#ffb454", 0.28),
      glow(0.85, 0.95, 800, "#5a6178", 0.22),
      glow(0.6, 0.3, 500, "#ffffff", 0.05),
      vignette(0.55),
      ...grain,
    ],
    [14, 11],
  ],
  [
    "papier",
    [
      paint([0, 0, W, H], colour("#f3ede0")),
      glow(0.3, 0.2, 1100, "#fffaf0", 0.9),
      glow(0.9, 0.9, 900, "#e4d9c3", 0.8),
      "stroke 2 points w=1 a=1 ×2600",
      vignette(0.1),
      ...grain,
    ],
    [9, 23],
  ],
  [
    "aurore",
    [
      diagonal("#1a1230", "#0b1530"),
      glow(0.15, 0.25, 800, "#8b5cf6", 0.85),
      glow(0.55, 0.1, 700, "#3b82f6", 0.7),
      glow(0.85, 0.35, 760, "#ec4899", 0.65),
      glow(0.4, 0.95, 900, "#14b8a6", 0.5),
      glow(0.95, 0.95, 600, "#6366f1", 0.5),
      vignette(0.35),
      ...grain,
    ],
    [10, 37],
  ],
  ["foret", hillSteps(39697), [10, 53]],
  ["", hillSteps(0), [10, 53]],
  // Recipes are chosen by the exact name: any other draws the hills.
  ["Studio", hillSteps(47597), [10, 53]],
];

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

describe("the recipes", () => {
  it.each(recipes)("draws %j step by step, in order, and nothing else", (name, steps) => {
    expect(compact(drawn(name).log)).toEqual(steps);
  });

  it.each(recipes)("writes back the grain of %j on the very picture it read", (name, _steps, [amplitude, seed]) => {
    const written = drawn(name).written;
    expect(written?.same).toBe(true);
    // The grain runs in memory order, so the first pixels are those of a small picture of the same grey.
    const expected = new Uint8ClampedArray(16).fill(128);
    addGrain(expected, amplitude, seed);
    expect(Array.from(written?.data.subarray(0, 16) ?? [])).toEqual(Array.from(expected));
  });

  it("lays each fibre of papier from five draws of the look's generator: x, y, angle, length, colour", () => {
    const random = mulberry32(47626);
    const fibres = Array.from({ length: 2600 }, () => {
      const x = random() * W;
      const y = random() * H;
      const angle = random() * Math.PI;
      const length = 6 + random() * 22;
      const style = colour(random() > 0.5 ? "rgb(120 100 70 / .08)" : "rgb(255 255 255 / .35)");
      return { style, points: [pt([x, y]), pt([x + Math.cos(angle) * length, y + Math.sin(angle) * length])] };
    });
    const strokes = drawn("papier").strokes.map((s) => ({ style: s.style, points: s.points.map(pt) }));
    expect(strokes).toEqual(fibres);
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
