// The tiles, groups and routines: what the rest of the page uses.
export { TileGrid, TileView, renderTile, SimpleGrid, Routines, type TileGridProps } from "./TileGrid";
export { TileIcon } from "./TileIcon";
export { useTiles, useTilesApi, TilesContext, type TilesApi } from "./useTiles";
export * from "./logic";
