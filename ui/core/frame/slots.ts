// Where the features drawn inside the frame plug in. The frame itself owns
// the bars, the corner, the toggles and the sidebar entries; the board, the
// tile page, the editors, the layout menu and the context menus come from the
// features that own them, through these slots. A control whose operation is
// not supplied is drawn disabled (or left out, for whole menus), so the frame
// never offers something that does nothing.

import { createContext, useContext, type MouseEvent, type ReactNode } from "react";
import type { MenuEntry } from "../menu";
import type { Panel } from "../types";

/** A point of the window, in CSS pixels from its top-left corner. */
export interface MenuPoint {
  x: number;
  y: number;
}

export interface FrameSlots {
  /** The compartments board of the layout shown here. */
  board?: ReactNode;
  /** The simple page's tile grid (the search results too). */
  simpleGrid?: ReactNode;
  /** The simple page's column of widgets. */
  widgets?: ReactNode;
  /** The routine editor bar and the routine chips, above the board or the grid. */
  routines?: ReactNode;
  /** The layout menu of the top bar (board mode). */
  layoutMenu?: ReactNode;
  /** The board's editing switch (board mode). */
  editing?: { on: boolean; toggle: () => void; reset: () => void };
  /** Files are dragged over the window. */
  dragOver?: boolean;
  /** Switches between the simple page and the board. */
  toggleBoard?: () => void;
  /** The web-link prompt. */
  newLink?: () => void;
  /** Starts choosing the tiles of a new routine. */
  startRoutine?: () => void;
  /** The new-group prompt. */
  newGroup?: () => void;
  /** Opens the group editor. */
  editGroup?: (name: string) => void;
  /** Opens the compartment editor for a new compartment. */
  newPanel?: () => void;
  /** Brings a compartment into sight. */
  revealPanel?: (panel: Panel) => void;
  /** The context menu of what was right-clicked. */
  contextMenu?: (event: MouseEvent<HTMLElement>) => void;
  /**
   * Shows a menu of a feature's own: the shell's native pop-up menu, or the
   * page's built-in menu at `at` when the native one is unavailable. One menu
   * per window: a new one replaces the open one.
   */
  openMenu?: (entries: readonly MenuEntry[], at: MenuPoint) => void;
  /** The open built-in context menu, drawn under the settings overlay and the dialogs. */
  menu?: ReactNode;
  /** The dialogs, drawn last. */
  overlays?: ReactNode;
}

export const FrameSlotsContext = createContext<FrameSlots>({});

export function useFrameSlots(): FrameSlots {
  return useContext(FrameSlotsContext);
}
