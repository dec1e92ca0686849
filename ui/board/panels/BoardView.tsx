// The board in the main area: the shown layout's compartments wired to the
// root's operations, and each kind's body.

import { useCallback, useMemo, useRef, type ReactNode } from "react";
import type { FrameSlots } from "../../core/frame/slots";
import { useFrameState } from "../../core/frame/useFrame";
import { useRoot } from "../../core/root";
import type { DataDocument, Panel, PanelKind, Tile } from "../../core/types";
import { TileGrid } from "../tiles/TileGrid";
import { panelSource, tilesBySource, tilesOf } from "../tiles/logic";
import { canAddToPanel } from "../create/logic";
import { kindFacts } from "../kinds";
import { badgeFor, moveTargetsFor } from "../model/document";
import { PanelBoard } from "./PanelBoard";
import { PanelErrorBoundary } from "./PanelErrorBoundary";
import type { ZoneMask } from "./PanelItem";
import { useBoardApi, type BoardApi } from "./useBoard";

export const EMPTY_PAGE = "Cette page est vide — clique sur « Nouveau » puis « Compartiment… », ou";
/** The same on a transparent page, which shows no top bar (and so no « Nouveau ») until Ctrl+J. */
export const EMPTY_TRANSPARENT_PAGE =
  "Cette page transparente est vide — Ctrl+J affiche le bandeau du haut et son bouton « Nouveau » (le menu de l'icône de Ombrelune offre aussi « + Nouveau compartiment ou zone… »), ou";

/** What a compartment body is drawn with: the document, the board's operations, organising mode. */
export interface BodyContext {
  data: DataDocument;
  board: BoardApi;
  /** The tiles a source shows (see `tilesBySource`). */
  tilesFor: (source: string) => readonly Tile[];
  /** Opens the add dialog of a tiles compartment; absent until there is one. */
  addToPanel?: (panel: Panel) => void;
}

/**
 * The bodies of the widget kinds, filled in by the widgets as they arrive.
 * A kind with no entry shows a short notice instead.
 */
export const panelBodies: Partial<Record<PanelKind, (panel: Panel, ctx: BodyContext) => ReactNode>> = {};

export function renderPanelBody(panel: Panel, ctx: BodyContext): ReactNode {
  // An unknown kind is drawn as tiles.
  const drawn = kindFacts(panel.kind)?.body ?? "tiles";
  if (drawn === "none") return null;
  const body = Object.hasOwn(panelBodies, String(panel.kind)) ? panelBodies[panel.kind as PanelKind] : undefined;
  if (body) return body(panel, ctx);
  if (drawn === "tiles") {
    const source = panelSource(panel);
    const add = ctx.addToPanel;
    // While organising, a compartment that owns its group or shows a real one ends with an "Ajouter" tile.
    const onAdd = add !== undefined && ctx.board.editing && canAddToPanel(panel) ? () => add(panel) : undefined;
    return <TileGrid tiles={ctx.tilesFor(source)} group={source} onAdd={onAdd} />;
  }
  return <p className="empty placeholder">Ce compartiment n'est pas encore disponible dans cette version.</p>;
}

/** What the root's editors bring to the board; each control is disabled while its operation is absent. */
export interface BoardEditing {
  /** The template picker, from the empty board's link. */
  openTemplates?: () => void;
  /** The compartment editor on a compartment. */
  onEdit?: (panel: Panel) => void;
  /** The deletion of a compartment. */
  onRemove?: (id: string) => void;
  /** The add dialog of a tiles compartment. */
  addToPanel?: (panel: Panel) => void;
  /** The compartment editor for a new compartment. */
  newPanel?: () => void;
  /** The wallpaper's photograph laid over rolled zones. */
  zoneMask?: ZoneMask | null;
}

export function BoardView({ openTemplates, onEdit, onRemove, addToPanel, zoneMask }: BoardEditing) {
  const { data } = useRoot();
  const frame = useFrameState();
  const board = useBoardApi();
  const shown = frame.transparent ? board.panels : board.panels.filter((p) => p.kind !== "zone");
  // The bodies read the panel and these document fields only: a move of one
  // compartment then draws no body again.
  const dataNow = useRef(data);
  dataNow.current = data;
  const boardNow = useRef(board);
  boardNow.current = board;
  const tilesFor = useMemo(() => tilesBySource(tilesOf(data)), [data.tiles]);
  const renderBody = useCallback(
    (p: Panel) => (
      <PanelErrorBoundary>
        {renderPanelBody(p, { data: dataNow.current, board: boardNow.current, tilesFor, addToPanel })}
      </PanelErrorBoundary>
    ),
    [tilesFor, data.calendars, data.notes, data.todos, board.editing, addToPanel],
  );
  const badge = useCallback(
    (p: Panel) => badgeFor(p.kind === "tiles" ? { ...p, source: panelSource(p) } : p, tilesFor),
    [tilesFor],
  );
  const screenRects = board.screens.map((s) => ({ key: s.key, x: s.x, y: s.y, w: s.width, h: s.height, scale: s.scale }));
  return (
    <>
      {board.panels.length === 0 && (
        <p className="empty">
          {frame.transparent ? EMPTY_TRANSPARENT_PAGE : EMPTY_PAGE}{" "}
          <button type="button" className="linklike" disabled={openTemplates === undefined} onClick={openTemplates}>
            choisis un modèle
          </button>
          .
        </p>
      )}
      <PanelBoard
        panels={shown}
        editing={board.editing}
        onPatch={board.patchPanel}
        onFront={board.bringToFront}
        onBack={board.sendToBack}
        lockAll={data.lockAll === true}
        onTab={board.showTab}
        onDetach={board.detachTab}
        onMerge={board.mergePanels}
        moveTargets={moveTargetsFor(data, board.screens, frame.screenKey)}
        onMove={board.movePanelToScreen}
        screenRects={screenRects}
        ghost={board.ghost}
        onEdit={onEdit}
        onRemove={onRemove}
        renderBody={renderBody}
        badge={badge}
        flashId={board.flashId}
        zoneMask={zoneMask}
      />
    </>
  );
}

/** What the board brings to the frame's slots. */
export function boardSlots(board: BoardApi, editing: BoardEditing = {}): FrameSlots {
  return {
    board: (
      <BoardView
        openTemplates={editing.openTemplates}
        onEdit={editing.onEdit}
        onRemove={editing.onRemove}
        addToPanel={editing.addToPanel}
        zoneMask={editing.zoneMask}
      />
    ),
    newPanel: editing.newPanel,
    editing: {
      on: board.editing,
      toggle: () => board.setEditing(!board.editing),
      reset: () => void board.resetBoard(),
    },
    toggleBoard: board.toggleBoard,
    revealPanel: board.revealPanel,
  };
}
