// The keyboard of a modal dialog stays in it: the dialog takes the focus when
// it opens (its autofocus field, else its first control, else itself), Tab and
// Shift+Tab go round its controls and wrap at both ends, a focus that left it
// is brought back, and on close the focus returns to where it was before.
// Of dialogs open one over another, the last opened holds the keyboard.

import { useEffect, useRef, type RefObject } from "react";

const FOCUSABLE = 'a[href], button, input, select, textarea, iframe, [tabindex], [contenteditable="true"]';

/** The controls Tab reaches inside `box`, in document order. */
export function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => {
    if (el.tabIndex < 0 || (el as HTMLButtonElement).disabled) return false;
    if (el instanceof HTMLInputElement && el.type === "hidden") return false;
    return el.closest("[hidden], [inert]") === null && getComputedStyle(el).visibility !== "hidden";
  });
}

const holders: HTMLElement[] = [];

function onKey(event: KeyboardEvent): void {
  const box = holders.at(-1);
  if (box === undefined || event.key !== "Tab" || event.defaultPrevented) return;
  const stops = tabStops(box);
  const active = document.activeElement;
  if (stops.length === 0) {
    event.preventDefault();
    box.focus();
    return;
  }
  const at = active instanceof HTMLElement ? stops.indexOf(active) : -1;
  const inside = active instanceof Node && box.contains(active);
  let next: HTMLElement | null = null;
  if (!inside) next = event.shiftKey ? stops[stops.length - 1] : stops[0];
  else if (event.shiftKey && (at === 0 || at === -1)) next = stops[stops.length - 1];
  else if (!event.shiftKey && (at === stops.length - 1 || at === -1)) next = stops[0];
  if (next !== null) {
    event.preventDefault();
    next.focus();
  }
}

function onFocusIn(event: FocusEvent): void {
  const box = holders.at(-1);
  if (box === undefined || !(event.target instanceof Node) || box.contains(event.target)) return;
  // A click or a script moved the focus behind the dialog: back into it,
  // without scrolling the dialog back to its first control (the menu that
  // opened it gives its focus back a moment after the user may have scrolled).
  (tabStops(box)[0] ?? box).focus({ preventScroll: true });
}

/** While mounted (and `active`), the element of `ref` holds the keyboard as a modal dialog. */
export function useModalFocus(ref: RefObject<HTMLElement | null>, active = true): void {
  const before = useRef<Element | null>(null);
  useEffect(() => {
    const box = ref.current;
    if (!active || box === null) return;
    before.current = document.activeElement;
    if (holders.length === 0) {
      window.addEventListener("keydown", onKey, true);
      document.addEventListener("focusin", onFocusIn);
    }
    holders.push(box);
    if (!box.hasAttribute("tabindex")) box.tabIndex = -1;
    if (!box.contains(document.activeElement)) {
      const first = box.querySelector<HTMLElement>("[autofocus], [data-autofocus]") ?? tabStops(box).find((el) => !el.classList.contains("s-close")) ?? box;
      first.focus();
    }
    return () => {
      const at = holders.lastIndexOf(box);
      if (at >= 0) holders.splice(at, 1);
      if (holders.length === 0) {
        window.removeEventListener("keydown", onKey, true);
        document.removeEventListener("focusin", onFocusIn);
      }
      // Only a focus the dialog took with it is given back: one already
      // moved on (into the dialog that replaced this one) stays.
      const now = document.activeElement;
      if (now !== null && now !== document.body && now.isConnected && !box.contains(now)) return;
      const back = before.current;
      const holder = holders.at(-1);
      if (back instanceof HTMLElement && back.isConnected && (holder === undefined || holder.contains(back))) back.focus();
      else if (holder !== undefined) (tabStops(holder)[0] ?? holder).focus();
    };
  }, [active]);
}
