// The board as the composition (ui/app/) reaches it: the tiles, the
// compartment board, the editors and dialogs, the context menus, the
// layouts and their rules, the templates, and the compartment kinds. The
// parts' own index.ts files say more of each.

export { filterTiles, TilesContext, useTiles, type TilesApi } from "./tiles";
export { tileSlots } from "./tiles/slots";
export { BoardContext, useBoard, type BoardApi } from "./panels/useBoard";
export { boardSlots, panelBodies } from "./panels/BoardView";
export { EditingContext, EditingOverlays, placeNewPanel, useEditing, type EditingApi } from "./create";
export { quickActionChoices, Switch, viewVariantChoices } from "./editors";
export { useContextMenu, type MenuActions } from "./menus";
export { LayoutMenu, LayoutOverlays, layoutList, useLayouts, type LayoutsApi } from "./layouts";
export { useLayoutRules } from "./rules";
export {
  TemplateGallery,
  templateSettingsProps,
  useTemplates,
  type GalleryControls,
  type TemplateSettingsProps,
  type TemplatesApi,
} from "./templates";
export { kindIcon, panelLabel } from "./kinds";
