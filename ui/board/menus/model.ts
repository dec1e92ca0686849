// The board's side of the menu entries (their model is core's, shared with
// every feature that offers a menu): the colour names of the native colour
// menu and the flattening the page's own menu needs.

import { isSubmenu, SEPARATOR, type MenuEntry } from "../../core/menu";

export {
  isAction,
  isSeparator,
  isSubmenu,
  isSwatchRow,
  SEPARATOR,
  type MenuAction,
  type MenuEntry,
  type MenuSeparator,
  type MenuSubmenu,
  type MenuSwatchRow,
} from "../../core/menu";

/** The French names of the accent colours in the native colour menu, by lower-case colour. */
export const accentNames: Readonly<Record<string, string>> = Object.freeze({
  "#3b5bdb": "Indigo",
  "#7048e8": "Violet",
  "#d6336c": "Rose",
  "#f03e3e": "Rouge",
  "#f76707": "Orange",
  "#f59f00": "Jaune",
  "#37b24d": "Vert",
  "#0ca678": "Turquoise",
  "#1971c2": "Bleu",
  "#868e96": "Gris",
});

/** A colour's name in the native menu: its accent name, else the colour text itself. */
export function colorName(color: string): string {
  const key = color.toLowerCase();
  return Object.hasOwn(accentNames, key) ? accentNames[key] : color;
}

function nothing(): void {}

/**
 * The page's menu has no submenus: each becomes, in its place, a separator,
 * its label as a disabled title, its own entries (flattened the same way)
 * and a separator. Other entries stay as they are.
 */
export function flattenMenu(entries: readonly MenuEntry[]): MenuEntry[] {
  const flat: MenuEntry[] = [];
  for (const entry of entries) {
    if (isSubmenu(entry)) {
      flat.push(SEPARATOR);
      flat.push({ label: entry.label, icon: entry.icon, onClick: nothing, disabled: true });
      flat.push(...flattenMenu(entry.submenu));
      flat.push(SEPARATOR);
    } else {
      flat.push(entry);
    }
  }
  return flat;
}
