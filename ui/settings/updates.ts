// The program's updates as the page sees them: the host's updater asked
// through the shell, the French wording of its failures, and the automatic
// check that the main window runs once after start.

import { useEffect } from "react";
import { command } from "../core/commands";
import { shellOp } from "../core/shell";

/** An update the host's last check found above the running version. */
export interface FoundUpdate {
  version: string;
  body?: string | null;
  date?: string | null;
}

/** How long after start (or after `autoUpdate` is turned on) the automatic check runs. */
export const updateCheckDelayMs = 25000;

/** Local storage: the version the automatic check last announced. */
export const UPDATE_SEEN_KEY = "nusk-update-seen";

/**
 * The maker's download page, opened when the update server cannot be
 * reached. The build sets it beside the update feed (cmake/update_settings.cmake).
 */
export const DOWNLOAD_PAGE: string =
  (import.meta.env.VITE_OMBRELUNE_DOWNLOAD_PAGE as string | undefined) || "https://ombrelune.invalid/telecharger";

export const NO_SERVER = "Aucun serveur de mises à jour n'est encore configuré pour cette version.";
const NO_NETWORK =
  "Impossible de joindre le serveur de mises à jour. Si tu utilises un VPN (Surfshark, NordVPN…), un pare-feu ou un antivirus, désactive-le un instant ou autorise « ombrelune.exe » dans ses réglages, puis réessaie.";

// Besides the Part's words: the host's own answer for a feed it never asks,
// and the reserved domain "invalid" of the built placeholder feed, which no
// resolver answers (a check that reached the network for it fails to resolve).
const NO_SERVER_WORDS = [
  "404",
  "not found",
  "example.com",
  "example.net",
  "example.org",
  "valid release json",
  "aucun serveur de mises à jour configuré",
];
const RESERVED_HOST = /\.invalid(?![a-z0-9-])/i;
const NETWORK_WORDS = ["network", "connect", "dns", "resolve", "timed out", "error sending request", "delay", "timeout"];

function textOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

const holdsAny = (text: string, words: readonly string[]) => {
  const lower = text.toLowerCase();
  return words.some((w) => lower.includes(w));
};

/** Whether an updater failure text holds one of the network's words. */
export function isNetworkFailure(error: unknown): boolean {
  return holdsAny(textOf(error), NETWORK_WORDS);
}

const meansNoServer = (t: string) => holdsAny(t, NO_SERVER_WORDS) || RESERVED_HOST.test(t);

/**
 * Whether a check failed only because this build names no update server: the
 * host's own answer for the placeholder feed, or the placeholder's reserved
 * domain. A state of the build, not a failure of the check.
 */
export function meansNoServerConfigured(error: unknown): boolean {
  const t = textOf(error);
  return t.toLowerCase().includes("aucun serveur de mises à jour configuré") || RESERVED_HOST.test(t);
}

/**
 * Whether the download page is offered after a failed check: for a network
 * failure only, never when there is no server to download from.
 */
export function offersDownloadPage(error: unknown): boolean {
  const t = textOf(error);
  return !meansNoServer(t) && isNetworkFailure(t);
}

/** The French wording of an updater failure; the raw text when it is neither of the known kinds. */
export function updateErrorText(error: unknown): string {
  const t = textOf(error);
  if (meansNoServer(t)) return NO_SERVER;
  if (holdsAny(t, NETWORK_WORDS)) return NO_NETWORK;
  return t;
}

/** The wording followed by the first 160 characters of the raw text, after a failed check. */
export function detailedUpdateErrorText(error: unknown): string {
  const t = textOf(error);
  return `${updateErrorText(t)} (détail technique : ${Array.from(t).slice(0, 160).join("")})`;
}

/** Asks the host's updater: the update above the running version, or null. */
export async function checkForUpdate(): Promise<FoundUpdate | null> {
  const found = await shellOp<FoundUpdate | null>("updater", "check");
  return found && typeof found.version === "string" ? found : null;
}

/** Has the host install what its last check found, at that version. */
export function downloadAndInstall(version: string): Promise<unknown> {
  return shellOp("updater", "download_and_install", { version });
}

function seenVersion(): string | null {
  try {
    return localStorage.getItem(UPDATE_SEEN_KEY);
  } catch {
    return null;
  }
}

function rememberSeen(version: string): void {
  try {
    localStorage.setItem(UPDATE_SEEN_KEY, version);
  } catch {
    // Not kept: the version may be announced again at the next start.
  }
}

/** One automatic check: a version not announced before gets one alert. Every failure is silent. */
async function announceNewVersion(): Promise<void> {
  const found = await checkForUpdate();
  if (!found || found.version === seenVersion()) return;
  rememberSeen(found.version);
  await command("show_alert", {
    title: `Mise à jour disponible : ${found.version}`,
    body: "Ouvre Personnalisation, puis « À propos et mises à jour » pour l'installer.",
  }).catch(() => {});
}

/**
 * The automatic check: 25 s after `enabled` becomes true (and after start
 * when it is true), once; turning it off or leaving the page before then
 * cancels it. Nothing is retried until the next start.
 */
export function useUpdateCheck(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    const timer = setTimeout(() => {
      announceNewVersion().catch(() => {});
    }, updateCheckDelayMs);
    return () => clearTimeout(timer);
  }, [enabled]);
}
