// Writing text to the clipboard from the page, for the menus' "Copier le
// chemin": a refused or missing clipboard is ignored, the entry then simply
// does nothing.

export function writeClipboard(text: string): void {
  try {
    const clipboard = typeof navigator === "undefined" ? undefined : navigator.clipboard;
    clipboard?.writeText(text).catch(() => {});
  } catch {
    // No clipboard here.
  }
}
