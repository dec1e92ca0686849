// The slideshow's pictures: which entries of the folder are shown, in which
// order, and how long each stays.

import type { DirEntry } from "../core/commands";

export interface SlideshowConfig {
  path?: string;
  every?: number;
  fit?: "cover" | "contain";
  random?: boolean;
  caption?: boolean;
  [key: string]: unknown;
}

export const slideImagePattern = /\.(jpe?g|png|gif|webp|bmp|avif)$/i;

/** Seconds between pictures: the setting (15 when absent), never below 3. */
export function slideSeconds(every: unknown): number {
  return Math.max(3, typeof every === "number" && Number.isFinite(every) ? every : 15);
}

const collator = new Intl.Collator("fr", { numeric: true });

/** The folder's pictures (not its subfolders'), shuffled or in French order with numbers compared as numbers. */
export function slidePictures(entries: readonly DirEntry[], random: boolean, rand: () => number = Math.random): string[] {
  const pictures = entries.filter((e) => !e.is_dir && slideImagePattern.test(e.name));
  if (!random) return pictures.sort((a, b) => collator.compare(a.name, b.name)).map((e) => e.path);
  const paths = pictures.map((e) => e.path);
  for (let i = paths.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [paths[i], paths[j]] = [paths[j], paths[i]];
  }
  return paths;
}

/** The file name of a path, with either separator. */
export function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

/** The pixel size a picture is drawn at, rounded up to steps of 64 so that small changes of the frame reuse it. */
export function drawnSize(cssWidth: number, cssHeight: number, ratio: number): { w: number; h: number } {
  const step = (v: number) => Math.max(64, Math.ceil((v * ratio) / 64) * 64);
  return { w: step(cssWidth), h: step(cssHeight) };
}

/**
 * The part of a picture of `iw` x `ih` drawn into a frame of `w` x `h` and
 * the canvas it goes on: with "cover", the centre of the picture cut to the
 * frame's shape on a canvas of the frame's size; with "contain", the whole
 * picture on a canvas of its shape inside the frame (the stylesheet's
 * object-fit then adds the bands). Never larger than the picture itself.
 */
export function drawnPart(iw: number, ih: number, w: number, h: number, fit: "cover" | "contain") {
  if (fit === "cover") {
    const scale = Math.max(w / iw, h / ih);
    const sw = Math.min(iw, w / scale);
    const sh = Math.min(ih, h / scale);
    const shrink = Math.min(1, scale);
    return { sx: (iw - sw) / 2, sy: (ih - sh) / 2, sw, sh, cw: Math.max(1, Math.round(sw * shrink)), ch: Math.max(1, Math.round(sh * shrink)) };
  }
  const scale = Math.min(1, w / iw, h / ih);
  return { sx: 0, sy: 0, sw: iw, sh: ih, cw: Math.max(1, Math.round(iw * scale)), ch: Math.max(1, Math.round(ih * scale)) };
}

/**
 * The picture at `url` drawn once at the size of its frame, as an object URL
 * of a JPEG: the cross-fade then blends two pictures of the frame's size
 * instead of shrinking two photographs at every one of its frames, and the
 * full decoded photographs are not kept. Rejects when the picture does not
 * load or the engine cannot draw it (the caller shows the file itself).
 */
export async function scaledPicture(url: string, w: number, h: number, fit: "cover" | "contain"): Promise<string> {
  const img = new Image();
  img.crossOrigin = "anonymous";
  img.decoding = "async";
  img.src = url;
  await img.decode();
  if (!(img.naturalWidth > 0 && img.naturalHeight > 0)) throw new Error("image vide");
  const part = drawnPart(img.naturalWidth, img.naturalHeight, w, h, fit);
  const canvas = document.createElement("canvas");
  canvas.width = part.cw;
  canvas.height = part.ch;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("pas de dessin");
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(img, part.sx, part.sy, part.sw, part.sh, 0, 0, part.cw, part.ch);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/jpeg", 0.9));
  if (blob === null || blob.size === 0) throw new Error("pas d'encodage");
  return URL.createObjectURL(blob);
}
