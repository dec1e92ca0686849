// Shows a menu as the shell's native pop-up menu. The items are numbered in
// order; the shell answers the number of the chosen one, and the entry behind
// it runs here. Icons, hints and the danger mark exist only in the page's own
// menu; the current colour of a colour row is not marked.

import { popupNativeMenu, type NativeItem } from "../../core/nativeMenu";
import { colorDiscIcon } from "./colorDisc";
import { colorName, isAction, isSeparator, isSubmenu, isSwatchRow, type MenuEntry } from "./model";

export const NATIVE_MENU_FAILED = "Menu natif indisponible, menu intégré utilisé";
export const NO_COLOR = "Aucune couleur";

export interface NativeMenu {
  items: NativeItem[];
  /** What each item id runs. */
  actions: Map<number, () => void>;
}

/** The native items of `entries`, with what each chosen id runs. */
export function buildNativeMenu(entries: readonly MenuEntry[]): NativeMenu {
  const actions = new Map<number, () => void>();
  let next = 1;
  const idFor = (run: () => void) => {
    const id = next++;
    actions.set(id, run);
    return id;
  };

  const build = (list: readonly MenuEntry[]): NativeItem[] => {
    const items: NativeItem[] = [];
    for (const entry of list) {
      if (isAction(entry)) {
        const common = {
          id: idFor(entry.onClick),
          text: entry.label,
          enabled: entry.disabled !== true,
          ...(typeof entry.accel === "string" && entry.accel !== "" ? { accelerator: entry.accel } : {}),
        };
        items.push(entry.checked === undefined ? { type: "text", ...common } : { type: "check", ...common, checked: entry.checked === true });
      } else if (isSwatchRow(entry)) {
        const pick = entry.onPick;
        const row: NativeItem[] = [{ type: "text", id: idFor(() => pick()), text: NO_COLOR, enabled: true }];
        for (const color of entry.swatches) {
          const text = colorName(color);
          const id = idFor(() => pick(color));
          try {
            row.push({ type: "icon", id, text, image: colorDiscIcon(color) });
          } catch {
            row.push({ type: "text", id, text, enabled: true });
          }
        }
        items.push({ type: "submenu", text: entry.label, items: row });
      } else if (isSeparator(entry)) {
        items.push({ type: "separator" });
      } else if (isSubmenu(entry)) {
        items.push({ type: "submenu", text: entry.label, items: build(entry.submenu) });
      }
    }
    return items;
  };

  return { items: build(entries), actions };
}

/**
 * Shows `entries` natively. Resolves true once the native menu has closed
 * (the chosen entry has then run), false when it could not be built or shown
 * (a warning says so and the caller draws its own menu).
 */
export async function NativeMenuBridge(entries: readonly MenuEntry[]): Promise<boolean> {
  let chosen: (() => void) | undefined;
  try {
    const menu = buildNativeMenu(entries);
    const id = await popupNativeMenu(menu.items);
    chosen = id === null ? undefined : menu.actions.get(id);
  } catch (error) {
    console.warn(NATIVE_MENU_FAILED, error);
    return false;
  }
  // The menu was shown: a failure of the chosen operation is that
  // operation's own and must not bring the page's menu up as well.
  try {
    chosen?.();
  } catch (error) {
    console.error(error);
  }
  return true;
}
