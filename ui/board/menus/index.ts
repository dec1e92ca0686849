// The context menus: the entry model, the native bridge, the page's own
// menu, the board's three menus and the hook the application root uses.
export {
  accentNames,
  colorName,
  flattenMenu,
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
} from "./model";
export { colorDiscIcon, colorDiscPixels } from "./colorDisc";
export { buildNativeMenu, NativeMenuBridge, NATIVE_MENU_FAILED } from "./nativeBridge";
export { ContextMenu, type ContextMenuProps } from "./ContextMenu";
export { backgroundMenu, containingFolder, panelMenu, tileMenu, type MenuActions, type MenuDeps } from "./items";
export { entriesFor, menuTargetOf, openContextMenu, type MenuTarget } from "./openContextMenu";
export { useContextMenu, type ContextMenuDeps, type ContextMenuHandle } from "./useContextMenu";
