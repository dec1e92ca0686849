// The shell's native boxes and file dialogs, as the pages use them.

import { shellOp } from "./shell";

/**
 * Shows a native notice. The host's page script turns the page's alert into a
 * native box the page does not wait for.
 */
export function notice(text: string): void {
  try {
    window.alert(text);
  } catch {
    // No way to show it: nothing else to do.
  }
}

/** Asks OK / Cancel; resolves true only for OK. */
export async function confirmBox(text: string): Promise<boolean> {
  try {
    return (await Promise.resolve(window.confirm(text) as boolean | Promise<boolean>)) === true;
  } catch {
    return false;
  }
}

/**
 * Asks a free text with the web view's prompt, which the shell draws as its
 * own box: trimmed; null when cancelled or blank. An answer that arrives as a
 * promise is awaited too.
 */
export async function askText(question: string, initial = ""): Promise<string | null> {
  let answer: string | null;
  try {
    answer = await Promise.resolve(window.prompt(question, initial) as string | null | Promise<string | null>);
  } catch {
    return null;
  }
  const trimmed = typeof answer === "string" ? answer.trim() : "";
  return trimmed === "" ? null : trimmed;
}

export interface FileFilter {
  name: string;
  /** Without the dot. */
  extensions: string[];
}

export interface SaveDialogOptions {
  title: string;
  /** A bare file name or a full path. */
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface OpenDialogOptions {
  title: string;
  directory?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

/** The native save dialog; resolves to the chosen path, or null when cancelled. */
export async function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  const answer = await shellOp<unknown>("dialog", "save", {
    title: options.title,
    defaultPath: options.defaultPath ?? "",
    filters: options.filters ?? [],
  });
  return typeof answer === "string" && answer !== "" ? answer : null;
}

/** The native open dialog for one file or folder; resolves to its path, or null when cancelled. */
export async function openDialog(options: OpenDialogOptions): Promise<string | null> {
  const answer = await shellOp<unknown>("dialog", "open", {
    title: options.title,
    directory: options.directory ?? false,
    multiple: false,
    defaultPath: options.defaultPath ?? "",
    filters: options.filters ?? [],
  });
  const path = Array.isArray(answer) ? answer[0] : answer;
  return typeof path === "string" && path !== "" ? path : null;
}

/**
 * The native open dialog for several files or folders; resolves to the
 * chosen paths in the dialog's order, or [] when cancelled. A failing dialog
 * counts as a cancellation.
 */
export async function openDialogMany(options: OpenDialogOptions): Promise<string[]> {
  let answer: unknown;
  try {
    answer = await shellOp<unknown>("dialog", "open", {
      title: options.title,
      directory: options.directory ?? false,
      multiple: true,
      defaultPath: options.defaultPath ?? "",
      filters: options.filters ?? [],
    });
  } catch {
    return [];
  }
  const list = Array.isArray(answer) ? answer : [answer];
  return list.filter((p): p is string => typeof p === "string" && p !== "");
}
