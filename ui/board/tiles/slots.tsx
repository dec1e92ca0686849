// What the tiles bring to the frame's slots.

import type { FrameSlots } from "../../core/frame/slots";
import { Routines, SimpleGrid } from "./TileGrid";
import type { TilesApi } from "./useTiles";

export function tileSlots(tiles: TilesApi): FrameSlots {
  return {
    simpleGrid: <SimpleGrid />,
    routines: <Routines />,
    dragOver: tiles.dragOver,
    newLink: tiles.promptNewLink,
    startRoutine: tiles.startRoutine,
    newGroup: tiles.promptNewGroup,
  };
}
