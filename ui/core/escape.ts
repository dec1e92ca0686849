// What Escape closes before it reaches the window. Menus, dialogs and lists
// register their closing while they are open; the window's key handler closes
// the one opened last and goes no further. A text field keeps Escape for
// itself: the window never hides or goes back while the user types.

import { useEffect, useRef } from "react";

const openClosers: Array<() => void> = [];

/** Closes what was opened last; false when nothing is open. */
export function closeLastOpen(): boolean {
  const close = openClosers.at(-1);
  if (close === undefined) return false;
  close();
  return true;
}

/** Whether something the user should see closed first is open (a modal dialog counts even unregistered). */
export function somethingOpen(doc: Document = document): boolean {
  return openClosers.length > 0 || doc.querySelector('[role="dialog"][aria-modal="true"]') !== null;
}

/** While `active`, Escape runs `close` before the window's own handling. */
export function useEscapeCloses(active: boolean, close: () => void): void {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!active) return;
    const entry = () => latest.current();
    openClosers.push(entry);
    return () => {
      const at = openClosers.lastIndexOf(entry);
      if (at >= 0) openClosers.splice(at, 1);
    };
  }, [active]);
}

const notTyped = new Set(["button", "checkbox", "radio", "range", "color", "submit", "reset", "file", "image", "hidden"]);

/** Whether keys typed now go into a text field (an input that takes text, a text area, a list box, editable content). */
export function isTextField(el: Element | null): boolean {
  if (el === null) return false;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) return !notTyped.has(el.type);
  return el instanceof HTMLElement && el.isContentEditable;
}
