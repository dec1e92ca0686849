// The backups the host keeps in the data folder's "sauvegardes": the newest
// one, offered when the data file is gone or emptied.

import { command } from "./commands";

export const BACKUP_FOLDER_NAME = "sauvegardes";

/** The names the host gives its backups: the start's copies and the copies before an import. */
const BACKUP_NAME = /^nusk-data-(\d+)(?:-avant-import(?:-\d+)?)?\.json$/;

export interface BackupFile {
  path: string;
  /** When it was taken, in Unix seconds (from its name). */
  seconds: number;
}

/**
 * The newest of the host's own backups (the names end in seconds, so the
 * last by name), or null when there is none or the folder cannot be listed.
 */
export async function newestBackup(): Promise<BackupFile | null> {
  try {
    const folder = await command("data_path");
    const top = await command("list_dir", { path: folder });
    const backups = top.entries.find((e) => e.name === BACKUP_FOLDER_NAME && e.is_dir);
    if (backups === undefined) return null;
    const { entries } = await command("list_dir", { path: backups.path });
    let newest: { name: string; path: string; seconds: number } | null = null;
    for (const e of entries) {
      const m = e.is_dir ? null : BACKUP_NAME.exec(e.name);
      if (m !== null && (newest === null || e.name > newest.name)) newest = { name: e.name, path: e.path, seconds: Number(m[1]) };
    }
    return newest === null ? null : { path: newest.path, seconds: newest.seconds };
  } catch {
    return null;
  }
}
