// The shell's native pop-up menu: the page describes the items, the shell
// shows them at the pointer in this window and answers once the menu has
// closed, with the id of the chosen item or null when nothing was chosen.

import { shellOp } from "./shell";

/** An image for a menu item: RGBA bytes, rows from the top, in Base64. */
export interface NativeImage {
  width: number;
  height: number;
  rgba: string;
}

export interface NativeTextItem {
  type: "text";
  id: number;
  text: string;
  enabled: boolean;
  accelerator?: string;
}

export interface NativeCheckItem {
  type: "check";
  id: number;
  text: string;
  enabled: boolean;
  checked: boolean;
  accelerator?: string;
}

export interface NativeIconItem {
  type: "icon";
  id: number;
  text: string;
  image: NativeImage;
}

export interface NativeSubmenu {
  type: "submenu";
  text: string;
  items: NativeItem[];
}

export interface NativeSeparator {
  type: "separator";
}

export type NativeItem = NativeTextItem | NativeCheckItem | NativeIconItem | NativeSubmenu | NativeSeparator;

export const BAD_MENU_ANSWER = "Réponse du menu natif invalide";

/**
 * Pops the menu up at the pointer and resolves, after it has closed, with the
 * chosen item's id, or null when it was dismissed. Rejects with a plain
 * failure text when the shell could not build or show it.
 */
export async function popupNativeMenu(items: NativeItem[]): Promise<number | null> {
  const answer = await shellOp<unknown>("menu", "popup", { items });
  if (answer === null || answer === undefined) return null;
  if (typeof answer === "number" && Number.isInteger(answer)) return answer;
  throw BAD_MENU_ANSWER;
}
