import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EMPTY_IMAGE, UNREADABLE_IMAGE, dominantFromPixels, downscaleImage, scaledSize } from "./image";

describe("scaledSize", () => {
  it.each([
    [4000, 3000, 2560, 2560, 1920],
    [3000, 4000, 2560, 1920, 2560],
    [800, 600, 2560, 800, 600],
    [2560, 1440, 2560, 2560, 1440],
    [2561, 1441, 2560, 2560, 1440],
    [1000, 333, 500, 500, 167],
    // A long, thin picture keeps one pixel on its short side instead of none.
    [100000, 1, 2560, 2560, 1],
    [1, 1, 2560, 1, 1],
  ])("%d x %d within %d → %d x %d", (w, h, longest, ew, eh) => {
    expect(scaledSize(w, h, longest)).toEqual({ width: ew, height: eh });
  });
});

/** RGBA bytes for a list of [r, g, b] pixels. */
const pixels = (list: number[][]) => Uint8ClampedArray.from(list.flatMap(([r, g, b]) => [r, g, b, 255]));

describe("dominantFromPixels", () => {
  it("leaves out pixels that are too dark, too light or too grey", () => {
    expect(
      dominantFromPixels(
        pixels([
          [39, 10, 0], // max under 40
          [230, 240, 250], // min over 225
          [100, 110, 117], // spread 17
          [0, 0, 0],
          [255, 255, 255],
        ]),
      ),
    ).toEqual([]);
  });

  it("keeps the limits themselves", () => {
    expect(dominantFromPixels(pixels([[40, 22, 22]]))).toEqual(["#281616"]);
    expect(dominantFromPixels(pixels([[225, 225, 243]]))).toEqual(["#e1e1f3"]);
  });

  it("counts buckets of three bits per channel and gives each bucket's rounded mean", () => {
    // 200 and 223 share a bucket (200 >> 5 = 223 >> 5 = 6); 224 starts the next one.
    const colours = dominantFromPixels(
      pixels([
        [200, 20, 20],
        [223, 21, 20],
        [224, 20, 20],
        [200, 20, 21],
      ]),
    );
    // (200 + 223 + 200) / 3 = 207.67 → d0; (20 + 21 + 20) / 3 = 20.33 → 14.
    expect(colours).toEqual(["#d01414", "#e01414"]);
  });

  it("sorts by count, and keeps first-met order between equal counts", () => {
    const blue = [20, 20, 200];
    const green = [20, 200, 20];
    const red = [200, 20, 20];
    expect(dominantFromPixels(pixels([blue, green, red, red, green]))).toEqual(["#14c814", "#c81414", "#1414c8"]);
  });

  it("gives at most six colours", () => {
    // Eight green buckets, the later ones met more often.
    const list = [0, 1, 2, 3, 4, 5, 6, 7].flatMap((i) => Array.from({ length: i + 1 }, () => [200, i * 32 + 5, 30]));
    const colours = dominantFromPixels(pixels(list));
    expect(colours).toHaveLength(6);
    expect(colours[0]).toBe("#c8e51e");
    expect(colours[5]).toBe("#c8451e");
  });

  it("writes two lower-case digits per channel", () => {
    expect(dominantFromPixels(pixels([[10, 171, 255]]))).toEqual(["#0aabff"]);
  });
});

// The decoder and canvas stand-ins below exercise the failure paths; the
// real engine runs the whole of it end to end (tests/e2e/appearance.test.mjs).
describe("downscaleImage failures", () => {
  let created: string[];
  let revoked: string[];
  let decoded: { width: number; height: number } | "error";

  beforeEach(() => {
    created = [];
    revoked = [];
    let n = 0;
    vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
      const url = `blob:test/${++n}`;
      created.push(url);
      return url;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => {
      revoked.push(url);
    });
    class FakeImage {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      naturalWidth = 0;
      naturalHeight = 0;
      set src(_value: string) {
        queueMicrotask(() => {
          if (decoded === "error") this.onerror?.();
          else {
            this.naturalWidth = decoded.width;
            this.naturalHeight = decoded.height;
            this.onload?.();
          }
        });
      }
    }
    vi.stubGlobal("Image", FakeImage);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("rejects a file that does not decode with Image illisible and releases its address", async () => {
    decoded = "error";
    await expect(downscaleImage(new Blob(["pas une image"]))).rejects.toThrow(new Error(UNREADABLE_IMAGE));
    expect(revoked).toEqual(created);
    expect(created).toHaveLength(1);
  });

  it.each([
    [0, 0],
    [0, 600],
    [800, 0],
  ])("rejects an image that decodes to %d x %d instead of storing an empty address", async (width, height) => {
    decoded = { width, height };
    await expect(downscaleImage(new Blob(["x"]))).rejects.toThrow(new Error(EMPTY_IMAGE));
    expect(revoked).toEqual(created);
  });

  it("rejects when the canvas cannot encode the picture", async () => {
    decoded = { width: 10, height: 10 };
    const drawn: number[][] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ drawImage: (_i: unknown, ...rest: number[]) => drawn.push(rest) }) as never,
    );
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:,");
    await expect(downscaleImage(new Blob(["x"]))).rejects.toThrow(new Error(UNREADABLE_IMAGE));
    expect(drawn).toEqual([[0, 0, 10, 10]]);
  });
});
