// The appearance engine's tables and helpers, for the components that draw
// with them (the frame's background layers, the tint filter, the settings pages).

export { accentSwatches, fontChoices, fontOf, paletteIdOf, paletteOf, paletteTable, swatchFor } from "./palettes";
export type { FontChoice, PaletteColors, Scheme } from "./palettes";
export { contrastRatio, contrastText, hexToRgb, relativeLuminance } from "./color";
export { backgroundCss, backgroundImage, backgroundLayers, isSafeImageAddress, ownPhotoAddresses } from "./background";
export type { BackgroundLayers } from "./background";
export { EMPTY_IMAGE, UNREADABLE_IMAGE, dominantColors, downscaleImage } from "./image";
export { IconTintFilter, TINT_FILTER_ID, tintColor } from "./tint";
export { sendTitlebar, titlebarColors } from "./titlebar";
export { applyTheme, themeFor } from "../core/theme";
