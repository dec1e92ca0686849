// The zones that arrange the desktop icons: the arrangement, its undo, the
// hooks that measure and re-arrange, and the zone tint.
export {
  applyZoneMembers,
  arrangeZone,
  arrangeZones,
  defaultZoneRule,
  desktopFileIndex,
  gridPhase,
  hasDeskUndo,
  readDeskUndo,
  undoArrangement,
  zoneRuleMatches,
  zoneTargets,
  type ArrangeMode,
  type ArrangeResult,
  type PatchPanel,
  type ZoneRect,
  type ZoneRule,
  type ZoneTarget,
} from "./arrange";
export {
  usePendingZone,
  useZoneMeasure,
  useZoneRelayout,
  autoArrangePollMs,
  zoneMeasureDelayMs,
  zoneRelayoutDelayMs,
  type MeasureFit,
} from "./hooks";
export { patchPanelAnywhere, withPanelPatched } from "./patch";
export { useZoneTints, zoneTintList, ZoneTints } from "./tints";
export {
  maskSignature,
  transcodedChangeDelayMs,
  useWallpaperMask,
  wallpaperChangeDelayMs,
  wallpaperReloadMs,
  wallpaperStampPollMs,
  type WallpaperMask,
  type WallpaperMaskState,
} from "./wallpaperMask";
export { WallpaperReshotButton } from "./WallpaperReshotButton";
