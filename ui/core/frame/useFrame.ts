// The frame's state in the application root: the simple page's current group
// and search text, the corner menu, the peeking bars, the two bar toggles
// with their keys (Ctrl+B, Ctrl+J) and the tray's "toggle-bar", and the
// transparent-screen toggle. None of it is saved except through the
// document (`hideSide`, `hideTop`, the `sidebar` setting, `veilScreens`).

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import type { ScreenInfo } from "../commands";
import { useEscapeCloses } from "../escape";
import { useCompositor } from "./compositor";
import { useShellEvent } from "../events";
import type { PageIdentity } from "../page";
import type { Settings } from "../settings";
import type { DataDocument, DataUpdate } from "../types";
import {
  ALL_GROUP,
  SIDEBAR_COMPACT,
  frameShortcut,
  isSidebarHidden,
  isTransparentPage,
  screenKeyOfWindow,
  withDesktopModeToggled,
  withSidebarToggled,
  withTopBarToggled,
  withVeilToggled,
} from "./logic";

export interface FrameOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  settings: Settings & Record<string, unknown>;
  /** The screens known to this window ([] until they have been listed). */
  screens?: readonly ScreenInfo[];
}

export interface FrameState {
  /** This window's screen key ("" when unknown). */
  screenKey: string;
  /** Desktop mode shows the real desktop through this page. */
  transparent: boolean;
  sidebarHidden: boolean;
  compact: boolean;

  /** The simple page's current group ("Tout" at start). */
  group: string;
  /** Makes `name` the current group and empties the search. */
  chooseGroup: (name: string) => void;
  /** The search text of the top bar. */
  search: string;
  setSearch: (text: string) => void;
  /** The top bar's search field. */
  searchField: RefObject<HTMLInputElement | null>;

  cornerOpen: boolean;
  setCornerOpen: (open: boolean) => void;
  sidePeek: boolean;
  setSidePeek: (peek: boolean) => void;
  topPeek: boolean;
  setTopPeek: (peek: boolean) => void;
  /** On a transparent page: the top bar is shown. */
  topOnDemand: boolean;

  toggleSidebar: () => void;
  toggleTopBar: () => void;
  /** "Transparent sur cet écran". */
  toggleVeil: () => void;
  toggleDesktopMode: () => void;
}

const NO_SCREENS: readonly ScreenInfo[] = [];

export function useFrame({ page, data, setData, settings, screens = NO_SCREENS }: FrameOptions): FrameState {
  // The simple page's state, declared here for the tile page and the board.
  const [group, setGroup] = useState(ALL_GROUP);
  const [search, setSearch] = useState("");
  const searchField = useRef<HTMLInputElement | null>(null);
  const chooseGroup = useCallback((name: string) => {
    setGroup(name);
    setSearch("");
  }, []);

  const [cornerOpen, setCornerOpen] = useState(false);
  useEscapeCloses(cornerOpen, () => setCornerOpen(false));
  const [sidePeek, setSidePeek] = useState(false);
  const [topPeek, setTopPeek] = useState(false);
  const [topOnDemand, setTopOnDemand] = useState(false);

  const screenKey = screenKeyOfWindow(page.screen, page.secondary, data, screens);
  // Asked for, and possible: without a compositor the page is drawn opaque.
  const composited = useCompositor(isTransparentPage(data, screenKey, page.view));
  const transparent = isTransparentPage(data, screenKey, page.view) && composited;
  const sidebarHidden = isSidebarHidden(data);
  const compact = settings.sidebar === SIDEBAR_COMPACT;

  // Key and event handlers read these, not the values of the render that
  // installed them.
  const transparentNow = useRef(transparent);
  transparentNow.current = transparent;
  const screenNow = useRef({ screenKey, screens });
  screenNow.current = { screenKey, screens };

  const toggleSidebar = useCallback(() => setData(withSidebarToggled), [setData]);
  const toggleTopBar = useCallback(() => {
    if (transparentNow.current) setTopOnDemand((on) => !on);
    else setData(withTopBarToggled);
  }, [setData]);
  const toggleVeil = useCallback(() => {
    const { screenKey: key, screens: known } = screenNow.current;
    setData((doc) => withVeilToggled(doc, key, known.map((s) => s.key)));
  }, [setData]);
  const toggleDesktopMode = useCallback(() => setData(withDesktopModeToggled), [setData]);

  // Ctrl+B and Ctrl+J in every window that runs the root.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const which = frameShortcut(event);
      if (which === null) return;
      event.preventDefault();
      if (which === "sidebar") toggleSidebar();
      else toggleTopBar();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [toggleSidebar, toggleTopBar]);

  // The tray's "toggle-bar": the board windows only, not the settings window.
  useShellEvent("toggle-bar", toggleTopBar, page.view === null);

  // The stylesheet clears every background of a transparent page.
  useEffect(() => {
    document.documentElement.setAttribute("data-veil", transparent ? "on" : "off");
  }, [transparent]);

  return useMemo(
    () => ({
      screenKey,
      transparent,
      sidebarHidden,
      compact,
      group,
      chooseGroup,
      search,
      setSearch,
      searchField,
      cornerOpen,
      setCornerOpen,
      sidePeek,
      setSidePeek,
      topPeek,
      setTopPeek,
      topOnDemand,
      toggleSidebar,
      toggleTopBar,
      toggleVeil,
      toggleDesktopMode,
    }),
    [
      screenKey,
      transparent,
      sidebarHidden,
      compact,
      group,
      chooseGroup,
      search,
      cornerOpen,
      sidePeek,
      topPeek,
      topOnDemand,
      toggleSidebar,
      toggleTopBar,
      toggleVeil,
      toggleDesktopMode,
    ],
  );
}

export const FrameContext = createContext<FrameState | null>(null);

/** The frame's state; only inside `AppRoot`. */
export function useFrameState(): FrameState {
  const frame = useContext(FrameContext);
  if (frame === null) throw new Error("useFrameState outside AppRoot");
  return frame;
}
