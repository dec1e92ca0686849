// What the tiles bring to the frame's slots.

import type { FrameSlots } from "../../core/frame/slots";
import { Routines, SimpleGrid } from "./TileGrid";
import type { TilesApi } from "./useTiles";

/** `editGroup` opens the group editor from the sidebar; absent until there is one. */
export function tileSlots(tiles: TilesApi, editGroup?: (name: string) => void): FrameSlots {
  return {
    editGroup,
    simpleGrid: <SimpleGrid />,
    routines: <Routines />,
    dragOver: tiles.dragOver,
    newLink: tiles.promptNewLink,
    startRoutine: tiles.startRoutine,
    newGroup: tiles.promptNewGroup,
  };
}
