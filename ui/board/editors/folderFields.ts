// The folder compartment's type filter and title, as plain functions of its
// fields, and the notice of a desktop folder not found.

/** Heads the notice when the desktop folder cannot be found; the reason follows. */
export const DESKTOP_NOT_FOUND = "Bureau introuvable : ";

/** The category ids a folder compartment's `fType` lists; "all" (or nothing) lists none. */
export function fTypeIds(fType: unknown): string[] {
  if (typeof fType !== "string" || fType === "all") return [];
  return fType.split(",").filter((id) => id !== "" && id !== "all");
}

/** `fType` after a click on one category: the id added or removed; "all" once none is left. */
export function withFTypeToggled(fType: unknown, id: string): string {
  const ids = toggled(fTypeIds(fType), id);
  return ids.length === 0 ? "all" : ids.join(",");
}

/** The list with `id` removed when present, else appended. */
export function toggled(list: readonly string[], id: string): string[] {
  return list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
}

/** The strings of a stored list; anything that is not a list reads as empty. */
export function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string") : [];
}

/**
 * The title a chosen folder gives: its last name without trailing separators
 * (either separator), or the whole path when that leaves nothing.
 */
export function folderTitle(path: string): string {
  const trimmed = path.replace(/[/\\]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  const last = trimmed.slice(cut + 1);
  return last === "" ? path : last;
}

/** A title the user has not filled in. */
export function isBlankTitle(title: unknown): boolean {
  return typeof title !== "string" || title.trim() === "";
}
