// Export and import of the whole document as one JSON file.

import { command, errorText } from "./commands";
import { normalizeData } from "./data";
import { documentBoundsReason } from "./documentBounds";
import { jsonNestingDepth, MAX_JSON_DEPTH } from "./json";
import { notice, openDialog, saveDialog, type FileFilter } from "./dialogs";
import type { DataDocument } from "./types";

export const EXPORT_FILE_NAME = "nusk-sauvegarde.json";
export const INVALID_FILE = "Fichier invalide";
export const EXPORT_FAILURE = "Export impossible : ";
/** The host's answer to a file over its text limit, and what the import then says. */
export const HOST_TOO_LARGE = "fichier trop volumineux";
export const IMPORT_LIMIT_BYTES = 64 * 1024 * 1024;
export const TOO_LARGE_FILE = "Fichier trop volumineux : une sauvegarde fait au plus 64 Mo.";
export const IMPORT_KEEP_FAILURE = "Import annulé : ton tableau actuel n'a pas pu être mis de côté avant d'être remplacé. Détail : ";

/** What the import says once the board is replaced: where the previous one is, and how to get it back. */
export function importedNotice(kept: string): string {
  return `Tableau importé. Ton tableau d'avant est gardé dans ${kept} : pour le retrouver, choisis « Importer » et ce fichier.`;
}

/**
 * Keeps the board as it is now as a backup of its own, just before an import
 * replaces it; resolves to the backup's path, or null (after saying why) when
 * it could not be kept, and the import then does not happen.
 */
export async function keepBeforeImport(doc: DataDocument): Promise<string | null> {
  try {
    return await command("backup_data", { json: JSON.stringify(doc) });
  } catch (error) {
    notice(IMPORT_KEEP_FAILURE + errorText(error));
    return null;
  }
}

const backupFilter: FileFilter = { name: "Sauvegarde Ombrelune", extensions: ["json"] };

/**
 * Asks where to write, then writes the document there as JSON indented by
 * two spaces. A cancelled or failed dialog stops silently; a failed write
 * says why. The document itself is not touched.
 */
export async function exportDocument(doc: DataDocument): Promise<void> {
  const text = JSON.stringify(doc, null, 2);
  let path: string | null;
  try {
    path = await saveDialog({
      title: "Exporter une sauvegarde",
      defaultPath: EXPORT_FILE_NAME,
      filters: [backupFilter],
    });
  } catch {
    return;
  }
  if (path === null) return;
  try {
    await command("write_text_file", { path, content: text });
  } catch (error) {
    notice(EXPORT_FAILURE + errorText(error));
  }
}

/**
 * The document an export text holds, normalised; null when the text is not
 * JSON, is nested deeper than `MAX_JSON_DEPTH` (such a document could never
 * be saved again), does not look like a document (a truthy `tiles` and
 * `groups`), or cannot be normalised.
 */
export function documentFromExport(text: string): DataDocument | null {
  const read = readExport(text);
  return typeof read === "string" ? null : read;
}

/**
 * The same, or the French reason of a refusal: "Fichier invalide", or the
 * bound of `DOCUMENT_BOUNDS` the document breaks (judged before it is
 * normalised, so a hostile file costs no more than its parse).
 */
export function readExport(text: string): DataDocument | string {
  if (jsonNestingDepth(text) > MAX_JSON_DEPTH) return INVALID_FILE;
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== "object") return INVALID_FILE;
    const candidate = parsed as Record<string, unknown>;
    if (!candidate.tiles || !candidate.groups) return INVALID_FILE;
    const beyond = documentBoundsReason(parsed);
    if (beyond !== null) return beyond;
    return normalizeData(parsed);
  } catch {
    return INVALID_FILE;
  }
}

/** A file to import: a path chosen in the native dialog, or a picked file. */
export type ImportSource = string | Blob | null | undefined;

async function readSource(source: string | Blob): Promise<string> {
  if (typeof source === "string") return command("read_text_file", { path: source });
  return source.text();
}

/**
 * Reads and checks an export file. Resolves to the document to take, or null
 * when nothing was chosen or the file is refused (its reason is then shown:
 * "Fichier invalide", too large, or a bound of `DOCUMENT_BOUNDS` broken).
 */
export async function importDocument(source: ImportSource): Promise<DataDocument | null> {
  if (source === null || source === undefined || source === "") return null;
  if (typeof source !== "string" && source.size > IMPORT_LIMIT_BYTES) {
    notice(TOO_LARGE_FILE);
    return null;
  }
  let text: string;
  try {
    text = await readSource(source);
  } catch (error) {
    notice(errorText(error) === HOST_TOO_LARGE ? TOO_LARGE_FILE : INVALID_FILE);
    return null;
  }
  const doc = readExport(text);
  if (typeof doc !== "string") return doc;
  notice(doc);
  return null;
}

/** The native open dialog for an export file; null when cancelled or failed. */
export async function chooseImportFile(): Promise<string | null> {
  try {
    return await openDialog({ title: "Importer une sauvegarde", filters: [backupFilter] });
  } catch {
    return null;
  }
}
