// The editors and pickers of the board, for the application root and the
// settings pages.

export { CityField, CITY_NOT_FOUND, GEOCODE_UNAVAILABLE, geocodeUnavailable } from "./CityField";
export type { CityFieldProps, Geocode, WeatherPlace } from "./CityField";
export { ColorPicker } from "./ColorPicker";
export type { ColorPickerProps } from "./ColorPicker";
export { NEW_GROUP, PSEUDO_ALL, PSEUDO_FAV, isPseudoGroup } from "./constants";
export { contentChoice, desktopFolderPresets } from "./choices";
export type { ContentChoiceId, DesktopFolderPreset } from "./choices";
export { DialogFrame } from "./DialogFrame";
export type { DialogFrameProps } from "./DialogFrame";
export { GroupEditor } from "./GroupEditor";
export type { GroupEditorInitial, GroupEditorProps, GroupEditResult } from "./GroupEditor";
export { iconPalette } from "./iconPalette";
export { IconPicker } from "./IconPicker";
export type { IconPickerProps } from "./IconPicker";
export { PanelEditor } from "./PanelEditor";
export type { PanelEditorProps } from "./PanelEditor";
export type { PanelEditorValues } from "./values";
export { quickActionChoices, resolveVariant, viewVariantChoices } from "./rowSources";
export type { QuickActionChoice, ViewVariant, ZoneRuleEditorProps, ZoneRules, ZoneRuleValue } from "./rowSources";
export { Switch } from "./Switch";
export type { SwitchProps } from "./Switch";
export { TileEditor } from "./TileEditor";
export type { TileEditorInitial, TileEditorProps, TileEditResult } from "./TileEditor";
