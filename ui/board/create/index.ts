// New compartments, their deletion, and the root's editors and dialogs.
export * from "./logic";
export { useEditing, useEditingApi, EditingContext, type EditingApi, type EditingOptions } from "./useEditing";
export { AddToPanelDialog, ADD_HINT, type AddToPanelDialogProps } from "./AddToPanelDialog";
export { EditingOverlays, type EditingOverlaysProps } from "./Overlays";
