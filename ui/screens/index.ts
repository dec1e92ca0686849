// Screens and desktop mode on the page: what the rest of the page uses.
export { ScreensMap, type ScreensMapProps } from "./ScreensMap";
export { useDesktop, geometryDelayMs, type DesktopOptions } from "./useDesktop";
export { useScreenList } from "../core/screenList";
export { useInputRegion } from "./useInputRegion";
export { ensureScreenLayouts, mainScreenKey, migrateScreenKeys, screenSync } from "./screens";
export { identifyView } from "./identify";
