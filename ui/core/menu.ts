// A menu is described once, as a list of entries, and shown either by the
// shell as a native pop-up menu or by the page's own menu. Entries are told
// apart by their keys: `onClick` makes an action, `swatches` a colour row,
// `sep` a separator and `submenu` a submenu. Every feature that offers a menu
// builds these entries; the board shows them.

import type { LucideIcon } from "lucide-react";

export interface MenuAction {
  label: string;
  icon?: LucideIcon;
  onClick: () => void;
  disabled?: boolean;
  /** Destructive: drawn in red in the page's menu. */
  danger?: boolean;
  /** Shown as a key cap in the page's menu. */
  hint?: string;
  /** Present makes a check item. */
  checked?: boolean;
  /** The native menu's accelerator, such as "CmdOrCtrl+Z". */
  accel?: string;
}

export interface MenuSeparator {
  sep: true;
}

export interface MenuSwatchRow {
  label: string;
  /** Colours, each "#" and six hexadecimal digits. */
  swatches: readonly string[];
  current?: string;
  /** Called with the colour picked, or with nothing for no colour. */
  onPick: (color?: string) => void;
}

export interface MenuSubmenu {
  label: string;
  icon?: LucideIcon;
  submenu: MenuEntry[];
}

export type MenuEntry = MenuAction | MenuSeparator | MenuSwatchRow | MenuSubmenu;

export function isAction(entry: MenuEntry): entry is MenuAction {
  return typeof (entry as MenuAction).onClick === "function";
}

export function isSwatchRow(entry: MenuEntry): entry is MenuSwatchRow {
  return !isAction(entry) && Array.isArray((entry as MenuSwatchRow).swatches);
}

export function isSeparator(entry: MenuEntry): entry is MenuSeparator {
  return !isAction(entry) && !isSwatchRow(entry) && (entry as MenuSeparator).sep === true;
}

export function isSubmenu(entry: MenuEntry): entry is MenuSubmenu {
  return !isAction(entry) && !isSwatchRow(entry) && !isSeparator(entry) && Array.isArray((entry as MenuSubmenu).submenu);
}

export const SEPARATOR: MenuSeparator = Object.freeze({ sep: true as const });
