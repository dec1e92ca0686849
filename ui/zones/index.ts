// The zones that arrange the desktop icons: the arrangement, its undo, the
// hooks that measure and re-arrange, the zone tint, the settings section and
// the rule editor, and `useZones`, which wires them all for the root.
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
export { useZones, type ZonesApi, type ZonesOptions } from "./useZones";
export { ZoneSettingsSection, type ZoneSectionControls, type ZoneSettingsProps } from "./ZoneSettingsSection";
export { ZoneRuleEditor, zoneRules } from "./ZoneRuleEditor";
export { zoneTintView } from "./zoneTint";
