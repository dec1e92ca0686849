// What the main window tells the user about its data file: that it could
// not be read (where the unusable file was kept, and how to take a backup
// back), that it was missing or empty while backups exist (offering the
// newest), that the start took the browser copy over it, and that saves are
// failing (until one succeeds). Each is one
// message at the top of the page, never one per attempt.

import { useEffect, useState } from "react";
import type { BackupFile } from "../../core/backupFiles";
import { command } from "../../core/commands";
import "./notices.css";

export const LOAD_NOTICE_TITLE = "Ton tableau n'a pas pu être lu.";
export const KEPT_COPY_PREFIX = "nusk-data.json.illisible-";
export const BACKUP_FOLDER = "sauvegardes";
export const SAVE_NOTICE_TITLE = "Le tableau n'a pas pu être enregistré.";

/** Where the unusable data file was kept and where the backups are, as far as the host tells. */
export interface KeptFiles {
  copy: string | null;
  backups: string | null;
  folder: string | null;
}

/** The newest copy kept aside (the names end in seconds, so the last by name) and the backup folder. */
export async function findKeptFiles(): Promise<KeptFiles> {
  const found: KeptFiles = { copy: null, backups: null, folder: null };
  try {
    found.folder = await command("data_path");
    const { entries } = await command("list_dir", { path: found.folder });
    const copies = entries.filter((e) => e.name.startsWith(KEPT_COPY_PREFIX)).sort((a, b) => (a.name < b.name ? -1 : 1));
    found.copy = copies.length > 0 ? copies[copies.length - 1].path : null;
    found.backups = entries.find((e) => e.name === BACKUP_FOLDER && e.is_dir)?.path ?? null;
  } catch {
    // The notice still says what happened, without the places.
  }
  return found;
}

/** The lines of the load notice. */
export function loadNoticeLines(failure: string, kept: KeptFiles): string[] {
  const lines = [failure === "" ? LOAD_NOTICE_TITLE : `${LOAD_NOTICE_TITLE} (${failure})`];
  if (kept.copy !== null) lines.push(`Le fichier est gardé de côté tel quel : ${kept.copy}`);
  else if (kept.folder !== null) lines.push(`Le fichier de données est dans le dossier ${kept.folder}`);
  const where = kept.backups !== null ? ` (${kept.backups})` : "";
  lines.push(
    `Tu peux reprendre la dernière sauvegarde du dossier « ${BACKUP_FOLDER} »${where} avec « Importer » dans la barre latérale.`,
    "Rien n'est écrit dans le fichier avant ton premier changement.",
  );
  return lines;
}

export function saveNoticeLines(error: string): string[] {
  return [
    `${SAVE_NOTICE_TITLE} (${error})`,
    "Tes changements restent dans cette fenêtre et sont gardés dans le navigateur ; au prochain lancement, c'est cette copie qui est reprise.",
    "Ombrelune réessaie tout seul toutes les quelques secondes (dès que le disque a de la place ou que le dossier accepte l'écriture) ; ce message disparaît dès qu'un enregistrement réussit.",
  ];
}

export const RESTORED_NOTICE_TITLE = "Tes derniers changements n'avaient pas pu être enregistrés dans le fichier de données.";

export function restoredNoticeLines(): string[] {
  return [
    RESTORED_NOTICE_TITLE,
    "Ombrelune les a repris de la copie gardée dans le navigateur, plus récente que le fichier, et les enregistre maintenant dans le fichier.",
  ];
}

/** The data file was missing or empty at start, while backups exist. */
export interface MissingFile {
  file: "missing" | "empty";
  backup: BackupFile;
}

export const TAKE_BACKUP_BUTTON = "Reprendre cette sauvegarde";

export function missingNoticeLines({ file, backup }: MissingFile): string[] {
  const when = new Date(backup.seconds * 1000).toLocaleString("fr-FR", { dateStyle: "long", timeStyle: "short" });
  return [
    file === "missing"
      ? "Ton fichier de données nusk-data.json est introuvable, mais des sauvegardes existent."
      : "Ton fichier de données nusk-data.json est vide, mais des sauvegardes existent.",
    `La plus récente date du ${when} : ${backup.path}`,
    `« ${TAKE_BACKUP_BUTTON} » la charge (le tableau affiché est d'abord mis de côté dans les sauvegardes) ; rien n'est écrit dans le fichier avant ton premier changement.`,
  ];
}

export const LOAD_COPY_BUTTON = "Charger cette version";

export const APART_NOTICE_TITLE =
  "Des changements gardés dans le navigateur n'avaient pas pu être enregistrés, et un autre programme a modifié ton fichier de données depuis.";

export function apartNoticeLines(): string[] {
  return [
    APART_NOTICE_TITLE,
    `Le tableau affiché est celui du fichier ; « ${LOAD_COPY_BUTTON} » le remplace par celui du navigateur (le tableau affiché est d'abord mis de côté dans les sauvegardes).`,
  ];
}

export const OUTSIDE_NOTICE_TITLE = "Un autre programme a modifié ton fichier de données pendant qu'Ombrelune tournait.";

export function outsideNoticeLines(copy: string): string[] {
  return [
    OUTSIDE_NOTICE_TITLE,
    `Sa version est gardée à côté, telle quelle : ${copy}`,
    `Le tableau enregistré est celui que tu vois ; « ${LOAD_COPY_BUTTON} » le remplace par l'autre version (ton tableau actuel est d'abord mis de côté dans les sauvegardes).`,
  ];
}

function Notice({
  kind,
  lines,
  onClose,
  action,
}: {
  kind: string;
  lines: string[];
  onClose: () => void;
  action?: { label: string; run: () => void };
}) {
  return (
    <div className={`store-notice ${kind}`} role="alert">
      <div className="store-notice-text">
        {lines.map((line) => (
          <p key={line}>{line}</p>
        ))}
      </div>
      {action && (
        <button type="button" className="store-notice-close" onClick={action.run}>
          {action.label}
        </button>
      )}
      <button type="button" className="store-notice-close" onClick={onClose}>
        Fermer
      </button>
    </div>
  );
}

export interface StoreNoticesProps {
  /** Why the data file could not be used at start; undefined when it could. */
  loadFailure?: string;
  /** The start took the browser copy, newer than the data file. */
  restored?: boolean;
  /** The data file was missing or empty while backups exist. */
  missingFile?: MissingFile;
  /** The browser copy's text, holding changes another program's write to the data file passed over. */
  unsavedCopy?: string;
  /** Why the last save failed; null when it succeeded. */
  saveError: string | null;
  /** Where a save kept another program's version of the data file; null when none did. */
  outsideCopy?: string | null;
  /** Takes a kept file (a path, or the browser copy's text) as an import does. */
  onLoadCopy?: (source: string | Blob) => unknown;
}

export function StoreNotices({
  loadFailure,
  restored = false,
  missingFile,
  unsavedCopy,
  saveError,
  outsideCopy = null,
  onLoadCopy,
}: StoreNoticesProps) {
  const [restoredClosed, setRestoredClosed] = useState(false);
  const [apartClosed, setApartClosed] = useState(false);
  const [missingClosed, setMissingClosed] = useState(false);
  const [closedOutside, setClosedOutside] = useState<string | null>(null);
  const [kept, setKept] = useState<KeptFiles | null>(null);
  const [loadClosed, setLoadClosed] = useState(false);
  const [closedSaveError, setClosedSaveError] = useState(false);

  useEffect(() => {
    if (loadFailure === undefined) return;
    let live = true;
    void findKeptFiles().then((found) => {
      if (live) setKept(found);
    });
    return () => {
      live = false;
    };
  }, [loadFailure]);

  // A success clears the save notice; the next failure shows it again.
  useEffect(() => {
    if (saveError === null) setClosedSaveError(false);
  }, [saveError]);

  // A button that closes its notice and takes the file as an import does.
  const loadAction = (label: string, path: string | Blob, close: () => void) =>
    onLoadCopy && {
      label,
      run: () => {
        close();
        void onLoadCopy(path);
      },
    };

  return (
    <>
      {loadFailure !== undefined && kept !== null && !loadClosed && (
        <Notice kind="load" lines={loadNoticeLines(loadFailure, kept)} onClose={() => setLoadClosed(true)} />
      )}
      {restored && !restoredClosed && (
        <Notice kind="restored" lines={restoredNoticeLines()} onClose={() => setRestoredClosed(true)} />
      )}
      {missingFile !== undefined && !missingClosed && (
        <Notice
          kind="missing"
          lines={missingNoticeLines(missingFile)}
          onClose={() => setMissingClosed(true)}
          action={loadAction(TAKE_BACKUP_BUTTON, missingFile.backup.path, () => setMissingClosed(true))}
        />
      )}
      {unsavedCopy !== undefined && !apartClosed && (
        <Notice
          kind="apart"
          lines={apartNoticeLines()}
          onClose={() => setApartClosed(true)}
          action={loadAction(LOAD_COPY_BUTTON, new Blob([unsavedCopy], { type: "application/json" }), () => setApartClosed(true))}
        />
      )}
      {outsideCopy !== null && closedOutside !== outsideCopy && (
        <Notice
          kind="outside"
          lines={outsideNoticeLines(outsideCopy)}
          onClose={() => setClosedOutside(outsideCopy)}
          action={loadAction(LOAD_COPY_BUTTON, outsideCopy, () => setClosedOutside(outsideCopy))}
        />
      )}
      {saveError !== null && !closedSaveError && (
        <Notice kind="save" lines={saveNoticeLines(saveError)} onClose={() => setClosedSaveError(true)} />
      )}
    </>
  );
}
