// A canvas for the tests of generated wallpapers that paints for real.

/**
 * A small software canvas that really paints what the recipes ask: solid
 * colours and gradients (linear, concentric radial; colour and alpha
 * interpolated apart, as the web engine does), closed paths filled at pixel
 * centres, one-pixel strokes, `globalAlpha`, a scale, and image reads and
 * writes. It knows only what the recipes use and throws on anything else.
 */
class PaintedGradient {
  readonly stops: { at: number; rgba: number[] }[] = [];
  constructor(
    readonly kind: "linear" | "radial",
    readonly args: readonly number[],
  ) {
    if (kind === "radial" && (args[0] !== args[3] || args[1] !== args[4])) throw new Error("only concentric radial gradients");
  }
  addColorStop(at: number, colour: string) {
    this.stops.push({ at, rgba: parseColour(colour) });
    this.stops.sort((a, b) => a.at - b.at);
  }
  at(x: number, y: number): number[] {
    const a = this.args;
    let t: number;
    if (this.kind === "linear") {
      const dx = a[2] - a[0];
      const dy = a[3] - a[1];
      t = ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy);
    } else {
      t = (Math.hypot(x - a[0], y - a[1]) - a[2]) / (a[5] - a[2]);
    }
    const s = this.stops;
    if (t <= s[0].at) return s[0].rgba;
    for (let i = 1; i < s.length; i++) {
      if (t <= s[i].at) {
        const k = (t - s[i - 1].at) / (s[i].at - s[i - 1].at);
        return s[i - 1].rgba.map((v, j) => v + (s[i].rgba[j] - v) * k);
      }
    }
    return s[s.length - 1].rgba;
  }
}

/** "#rrggbb", "rgb(r,g,b)" or "rgba(r,g,b,a)" as [r, g, b, a] with a in 0..1. */
function parseColour(text: string): number[] {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex) return [...hex.slice(1).map((h) => parseInt(h, 16)), 1];
  const fn = /^rgba?\(([\d.]+),([\d.]+),([\d.]+)(?:,([\d.]+))?\)$/.exec(text.replace(/\s+/g, ""));
  if (fn) return [Number(fn[1]), Number(fn[2]), Number(fn[3]), fn[4] === undefined ? 1 : Number(fn[4])];
  throw new Error("unknown colour " + text);
}

export interface Picture {
  width: number;
  height: number;
  /** RGBA bytes, as getImageData gives them. */
  data: Uint8ClampedArray;
}

export class PixelContext {
  fillStyle: unknown = "#000000";
  strokeStyle: unknown = "#000000";
  globalAlpha = 1;
  lineWidth = 1;
  /** What each image read gave and what each write was handed. */
  readonly reads: Picture[] = [];
  readonly writes: { image: Picture; sameAsRead: boolean }[] = [];
  private readonly px: Float64Array;
  private lastRead: Picture | null = null;
  private sx = 1;
  private sy = 1;
  private path: [number, number][] = [];

  constructor(
    readonly width: number,
    readonly height: number,
  ) {
    this.px = new Float64Array(width * height * 4);
  }

  createLinearGradient(...a: number[]) {
    return new PaintedGradient("linear", a);
  }
  createRadialGradient(...a: number[]) {
    return new PaintedGradient("radial", a);
  }
  scale(x: number, y: number) {
    this.sx *= x;
    this.sy *= y;
  }

  /** Lays `rgba` (0..255, alpha 0..1) at pixel (x, y), source over, with `cover` of the pixel. */
  private blend(x: number, y: number, rgba: number[], cover = 1) {
    const a = rgba[3] * this.globalAlpha * cover;
    if (a <= 0) return;
    const i = (y * this.width + x) * 4;
    const p = this.px;
    for (let c = 0; c < 3; c++) p[i + c] = p[i + c] * (1 - a) + rgba[c] * a;
    p[i + 3] = p[i + 3] * (1 - a) + a;
  }
  private paint(style: unknown): (ux: number, uy: number) => number[] {
    if (typeof style === "string") {
      const rgba = parseColour(style);
      return () => rgba;
    }
    if (style instanceof PaintedGradient) return (ux, uy) => style.at(ux, uy);
    throw new Error("unknown style");
  }
  /** The pixels whose centres are in [from, to) along one axis of `size`. */
  private span(from: number, to: number, size: number): [number, number] {
    return [Math.max(0, Math.ceil(from - 0.5)), Math.min(size, Math.ceil(to - 0.5))];
  }

  fillRect(x: number, y: number, w: number, h: number) {
    const style = this.paint(this.fillStyle);
    const [x0, x1] = this.span(x * this.sx, (x + w) * this.sx, this.width);
    const [y0, y1] = this.span(y * this.sy, (y + h) * this.sy, this.height);
    for (let py = y0; py < y1; py++)
      for (let px = x0; px < x1; px++) this.blend(px, py, style((px + 0.5) / this.sx, (py + 0.5) / this.sy));
  }
  beginPath() {
    this.path = [];
  }
  moveTo(x: number, y: number) {
    this.path.push([x * this.sx, y * this.sy]);
  }
  lineTo(x: number, y: number) {
    this.path.push([x * this.sx, y * this.sy]);
  }
  closePath() {}
  /** Fills the path, closed, at the pixel centres inside it (even-odd). */
  fill() {
    const style = this.paint(this.fillStyle);
    const pts = this.path;
    for (let py = 0; py < this.height; py++) {
      const cy = py + 0.5;
      const xs: number[] = [];
      for (let i = 0; i < pts.length; i++) {
        const [ax, ay] = pts[i];
        const [bx, by] = pts[(i + 1) % pts.length];
        if (ay <= cy === by <= cy) continue;
        xs.push(ax + ((cy - ay) / (by - ay)) * (bx - ax));
      }
      xs.sort((a, b) => a - b);
      for (let k = 0; k + 1 < xs.length; k += 2) {
        const [x0, x1] = this.span(xs[k], xs[k + 1], this.width);
        for (let px = x0; px < x1; px++) this.blend(px, py, style((px + 0.5) / this.sx, cy / this.sy));
      }
    }
  }
  /** Strokes each segment one pixel wide, the pixel covered by the line's width at this scale. */
  stroke() {
    const style = this.paint(this.strokeStyle);
    const cover = Math.min(1, this.lineWidth * Math.min(this.sx, this.sy));
    for (let i = 0; i + 1 < this.path.length; i++) {
      const [ax, ay] = this.path[i];
      const [bx, by] = this.path[i + 1];
      const steps = Math.max(1, Math.ceil(Math.max(Math.abs(bx - ax), Math.abs(by - ay))));
      for (let s = 0; s <= steps; s++) {
        const x = Math.floor(ax + ((bx - ax) * s) / steps);
        const y = Math.floor(ay + ((by - ay) * s) / steps);
        if (x >= 0 && y >= 0 && x < this.width && y < this.height) this.blend(x, y, style(x / this.sx, y / this.sy), cover);
      }
    }
  }
  getImageData(x: number, y: number, w: number, h: number): Picture {
    if (x !== 0 || y !== 0 || w !== this.width || h !== this.height) throw new Error("only the whole canvas is read");
    const image = this.picture();
    const data = image.data;
    this.reads.push({ width: w, height: h, data: data.slice() });
    this.lastRead = image;
    return image;
  }
  putImageData(image: Picture, x: number, y: number) {
    if (x !== 0 || y !== 0) throw new Error("only written back whole");
    this.writes.push({ image: { ...image, data: image.data.slice() }, sameAsRead: image === this.lastRead });
    for (let i = 0; i < image.data.length; i += 4) {
      const a = image.data[i + 3] / 255;
      for (let c = 0; c < 3; c++) this.px[i + c] = image.data[i + c] * a;
      this.px[i + 3] = a;
    }
  }
  /** The canvas's pixels as getImageData would give them, without counting as a read. */
  picture(): Picture {
    const data = new Uint8ClampedArray(this.width * this.height * 4);
    for (let i = 0; i < data.length; i += 4) {
      const a = this.px[i + 3];
      for (let c = 0; c < 3; c++) data[i + c] = a > 0 ? this.px[i + c] / a : 0;
      data[i + 3] = a * 255;
    }
    return { width: this.width, height: this.height, data };
  }
}
