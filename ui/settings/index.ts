// The settings feature: the page background, picture work, the icon tint
// filter, the title-bar colours, the theme written on the root element, and
// the about page with the program's updates.

export { backgroundCss, backgroundImage, backgroundLayers, isSafeImageAddress, ownPhotoAddresses } from "./background";
export type { BackgroundLayers } from "./background";
export { EMPTY_IMAGE, UNREADABLE_IMAGE, dominantColors, downscaleImage } from "./image";
export { ICON_TINT_FILTER_ID, IconTintFilter, iconTintColorOf } from "./iconTint";
export { sendTitlebar, titlebarColors } from "./titlebar";
export { applyTheme, themeFor } from "./theme";
export { SettingsWindow, type SettingsWindowProps } from "./SettingsWindow";
export { AboutSection } from "./AboutSection";
export type { AboutSectionProps, SwitchControl } from "./AboutSection";
export { SettingField } from "./SettingField";
export { SettingSelect } from "./controls";
export { updateErrorText, useUpdateCheck } from "./updates";
