// The settings feature: the page background, picture work, the icon tint
// filter, the title-bar colours and the theme written on the root element.

export { backgroundCss, backgroundImage, backgroundLayers, isSafeImageAddress, ownPhotoAddresses } from "./background";
export type { BackgroundLayers } from "./background";
export { EMPTY_IMAGE, UNREADABLE_IMAGE, dominantColors, downscaleImage } from "./image";
export { ICON_TINT_FILTER_ID, IconTintFilter, iconTintColorOf } from "./iconTint";
export { sendTitlebar, titlebarColors } from "./titlebar";
export { applyTheme, themeFor } from "./theme";
export { SettingsOverlayPlaceholder, SettingsPagePlaceholder } from "./placeholders";
