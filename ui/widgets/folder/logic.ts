// The folder view's rules as plain functions: which entries a listing
// shows, in which order and sections, how many are drawn, what the search
// asks the host, and the texts of sizes, dates and paths.

import { categoryOf, categoryOrder, extensionOf, fileCategory, knownExtensions, type FileCategoryId } from "../../core/categories";
import type { DirEntry } from "../../core/commands";
import { isPlainObject } from "../../core/json";
import type { Panel } from "../../core/types";

/** Entries drawn at first, and added by each "Afficher la suite". */
export const folderPageSize = 120;
/** Polling of a plain listing, and of a search. */
export const folderPollMs = 4000;
export const folderSearchPollMs = 15000;
/** The typed search text reaches the listing this long after the last keystroke. */
export const folderSearchDebounceMs = 300;
/** The host's search answers at most this many entries. */
export const searchResultLimit = 500;

/** Files shown as a picture of themselves. */
export const previewExtensions: ReadonlySet<string> = new Set(["jpg", "jpeg", "png", "gif", "webp", "bmp", "svg", "avif", "ico"]);
/** Files whose icon differs from file to file. */
export const ownIconExtensions: ReadonlySet<string> = new Set(["exe", "lnk", "url", "ico", "scr", "msi", "appref-ms"]);

export type FolderSort = "name" | "date" | "size" | "type";
export type FolderGroup = "none" | "type" | "date" | "alpha";

/** A folder compartment's fields, each read with its default. */
export interface FolderFields {
  path: string;
  fType: string;
  fExclude: boolean;
  sort: FolderSort;
  sortDir?: "asc" | "desc";
  view: "grid" | "list";
  fGroup: FolderGroup;
  fHide: string[];
  fPins: string[];
  fText: string;
  fRecent: number;
  fDeep: boolean;
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
}

export function folderFieldsOf(panel: Panel | Record<string, unknown>): FolderFields {
  const p = isPlainObject(panel) ? panel : {};
  const sortDir = p.sortDir === "asc" || p.sortDir === "desc" ? p.sortDir : undefined;
  return {
    path: typeof p.path === "string" ? p.path : "",
    fType: typeof p.fType === "string" && p.fType !== "" ? p.fType : "all",
    fExclude: p.fExclude === true,
    sort: oneOf(p.sort, ["name", "date", "size", "type"] as const, "name"),
    ...(sortDir !== undefined ? { sortDir } : {}),
    view: oneOf(p.view, ["grid", "list"] as const, "grid"),
    fGroup: oneOf(p.fGroup, ["none", "type", "date", "alpha"] as const, "none"),
    fHide: strings(p.fHide),
    fPins: strings(p.fPins),
    fText: typeof p.fText === "string" ? p.fText : "",
    fRecent: typeof p.fRecent === "number" && Number.isFinite(p.fRecent) && p.fRecent > 0 ? p.fRecent : 0,
    fDeep: p.fDeep === true,
  };
}

const trimSeparators = (path: string) => path.replace(/[\\/]+$/, "");

/** The compartment's own folder is shown: its own filters apply. Case is ignored, as on Windows. */
export function isAtRoot(path: string, current: string): boolean {
  return path !== "" && trimSeparators(current).toLowerCase() === trimSeparators(path).toLowerCase();
}

/** What a listing run asks for and filters by, from the fields and the search bar. */
export interface ListingFilter {
  query: string;
  types: string;
  exclude: boolean;
  recentDays: number;
  deep: boolean;
  /** The compartment's own filter is active. */
  panelFilter: boolean;
  /** The search bar's filter is active. */
  userFilter: boolean;
}

export function listingFilter(fields: FolderFields, atRoot: boolean, search: string, searchType: string): ListingFilter {
  const searching = search.trim() !== "" || searchType !== "all";
  return {
    query: `${atRoot ? fields.fText : ""} ${search}`.trim(),
    types: searchType !== "all" ? searchType : atRoot ? fields.fType : "all",
    exclude: searchType === "all" && atRoot && fields.fExclude && fields.fType !== "all",
    recentDays: atRoot ? fields.fRecent : 0,
    deep: searching || (atRoot && fields.fDeep),
    panelFilter: atRoot && (fields.fText.trim() !== "" || fields.fType !== "all" || fields.fRecent !== 0),
    userFilter: searching,
  };
}

/** The category ids a type list names: "all" and ids of no category left out. */
export function typeIdsOf(types: string): FileCategoryId[] {
  return types
    .split(",")
    .filter((id) => id !== "all" && fileCategory(id) !== undefined) as FileCategoryId[];
}

/**
 * The arguments of a search: one chosen category narrows the host's walk
 * (its extensions, or folders only); several, "other" or the exclude mode
 * ask for every entry and the page filters.
 */
export function searchDirArgs(path: string, query: string, types: string, exclude: boolean) {
  const ids = typeIdsOf(types);
  const category = fileCategory(ids.length === 1 ? ids[0] : "all");
  return {
    path,
    query,
    exts: exclude || category === undefined ? [] : [...category.exts],
    dirsOnly: !exclude && category?.dirs === true,
  };
}

/**
 * The test of the listing filter: the entry passes the words, the date
 * limit and the types (inverted in exclude mode). Built once per listing.
 */
export function entryFilter(
  filter: Pick<ListingFilter, "query" | "types" | "exclude" | "recentDays">,
  nowSeconds: number,
): (entry: DirEntry) => boolean {
  const words = filter.query.toLowerCase().split(/\s+/).filter((w) => w !== "");
  const since = filter.recentDays !== 0 ? nowSeconds - filter.recentDays * 86400 : null;
  const ids = typeIdsOf(filter.types);
  const exts = ids.map((id) => fileCategory(id)?.exts ?? []);
  return (entry) => {
    if (words.length > 0) {
      const name = entry.name.toLowerCase();
      for (const word of words) if (!name.includes(word)) return false;
    }
    if (since !== null && entry.modified < since) return false;
    if (ids.length === 0) return true;
    const ext = extensionOf(entry.name);
    const matches = ids.some((id, i) => {
      if (id === "dir") return entry.is_dir;
      if (entry.is_dir) return false;
      if (id === "other") return !knownExtensions.has(ext);
      return exts[i].includes(ext);
    });
    return filter.exclude ? !matches : matches;
  };
}

/** One entry against the listing filter (see `entryFilter`). */
export function folderEntryMatches(
  entry: DirEntry,
  filter: Pick<ListingFilter, "query" | "types" | "exclude" | "recentDays">,
  nowSeconds: number,
): boolean {
  return entryFilter(filter, nowSeconds)(entry);
}

/** Tells pinned entries by their names, ignoring case. */
export function pinTest(pins: readonly string[]): (entry: DirEntry) => boolean {
  const set = new Set(pins.map((p) => p.toLowerCase()));
  return (entry) => set.has(entry.name.toLowerCase());
}

const nameCollator = new Intl.Collator("fr", { numeric: true, sensitivity: "base" });
const textCollator = new Intl.Collator("fr");

/**
 * The order of entries: pinned first, then folders, then the sort key in its
 * direction, then the names (numeric, ignoring case and accents), which run
 * backwards only for a name sort in descending order.
 */
export function entryComparator(
  sort: FolderSort,
  sortDir: "asc" | "desc" | undefined,
  pinned: (entry: DirEntry) => boolean,
): (a: DirEntry, b: DirEntry) => number {
  const usual = sort === "name" || sort === "type" ? "asc" : "desc";
  const flip = sortDir !== undefined && sortDir !== usual ? -1 : 1;
  const nameSign = sort === "name" && sortDir === "desc" ? -1 : 1;
  return (a, b) => {
    const pa = pinned(a);
    if (pa !== pinned(b)) return pa ? -1 : 1;
    if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    let key = 0;
    if (sort === "date") key = b.modified - a.modified;
    else if (sort === "size") key = b.size - a.size;
    else if (sort === "type") key = textCollator.compare(extensionOf(a.name), extensionOf(b.name));
    if (key !== 0) return Math.sign(key) * flip;
    return nameCollator.compare(a.name, b.name) * nameSign;
  };
}

export type DateBucket = "today" | "week" | "month" | "year" | "older";

/** The date sections in order, with their titles. */
export const dateBuckets: readonly { id: DateBucket; title: string }[] = Object.freeze([
  { id: "today", title: "Aujourd'hui" },
  { id: "week", title: "Cette semaine" },
  { id: "month", title: "Ce mois-ci" },
  { id: "year", title: "Cette année" },
  { id: "older", title: "Plus ancien" },
]);

export function dateBucketOf(modified: number, nowSeconds: number): DateBucket {
  if (modified <= 0) return "older";
  const midnight = new Date(nowSeconds * 1000);
  midnight.setHours(0, 0, 0, 0);
  if (modified >= midnight.getTime() / 1000) return "today";
  const age = nowSeconds - modified;
  if (age <= 604800) return "week";
  if (age <= 2592000) return "month";
  if (age <= 31536000) return "year";
  return "older";
}

export interface FolderSection {
  key: string;
  title: string;
  entries: DirEntry[];
}

export const PINS_SECTION = "__pins";
const FOLDERS_KEY = "#dossiers";

function alphaKey(entry: DirEntry): string {
  if (entry.is_dir) return FOLDERS_KEY;
  // The first code point, so that a letter outside the basic plane (an emoji) stays whole.
  const first = entry.name.codePointAt(0);
  return first === undefined ? "#" : String.fromCodePoint(first).toUpperCase();
}

/**
 * Sections of sorted entries; pinned entries, when any are shown, form the
 * first one. Entries keep their order inside a section.
 */
export function sectionsOf(
  sorted: readonly DirEntry[],
  group: Exclude<FolderGroup, "none">,
  pinned: (entry: DirEntry) => boolean,
  nowSeconds: number,
): FolderSection[] {
  const pins = sorted.filter(pinned);
  const rest = pins.length === 0 ? sorted : sorted.filter((e) => !pinned(e));
  const byKey = new Map<string, DirEntry[]>();
  const keyOf =
    group === "type" ? (e: DirEntry) => categoryOf(e) : group === "date" ? (e: DirEntry) => dateBucketOf(e.modified, nowSeconds) : alphaKey;
  for (const entry of rest) {
    const key = keyOf(entry);
    const list = byKey.get(key);
    if (list === undefined) byKey.set(key, [entry]);
    else list.push(entry);
  }
  let keys = [...byKey.keys()];
  if (group === "type") keys = categoryOrder.filter((id) => byKey.has(id));
  else if (group === "date") keys = dateBuckets.map((b) => b.id).filter((id) => byKey.has(id));
  else keys.sort(textCollator.compare);
  const title = (key: string) => {
    if (group === "type") return fileCategory(key)?.label ?? key;
    if (group === "date") return dateBuckets.find((b) => b.id === key)?.title ?? key;
    return key === FOLDERS_KEY ? "Dossiers" : key;
  };
  const sections = keys.map((key) => ({ key, title: title(key), entries: byKey.get(key) ?? [] }));
  return pins.length === 0 ? sections : [{ key: PINS_SECTION, title: "Épinglés", entries: pins }, ...sections];
}

export interface DrawnSection extends FolderSection {
  /** The section's entries that are drawn (none while it is collapsed). */
  drawn: DirEntry[];
  collapsed: boolean;
}

/**
 * Spends the page count section by section. `more` counts the entries of
 * open sections left undrawn: a collapsed section's entries are not waiting
 * for the next page, so they never keep the "more" element on offer.
 */
export function pageSections(sections: readonly FolderSection[], collapsed: ReadonlySet<string>, count: number): { sections: DrawnSection[]; more: number } {
  let left = count;
  let more = 0;
  const drawn = sections.map((s) => {
    const isCollapsed = collapsed.has(s.key);
    if (isCollapsed) return { ...s, drawn: [], collapsed: true };
    const part = s.entries.slice(0, Math.max(0, left));
    left -= part.length;
    more += s.entries.length - part.length;
    return { ...s, drawn: part, collapsed: false };
  });
  return { sections: drawn, more };
}

/** "Afficher la suite (N de plus)". */
export function moreText(more: number): string {
  return `Afficher la suite (${more} de plus)`;
}

/** The tool bar's count of shown files and folders. */
export function countText(files: number, folders: number): string {
  const text = ` · ${files} ${files > 1 ? "fichiers" : "fichier"}`;
  return folders > 0 ? `${text}, ${folders} ${folders > 1 ? "dossiers" : "dossier"}` : text;
}

const figure = (n: number) => n.toLocaleString("fr-FR");

/** The line over a folder the host listed only in part (more entries than it answers); null when it listed them all. */
export function cutListingText(listed: number, total: { folders: number; files: number; countedAll: boolean }): string | null {
  const all = total.folders + total.files;
  if (listed >= all && total.countedAll) return null;
  const of = total.countedAll ? figure(all) : `plus de ${figure(all)}`;
  return `Seuls les ${figure(listed)} premiers éléments sur ${of} sont affichés (dossiers d'abord) ; la recherche trouve les autres.`;
}

/** The hint above the entries, or null when no filter is active. */
export function hintText(filter: ListingFilter, answered: number): string | null {
  if (!filter.panelFilter && !filter.userFilter) return null;
  let text = filter.userFilter ? "Résultats" : "Filtre du compartiment";
  if (filter.deep) text += " · sous-dossiers inclus";
  if (filter.deep && answered >= searchResultLimit) text += ` · limité à ${searchResultLimit}`;
  return text;
}

function decimal(value: number): string {
  return value.toFixed(1).replace(".", ",");
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} o`;
  if (bytes < 1024 ** 2) return `${Math.round(bytes / 1024)} Ko`;
  if (bytes < 1024 ** 3) return `${decimal(bytes / 1024 ** 2)} Mo`;
  return `${decimal(bytes / 1024 ** 3)} Go`;
}

const shortDate = new Intl.DateTimeFormat("fr-FR", { day: "2-digit", month: "short", year: "numeric" });

/** The French short date of a modification time in Unix seconds; nothing for 0. */
export function formatFileDate(modified: number): string {
  return modified > 0 ? shortDate.format(new Date(modified * 1000)) : "";
}

/**
 * The folder above a path: the path without its last segment, keeping the
 * root's separator ("C:\Users" → "C:\", "/home" → "/"); a root stays itself.
 */
export function parentFolder(path: string): string {
  const trimmed = trimSeparators(path);
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  if (cut < 0) return path;
  const head = trimmed.slice(0, cut);
  // "/home" → "" and "C:\Users" → "C:": a root keeps its separator.
  if (head === "" || /^[A-Za-z]:$/.test(head)) return trimmed.slice(0, cut + 1);
  return head;
}

/** The last segment of a path, for the tool bar; the whole path when it has none. */
export function folderName(path: string): string {
  const trimmed = trimSeparators(path);
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  const last = trimmed.slice(cut + 1);
  return last === "" ? path : last;
}

/** A search result's folder below the current one; nothing for an entry directly inside. */
export function relativeFolder(entryPath: string, current: string): string {
  if (!entryPath.startsWith(current)) return "";
  const rest = entryPath.slice(current.length).replace(/^[\\/]+/, "");
  const cut = Math.max(rest.lastIndexOf("/"), rest.lastIndexOf("\\"));
  return cut < 0 ? "" : rest.slice(0, cut);
}

/** The key an entry's icon is cached under, or null for a folder (the folder glyph). */
export function iconKeyOf(entry: DirEntry): string | null {
  if (entry.is_dir) return null;
  const ext = extensionOf(entry.name);
  return ext === "" || ownIconExtensions.has(ext) ? entry.path : `.${ext}`;
}
