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
