export { DeleteLayoutsDialog } from "./DeleteLayoutsDialog";
export { LayoutMenu, layoutButtonLabel } from "./LayoutMenu";
export { LayoutOverlays } from "./LayoutOverlays";
export { layoutList, lookKeys } from "./logic";
export { useLayouts, type LayoutsApi } from "./useLayouts";
