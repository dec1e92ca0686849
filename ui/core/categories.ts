// The file categories: which kind of file a name is, by its extension. The
// folder view's filters and sections, the compartment editor's chips and the
// desktop zones' rules all sort files with this one table.

import type { DirEntry } from "./commands";

export type FileCategoryId =
  | "all"
  | "dir"
  | "img"
  | "raw"
  | "pdf"
  | "doc"
  | "xls"
  | "ppt"
  | "vid"
  | "aud"
  | "zip"
  | "lnk"
  | "app"
  | "other";

export interface FileCategory {
  id: FileCategoryId;
  label: string;
  /** Lower-case extensions, without the dot. */
  exts: readonly string[];
  /** The category of folders. */
  dirs?: true;
  /** The category of files whose extension belongs to no other category. */
  other?: true;
}

function category(id: FileCategoryId, label: string, exts: string, flags: Pick<FileCategory, "dirs" | "other"> = {}) {
  return Object.freeze({ id, label, exts: Object.freeze(exts === "" ? [] : exts.split(" ")), ...flags });
}

/** Every category, in table order ("all" means no type filter). */
export const fileCategories: readonly FileCategory[] = Object.freeze([
  category("all", "Tous les types", ""),
  category("dir", "Dossiers", "", { dirs: true }),
  category("img", "Images", "jpg jpeg png gif webp bmp tif tiff heic svg psd"),
  category("raw", "RAW photo", "cr2 cr3 nef arw dng raf orf rw2 raw"),
  category("pdf", "PDF", "pdf"),
  category("doc", "Documents", "doc docx odt txt rtf md"),
  category("xls", "Tableurs", "xls xlsx csv ods"),
  category("ppt", "Présentations", "ppt pptx odp key"),
  category("vid", "Vidéos", "mp4 mov avi mkv wmv webm"),
  category("aud", "Audio", "mp3 wav flac aac m4a ogg"),
  category("zip", "Archives", "zip rar 7z tar gz"),
  category("lnk", "Raccourcis", "lnk url"),
  category("app", "Programmes", "exe msi bat cmd appref-ms"),
  category("other", "Autres", "", { other: true }),
]);

/** The order of type sections, of the editor's hidden-type toggles and of the zones' chips. */
export const categoryOrder: readonly FileCategoryId[] = Object.freeze([
  "dir",
  "lnk",
  "app",
  "img",
  "raw",
  "pdf",
  "doc",
  "xls",
  "ppt",
  "vid",
  "aud",
  "zip",
  "other",
]);

// Extension → category, the first category in table order winning.
const byExtension = new Map<string, FileCategoryId>();
for (const c of fileCategories) {
  for (const ext of c.exts) if (!byExtension.has(ext)) byExtension.set(ext, c.id);
}

/** Every extension some category lists. */
export const knownExtensions: ReadonlySet<string> = new Set(byExtension.keys());

const byId = new Map<string, FileCategory>(fileCategories.map((c) => [c.id, c]));

/** The category of an id, or undefined for an id of no category. */
export function fileCategory(id: string): FileCategory | undefined {
  return byId.get(id);
}

/**
 * The extension of a name: the text after its last ".", lower-cased; the
 * empty text when the name has no dot ("archive.tar.gz" → "gz",
 * ".profile" → "profile").
 */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** The category of a folder entry: folders are "dir"; a file of no known extension is "other". */
export function categoryOf(entry: Pick<DirEntry, "name" | "is_dir">): FileCategoryId {
  if (entry.is_dir) return "dir";
  return byExtension.get(extensionOf(entry.name)) ?? "other";
}
