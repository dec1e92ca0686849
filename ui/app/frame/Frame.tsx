// The application frame of the main window and of the screen windows: the
// background layers, the edge hot zones, the sidebar, the main area with the
// top bar, the corner, then whatever the features draw over everything.

import type { MouseEvent } from "react";
import { command, quietly } from "../../core/commands";
import { useFrameSlots } from "../../core/frame/slots";
import { useFrameState } from "../../core/frame/useFrame";
import { useRoot } from "../../core/root";
import { backgroundLayers, IconTintFilter } from "../../settings";
import { RootSettings } from "../lazySettings";
import { Corner } from "./Corner";
import { BoardPlaceholder, TilePagePlaceholder } from "./placeholders";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import "./frame.css";

/**
 * What a double click on the main area must not reach through: the
 * compartments, the tiles, the top bar, buttons, fields, links and the
 * empty-page text.
 */
const KEEPS_DOUBLE_CLICK = ".panel, .tile, .bar, button, [role='button'], input, textarea, select, a, .empty";

/** A double click on the empty main area, which sends the board behind the other windows. */
export function isEmptyAreaTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(KEEPS_DOUBLE_CLICK) === null;
}

export function Frame() {
  const root = useRoot();
  const frame = useFrameState();
  const slots = useFrameSlots();
  const { data, settings } = root;

  const layers = backgroundLayers(settings);
  const searching = frame.search !== "";
  const boardShown = data.boardOn === true && !searching;
  const widgetsShown =
    !boardShown &&
    !searching &&
    (settings.widgetClock === true || settings.widgetNotes === true || settings.widgetTodo === true || settings.widgetAgenda === true);

  const onMainDoubleClick = (event: MouseEvent<HTMLElement>) => {
    if (data.desktopMode !== true || !isEmptyAreaTarget(event.target)) return;
    quietly(command("desktop_front", { front: false }));
  };

  return (
    <div
      className={`app sb-${String(settings.sidebar)}` + (slots.dragOver === true ? " dragover" : "")}
      onContextMenu={slots.contextMenu}
    >
      <div className="bglayer" style={{ background: layers.background, filter: layers.filter ?? undefined }} />
      {layers.dim && <div className="bgdim" />}
      {frame.sidebarHidden && !frame.sidePeek && (
        <div className="hotzone left" aria-hidden="true" onMouseEnter={() => frame.setSidePeek(true)} />
      )}
      {data.hideTop === true && !frame.topPeek && (
        <div className="hotzone top" aria-hidden="true" onMouseEnter={() => frame.setTopPeek(true)} />
      )}
      {(!frame.sidebarHidden || frame.sidePeek) && <Sidebar peek={frame.sidebarHidden} />}
      <main className="main" onDoubleClick={onMainDoubleClick}>
        <TopBar />
        {widgetsShown && slots.widgets}
        {slots.routines}
        {boardShown ? (slots.board ?? <BoardPlaceholder />) : (slots.simpleGrid ?? <TilePagePlaceholder />)}
      </main>
      <Corner />
      <IconTintFilter s={settings} />
      {slots.menu}
      {root.settingsOverlay && <RootSettings standalone={false} />}
      {slots.overlays}
    </div>
  );
}
