// Generated wallpapers: a look name draws a 1920 × 1080 picture from a small
// recipe and a pseudo-random generator seeded by the name, encoded as a JPEG
// data URL. The same name always gives the same picture; each page draws a
// name at most once and keeps the text for its whole life. Thumbnails draw
// the same recipe on a 480 × 270 canvas: the full picture costs a tenth of a
// second to draw and, shown, 8 MiB of decoded pixels each.

export const LOOK_WIDTH = 1920;
export const LOOK_HEIGHT = 1080;
export const LOOK_QUALITY = 0.86;
export const THUMB_WIDTH = 480;
export const THUMB_HEIGHT = 270;

const W = LOOK_WIDTH;
const H = LOOK_HEIGHT;

/** A generator of numbers in [0, 1) from a 32-bit seed (mulberry32). */
export function mulberry32(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The seed of a look: its length × 7919 plus the UTF-16 code of its first character; 0 for "". */
export function lookSeed(name: string): number {
  if (name === "") return 0;
  return (name.length * 7919 + name.charCodeAt(0)) >>> 0;
}

/**
 * Adds one draw of the generator seeded with `seed`, (random − 0.5) × amplitude,
 * to the red, green and blue of every pixel in memory order; alpha is left
 * alone. The clamped array rounds ties to even and clamps to 0..255.
 */
export function addGrain(pixels: Uint8ClampedArray, amplitude: number, seed: number): void {
  const random = mulberry32(seed);
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    const n = (random() - 0.5) * amplitude;
    pixels[i] = pixels[i] + n;
    pixels[i + 1] = pixels[i + 1] + n;
    pixels[i + 2] = pixels[i + 2] + n;
  }
}

/** The part of a 2D context the recipes use. */
export type LookContext = Pick<
  CanvasRenderingContext2D,
  | "createLinearGradient"
  | "createRadialGradient"
  | "fillRect"
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "closePath"
  | "fill"
  | "stroke"
  | "getImageData"
  | "putImageData"
> & {
  fillStyle: string | CanvasGradient | CanvasPattern;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  globalAlpha: number;
  lineWidth: number;
};

/** A context that can also scale what it draws (every real one; thumbnails need it). */
type ScalableContext = LookContext & { scale?: (x: number, y: number) => void };

/** A canvas as `renderLook` needs it: sized, then asked for a context and an encoding. */
export interface LookCanvas {
  width: number;
  height: number;
  getContext(kind: "2d"): ScalableContext | null;
  toDataURL(type: string, quality: number): string;
}

function glow(ctx: LookContext, x: number, y: number, radius: number, colour: string, alpha: number): void {
  const g = ctx.createRadialGradient(x, y, 0, x, y, radius);
  g.addColorStop(0, colour);
  g.addColorStop(1, "rgba(0,0,0,0)");
  ctx.globalAlpha = alpha;
  ctx.fillStyle = g;
  ctx.fillRect(x - radius, y - radius, 2 * radius, 2 * radius);
  ctx.globalAlpha = 1;
}

function vignette(ctx: LookContext, strength: number): void {
  const g = ctx.createRadialGradient(W / 2, H / 2, 0.4 * H, W / 2, H / 2, 1.05 * H);
  g.addColorStop(0, "rgba(0,0,0,0)");
  g.addColorStop(1, `rgba(0,0,0,${strength})`);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
}

function grain(ctx: LookContext, amplitude: number, seed: number): void {
  const image = ctx.getImageData(0, 0, W, H);
  addGrain(image.data, amplitude, seed);
  ctx.putImageData(image, 0, 0);
}

function diagonal(ctx: LookContext, from: string, to: string): void {
  const g = ctx.createLinearGradient(0, 0, W, H);
  g.addColorStop(0, from);
  g.addColorStop(1, to);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
}

type Glow = readonly [x: number, y: number, radius: number, colour: string, alpha: number];

function glows(ctx: LookContext, list: readonly Glow[]): void {
  for (const [x, y, radius, colour, alpha] of list) glow(ctx, x * W, y * H, radius, colour, alpha);
}

function studio(ctx: LookContext): void {
  diagonal(ctx, "#23252b", "#0d0e11");
  glows(ctx, [
    [0.18, 0.1, 900, "#ffb454", 0.28],
    [0.85, 0.95, 800, "#5a6178", 0.22],
    [0.6, 0.3, 500, "#ffffff", 0.05],
  ]);
  vignette(ctx, 0.55);
  grain(ctx, 14, 11);
}

function papier(ctx: LookContext, random: () => number): void {
  ctx.fillStyle = "#f3ede0";
  ctx.fillRect(0, 0, W, H);
  glows(ctx, [
    [0.3, 0.2, 1100, "#fffaf0", 0.9],
    [0.9, 0.9, 900, "#e4d9c3", 0.8],
  ]);
  ctx.lineWidth = 1;
  for (let i = 0; i < 2600; i++) {
    const x = random() * W;
    const y = random() * H;
    const angle = random() * Math.PI;
    const length = 6 + random() * 22;
    // The comma form: every engine takes it as a fill or stroke colour.
    ctx.strokeStyle = random() > 0.5 ? "rgba(120,100,70,0.08)" : "rgba(255,255,255,0.35)";
    ctx.beginPath();
    ctx.moveTo(x, y);
    ctx.lineTo(x + Math.cos(angle) * length, y + Math.sin(angle) * length);
    ctx.stroke();
  }
  vignette(ctx, 0.1);
  grain(ctx, 9, 23);
}

function aurore(ctx: LookContext): void {
  diagonal(ctx, "#1a1230", "#0b1530");
  glows(ctx, [
    [0.15, 0.25, 800, "#8b5cf6", 0.85],
    [0.55, 0.1, 700, "#3b82f6", 0.7],
    [0.85, 0.35, 760, "#ec4899", 0.65],
    [0.4, 0.95, 900, "#14b8a6", 0.5],
    [0.95, 0.95, 600, "#6366f1", 0.5],
  ]);
  vignette(ctx, 0.35);
  grain(ctx, 10, 37);
}

function hills(ctx: LookContext, random: () => number): void {
  const sky = ctx.createLinearGradient(0, 0, 0, H);
  sky.addColorStop(0, "#2b4a3c");
  sky.addColorStop(1, "#d3e2d0");
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, W, H);
  glows(ctx, [[0.7, 0.18, 700, "#fff3c9", 0.5]]);
  for (let i = 0; i <= 5; i++) {
    const b = H * (0.42 + i * 0.1);
    const a = 40 + i * 14;
    const f1 = 0.0016 + random() * 0.0014;
    const f2 = 0.0045 + random() * 0.002;
    const p1 = random() * 6;
    const p2 = random() * 6;
    const l = i / 5;
    ctx.fillStyle = `rgb(${Math.round(120 - l * 95)},${Math.round(160 - l * 100)},${Math.round(135 - l * 90)})`;
    ctx.beginPath();
    ctx.moveTo(0, H);
    for (let x = 0; x <= W; x += 8) {
      ctx.lineTo(x, b + Math.sin(x * f1 + p1) * a + Math.sin(x * f2 + p2) * a * 0.4);
    }
    ctx.lineTo(W, H);
    ctx.closePath();
    ctx.fill();
    const mist = ctx.createLinearGradient(0, b - 60, 0, b + 160);
    mist.addColorStop(0, "rgba(235,244,235,0)");
    mist.addColorStop(0.5, `rgba(235,244,235,${0.32 - l * 0.2})`);
    mist.addColorStop(1, "rgba(235,244,235,0)");
    ctx.fillStyle = mist;
    ctx.fillRect(0, b - 60, W, 220);
  }
  vignette(ctx, 0.3);
  grain(ctx, 10, 53);
}

/** Draws the recipe of `name` on a W × H context. */
export function drawLook(ctx: LookContext, name: string): void {
  const random = mulberry32(lookSeed(name));
  if (name === "studio") studio(ctx);
  else if (name === "papier") papier(ctx, random);
  else if (name === "aurore") aurore(ctx);
  else hills(ctx, random);
}

const JPEG_PREFIX = "data:image/jpeg";

/**
 * The recipes draw in the W × H frame; on a `width` × `height` canvas the
 * shapes go through a scale, and the grain reads and writes the canvas's own
 * pixels. None for a context that cannot scale.
 */
function scaledContext(ctx: ScalableContext, width: number, height: number): LookContext | null {
  if (typeof ctx.scale !== "function") return null;
  ctx.scale(width / W, height / H);
  return new Proxy(ctx, {
    get(target, key) {
      if (key === "getImageData") return () => target.getImageData(0, 0, width, height);
      if (key === "putImageData") return (image: ImageData) => target.putImageData(image, 0, 0);
      const value: unknown = Reflect.get(target, key, target);
      return typeof value === "function" ? (value as (...args: unknown[]) => unknown).bind(target) : value;
    },
    set(target, key, value) {
      return Reflect.set(target, key, value, target);
    },
  });
}

/**
 * A renderer with a cache of its own, drawing on the canvases `makeCanvas`
 * gives, at `width` × `height` (the full picture unless told). The empty text
 * when there is no 2D context or the canvas could not encode a JPEG; that
 * answer is not kept, so a later call draws again.
 */
export function lookRenderer(makeCanvas: () => LookCanvas | null, width = W, height = H): (name: string) => string {
  const cache = new Map<string, string>();
  return (name: string) => {
    const kept = cache.get(name);
    if (kept !== undefined) return kept;
    const canvas = makeCanvas();
    if (canvas === null) return "";
    canvas.width = width;
    canvas.height = height;
    const real = canvas.getContext("2d");
    const ctx = real === null || (width === W && height === H) ? real : scaledContext(real, width, height);
    if (ctx === null) return "";
    drawLook(ctx, name);
    let url: unknown;
    try {
      url = canvas.toDataURL("image/jpeg", LOOK_QUALITY);
    } catch {
      return "";
    }
    if (typeof url !== "string" || !url.startsWith(JPEG_PREFIX)) return "";
    cache.set(name, url);
    return url;
  };
}

function documentCanvas(): LookCanvas | null {
  if (typeof document === "undefined") return null;
  return document.createElement("canvas") as unknown as LookCanvas;
}

/** The wallpaper of a look name as a JPEG data URL ("" when the page cannot draw one). */
export const renderLook: (name: string) => string = lookRenderer(documentCanvas);

/** The same picture at thumbnail size, for the template cards. */
export const renderLookThumb: (name: string) => string = lookRenderer(documentCanvas, THUMB_WIDTH, THUMB_HEIGHT);
