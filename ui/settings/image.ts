// Canvas work on pictures: shrinking a picked background image into a JPEG
// data URL, and reading the main colours of an image for the icon tint chips.

export const UNREADABLE_IMAGE = "Image illisible";
/** An image whose decoded size is 0 would be encoded as the empty "data:," address. */
export const EMPTY_IMAGE = "Image illisible : sa taille est nulle.";

/** The canvas size for an image of w x h shown at most `longest` pixels on its longer side; never enlarged. */
export function scaledSize(width: number, height: number, longest: number): { width: number; height: number } {
  const scale = Math.min(1, longest / Math.max(width, height));
  // A very long, thin picture keeps at least one pixel on its short side.
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(UNREADABLE_IMAGE));
    img.src = src;
  });
}

/**
 * The picked file as a JPEG data URL whose longer side is at most `longest`
 * pixels. Rejects with an Error whose message is "Image illisible" when the
 * file does not decode, and with the zero-size message when it decodes to an
 * image without pixels.
 */
export async function downscaleImage(file: Blob, longest = 2560, quality = 0.88): Promise<string> {
  const url = URL.createObjectURL(file);
  let img: HTMLImageElement;
  try {
    img = await loadImage(url);
  } finally {
    URL.revokeObjectURL(url);
  }
  const width = img.naturalWidth;
  const height = img.naturalHeight;
  if (!(width > 0 && height > 0)) throw new Error(EMPTY_IMAGE);
  const size = scaledSize(width, height, longest);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error(UNREADABLE_IMAGE);
  ctx.drawImage(img, 0, 0, size.width, size.height);
  const out = canvas.toDataURL("image/jpeg", quality);
  // A canvas the engine could not encode answers "data:,"; never store that as an image.
  if (!out.startsWith("data:image/")) throw new Error(UNREADABLE_IMAGE);
  return out;
}

const SAMPLE = 48;
const MAX_COLORS = 6;

function hex2(value: number): string {
  return Math.round(value).toString(16).padStart(2, "0");
}

/**
 * Up to six main colours of RGBA pixels, most frequent first: pixels that are
 * too dark, too light or too grey are left out, the rest counted in 512
 * buckets of 3 bits per channel; each colour is the mean of its bucket.
 */
export function dominantFromPixels(pixels: ArrayLike<number>): string[] {
  const buckets = new Map<number, { n: number; r: number; g: number; b: number }>();
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    const r = pixels[i];
    const g = pixels[i + 1];
    const b = pixels[i + 2];
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    if (max < 40 || min > 225 || max - min < 18) continue;
    const key = ((r >> 5) << 6) | ((g >> 5) << 3) | (b >> 5);
    const bucket = buckets.get(key);
    if (bucket) {
      bucket.n += 1;
      bucket.r += r;
      bucket.g += g;
      bucket.b += b;
    } else {
      buckets.set(key, { n: 1, r, g, b });
    }
  }
  // The sort is stable, and the map keeps the order in which buckets were first met.
  return [...buckets.values()]
    .sort((x, y) => y.n - x.n)
    .slice(0, MAX_COLORS)
    .map((c) => `#${hex2(c.r / c.n)}${hex2(c.g / c.n)}${hex2(c.b / c.n)}`);
}

/** The main colours of the image at `address` (at most six); empty when it cannot be read. */
export async function dominantColors(address: string): Promise<string[]> {
  try {
    const img = await loadImage(address);
    const canvas = document.createElement("canvas");
    canvas.width = SAMPLE;
    canvas.height = SAMPLE;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) return [];
    ctx.drawImage(img, 0, 0, SAMPLE, SAMPLE);
    return dominantFromPixels(ctx.getImageData(0, 0, SAMPLE, SAMPLE).data);
  } catch {
    return [];
  }
}
