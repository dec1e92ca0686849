// The context menus of a board window, for the application root: the
// handler it gives the frame, and the page's own menu while one is open (at
// most one per window; a new right click, or a feature's own menu, replaces it).

import { useCallback, useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import type { MenuPoint } from "../../core/frame/slots";
import type { FrameState } from "../../core/frame/useFrame";
import type { MenuEntry } from "../../core/menu";
import type { RootApi } from "../../core/root";
import type { BoardApi } from "../panels/useBoard";
import type { TilesApi } from "../tiles/useTiles";
import { ContextMenu } from "./ContextMenu";
import type { MenuActions } from "./items";
import { openContextMenu, showMenu, type BuiltInMenu } from "./openContextMenu";

export interface ContextMenuDeps {
  root: RootApi;
  frame: FrameState;
  tiles: TilesApi;
  board: BoardApi;
  actions: MenuActions;
}

export interface ContextMenuHandle {
  contextMenu: (event: MouseEvent<HTMLElement>) => void;
  /** Shows a feature's own entries the same way: natively, else the page's menu at `at`. */
  openMenu: (entries: readonly MenuEntry[], at: MenuPoint) => void;
  overlay: ReactNode;
}

interface OpenMenu extends BuiltInMenu {
  /** One per opening, so that each opening starts afresh. */
  key: number;
}

export function useContextMenu(deps: ContextMenuDeps): ContextMenuHandle {
  // The menus are built from the state at the moment of the click.
  const depsNow = useRef(deps);
  depsNow.current = deps;
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const openings = useRef(0);

  const showBuiltIn = useCallback((built: BuiltInMenu) => {
    openings.current += 1;
    setMenu({ ...built, key: openings.current });
  }, []);
  const contextMenu = useCallback(
    (event: MouseEvent<HTMLElement>) => void openContextMenu(event, depsNow.current, showBuiltIn),
    [showBuiltIn],
  );
  const openMenu = useCallback(
    (entries: readonly MenuEntry[], at: MenuPoint) => void showMenu(entries, at, showBuiltIn),
    [showBuiltIn],
  );
  const close = useCallback(() => setMenu(null), []);

  const overlay = useMemo(
    () => (menu === null ? null : <ContextMenu key={menu.key} x={menu.x} y={menu.y} items={menu.items} onClose={close} />),
    [menu, close],
  );
  return useMemo(() => ({ contextMenu, openMenu, overlay }), [contextMenu, openMenu, overlay]);
}
