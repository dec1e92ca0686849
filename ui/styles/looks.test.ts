import { describe, expect, it } from "vitest";
import { addGrain, lookRenderer, lookSeed, mulberry32, type LookCanvas, type LookContext } from "./looks";

/** A 2D context that records what is drawn; getImageData gives a blank picture of the asked size. */
function recordingContext(log: string[]): LookContext {
  const gradient = { addColorStop: () => {} } as unknown as CanvasGradient;
  const record = (name: string) => (...args: unknown[]) => void log.push(name + "(" + args.map((a) => (typeof a === "number" ? Math.round(a) : a)).join(",") + ")");
  return {
    fillStyle: "",
    strokeStyle: "",
    globalAlpha: 1,
    lineWidth: 1,
    createLinearGradient: () => gradient,
    createRadialGradient: () => gradient,
    fillRect: record("fillRect"),
    beginPath: () => {},
    moveTo: () => {},
    lineTo: record("lineTo"),
    closePath: () => {},
    fill: record("fill"),
    stroke: record("stroke"),
    getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }) as ImageData,
    putImageData: record("putImageData"),
  } as unknown as LookContext;
}

/** A canvas whose context and encoding the test decides at each call. */
function fakeCanvases(script: { context: boolean; encoding: string }) {
  const log: string[] = [];
  let drawn = 0;
  const make = (): LookCanvas => ({
    width: 0,
    height: 0,
    getContext: () => (script.context ? recordingContext(log) : null),
    toDataURL() {
      drawn++;
      return script.encoding;
    },
  });
  return { make, log, drawn: () => drawn };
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
      return canvases.log.join(";");
    };
    expect(draw("forêt")).toBe(draw("foret"));
    expect(draw("foret")).not.toBe(draw(""));
  });

  it.each([
    // papier: its fibres, then the vignette and the grain written back.
    ["papier", { stroke: 2600, fill: 0, putImageData: 1 }],
    // hills: six hills, each filled once.
    ["foret", { stroke: 0, fill: 6, putImageData: 1 }],
    ["studio", { stroke: 0, fill: 0, putImageData: 1 }],
  ])("draws %s with its strokes, fills and one grain pass", (name, counts) => {
    const canvases = fakeCanvases({ context: true, encoding: "data:image/jpeg;base64,AA" });
    lookRenderer(canvases.make)(name);
    const count = (op: string) => canvases.log.filter((l) => l.startsWith(op + "(")).length;
    expect({ stroke: count("stroke"), fill: count("fill"), putImageData: count("putImageData") }).toEqual(counts);
    expect(canvases.log.at(-1)).toBe("putImageData([object Object],0,0)");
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
