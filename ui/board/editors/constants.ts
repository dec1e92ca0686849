// Names the editors share with the tiles and the sidebar: the two
// pseudo-groups (never stored in `groups`) and the source that asks for a
// group of the compartment's own.

import { ALL_GROUP, FAVORITES_GROUP, NEW_GROUP_ENTRY } from "../tiles/logic";

export const PSEUDO_FAV = FAVORITES_GROUP;
export const PSEUDO_ALL = ALL_GROUP;
export const NEW_GROUP = NEW_GROUP_ENTRY;

/** True for the two pseudo-groups and the new-group marker: names no group can have. */
export function isPseudoGroup(name: unknown): boolean {
  return name === PSEUDO_FAV || name === PSEUDO_ALL || name === NEW_GROUP;
}
