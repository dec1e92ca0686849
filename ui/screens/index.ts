// Screens and desktop mode on the page: what the rest of the page uses.
export { ScreensMap, type ScreensMapProps } from "./ScreensMap";
export { useDesktop, useScreenList, geometryDelayMs, type DesktopOptions } from "./useDesktop";
export { useInputRegion } from "./useInputRegion";
export { ensureScreenLayouts, mainScreenKey, migrateScreenKeys, screenSync } from "./screens";
