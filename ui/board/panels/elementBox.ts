// Boxes on the board's elements: a drag places the dragged compartment's
// element itself, and the element takes the drawn box again when it ends.

import type { CSSProperties } from "react";

/** The board's own child element of a compartment (not its mask layer). */
export function panelElement(board: HTMLElement | null, id: string): HTMLElement | null {
  if (!board) return null;
  for (const child of board.children) {
    if (child instanceof HTMLElement && child.classList.contains("panel") && child.getAttribute("data-panel") === id) return child;
  }
  return null;
}

export type Box = { left: number; top: number; width: number; height: number };

/** Writes a box on an element, changing only what differs (the style keeps six decimals). */
export function placeElement(el: HTMLElement, box: Partial<Box>): void {
  const set = (name: "left" | "top" | "width" | "height", v: number | undefined) => {
    if (v === undefined) return;
    const now = parseFloat(el.style[name]);
    if (!(Math.abs(now - v) < 1e-4)) el.style[name] = `${v}px`;
  };
  set("left", box.left);
  set("top", box.top);
  set("width", box.width);
  set("height", box.height);
}

/** A box as the inline style of an absolutely placed element. */
export function boxStyle(b: Box): CSSProperties {
  return { left: `${b.left}px`, top: `${b.top}px`, width: `${b.width}px`, height: `${b.height}px` };
}
