// One tile (`renderTile`), a grid of tiles, the simple page's grid with the
// search, and the routine bar with its chips.

import { Pencil, Plus, Star, Trash2 } from "lucide-react";
import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
  type RefObject,
} from "react";
import { useFrameState } from "../../core/frame/useFrame";
import { isPlainObject } from "../../core/json";
import { useRoot, useSettings } from "../../core/root";
import type { Routine, Tile } from "../../core/types";
import { filterTiles, tilesOf } from "./logic";
import { TileIcon } from "./TileIcon";
import { useTilesApi, type TilesApi } from "./useTiles";
import "./tiles.css";

export const EMPTY_SEARCH = "Aucun résultat.";
export const EMPTY_BOARD = "Glisse ici des applications, dossiers, fichiers ou liens pour commencer.";

function faviconServiceOf(settings: Record<string, unknown>): string | undefined {
  const value = settings.faviconService;
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** What one tile is drawn from; the grid reads the contexts once and hands these down. */
export interface TileViewProps {
  tile: Tile;
  selected: boolean;
  dragging: boolean;
  over: boolean;
  faviconService: string | undefined;
  showLabels: boolean;
  activateTile: TilesApi["activateTile"];
  pressTile: TilesApi["pressTile"];
  patchTile: TilesApi["patchTile"];
  removeTile: TilesApi["removeTile"];
  editTile: TilesApi["editTile"];
}

/**
 * One tile; drawn again only when one of its props changes. Its action
 * buttons are always there, but their icons are drawn from the first time
 * the pointer or the focus comes onto the tile (the stylesheet shows the
 * actions only then): a board of thousands of tiles makes a few elements per
 * tile instead of a score.
 */
export const TileView = memo(function TileView(props: TileViewProps) {
  const { tile, activateTile, pressTile, patchTile, removeTile } = props;
  const [armed, setArmed] = useState(false);
  const arm = armed ? undefined : () => setArmed(true);
  const classes = ["tile"];
  if (armed) classes.push("armed");
  if (props.selected) classes.push("sel");
  if (props.dragging) classes.push("dragging");
  if (props.over) classes.push("over");

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    activateTile(tile);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest(".acts") !== null) return;
    pressTile(tile, event.clientX, event.clientY);
  };
  const fav = tile.fav === true;
  const edit = props.editTile;
  return (
    <div
      data-tile={tile.id}
      className={classes.join(" ")}
      role="button"
      tabIndex={0}
      aria-label={tile.name}
      title={tile.target}
      onClick={() => activateTile(tile)}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onPointerEnter={arm}
      onFocus={arm}
      onDragStart={(event) => event.preventDefault()}
    >
      <TileIcon tile={tile} faviconService={props.faviconService} />
      {props.showLabels && <span className="nm">{tile.name}</span>}
      <div className="acts" onClick={(event) => event.stopPropagation()} onKeyDown={(event) => event.stopPropagation()}>
        <button
          type="button"
          aria-label="Favori"
          title="Favori"
          aria-pressed={fav}
          onClick={() => patchTile(tile.id, { fav: !fav })}
        >
          {armed && <Star size={14} fill={fav ? "currentColor" : "none"} aria-hidden="true" />}
        </button>
        <button
          type="button"
          aria-label="Modifier"
          title="Modifier"
          disabled={edit === undefined}
          onClick={edit ? () => edit(tile) : undefined}
        >
          {armed && <Pencil size={14} aria-hidden="true" />}
        </button>
        <button type="button" aria-label="Supprimer" title="Supprimer" onClick={() => removeTile(tile.id)}>
          {armed && <Trash2 size={14} aria-hidden="true" />}
        </button>
      </div>
    </div>
  );
});

/** The per-tile props a grid derives from the tile operations and the settings. */
function useTileProps(): (tile: Tile) => TileViewProps {
  const api = useTilesApi();
  const settings = useSettings();
  const faviconService = faviconServiceOf(settings);
  const showLabels = settings.showLabels === true;
  // Made anew only when the tile operations or these settings change, so a
  // grid whose tiles stay the same draws nothing again on other changes.
  return useCallback(
    (tile: Tile) => ({
      tile,
      selected: api.selecting && api.selection.includes(tile.id),
      dragging: api.dragging === tile.id,
      over: api.overTile === tile.id,
      faviconService,
      showLabels,
      activateTile: api.activateTile,
      pressTile: api.pressTile,
      patchTile: api.patchTile,
      removeTile: api.removeTile,
      editTile: api.editTile,
    }),
    [api, faviconService, showLabels],
  );
}

/** One tile read from the contexts, for callers outside a grid. */
function ConnectedTile({ tile }: { tile: Tile }) {
  const propsOf = useTileProps();
  return <TileView {...propsOf(tile)} />;
}

/** `renderTile`: one tile element, for the simple grid and the tiles compartments. */
export function renderTile(tile: Tile) {
  return <ConnectedTile key={tile.id} tile={tile} />;
}

export interface TileGridProps {
  /** The tiles to show, in this order. */
  tiles: readonly Tile[];
  /**
   * The group files and tiles dropped here go to (`data-pgroup`); a tiles
   * compartment gives its `source`. Left out on the simple page.
   */
  group?: string;
  /** When given, a last "Ajouter" tile calls it (the add dialog of a compartment). */
  onAdd?: () => void;
}

/** How far from the view a grid starts drawing its tiles: one screen above and below. */
export const NEAR_VIEW_MARGIN = "100% 0px";

/** Whether an element is within a screen of the view; true when it has no box to tell by. */
function nearView(el: Element): boolean {
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return true;
  const h = window.innerHeight;
  return r.bottom >= -h && r.top <= 2 * h && r.right >= 0 && r.left <= window.innerWidth;
}

/**
 * Whether a grid has come near the view; once it has, it stays drawn. A
 * board of hundreds of compartments then draws, at start, the tiles of
 * those in sight only; the others draw theirs as they scroll near.
 */
function useNearView(ref: RefObject<HTMLElement | null>): boolean {
  const [near, setNear] = useState(() => typeof IntersectionObserver === "undefined");
  useLayoutEffect(() => {
    const el = ref.current;
    if (near || !el) return;
    if (nearView(el)) {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setNear(true);
      },
      { rootMargin: NEAR_VIEW_MARGIN },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [near, ref]);
  return near;
}

/** A grid of tiles. */
export function TileGrid({ tiles, group, onAdd }: TileGridProps) {
  const propsOf = useTileProps();
  const ref = useRef<HTMLDivElement>(null);
  const near = useNearView(ref);
  const items = useMemo(
    () => (near ? tiles.map((tile) => <TileView key={tile.id} {...propsOf(tile)} />) : null),
    [near, tiles, propsOf],
  );
  return (
    <div ref={ref} className="grid" data-pgroup={group}>
      {items}
      {onAdd !== undefined && (
        <div
          className="tile addtile"
          role="button"
          tabIndex={0}
          title="Ajouter un programme, un fichier, un dossier ou un lien"
          onClick={onAdd}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") {
              event.preventDefault();
              onAdd();
            }
          }}
        >
          <div className="ico add">
            <Plus size={22} aria-hidden="true" />
          </div>
          <span className="nm">Ajouter</span>
        </div>
      )}
    </div>
  );
}

/** The simple page's grid: the current group's tiles, or the search results. */
export function SimpleGrid() {
  const { data } = useRoot();
  const frame = useFrameState();
  const all = tilesOf(data);
  const shown = filterTiles(all, frame.group, frame.search);
  if (shown.length === 0) return <p className="empty">{all.length > 0 ? EMPTY_SEARCH : EMPTY_BOARD}</p>;
  return <TileGrid tiles={shown} />;
}

/** The routine editor bar while choosing tiles, else the routine chips. */
export function Routines() {
  const { data } = useRoot();
  const api = useTilesApi();
  if (api.selecting) {
    const n = api.selection.length;
    return (
      <div className="wsedit">
        <input
          type="text"
          placeholder="Nom de la routine"
          value={api.routineName}
          onChange={(event) => api.setRoutineName(event.target.value)}
        />
        <span>{n + " tuile(s) sélectionnée(s) — clique sur les tuiles"}</span>
        <button type="button" disabled={api.routineName.trim() === "" || n === 0} onClick={api.saveRoutine}>
          Enregistrer
        </button>
        <button type="button" onClick={api.cancelRoutine}>
          Annuler
        </button>
      </div>
    );
  }
  const routines = Array.isArray(data.workspaces)
    ? data.workspaces.filter((r): r is Routine => isPlainObject(r) && typeof r.id === "string")
    : [];
  if (routines.length === 0) return null;
  return (
    <div className="ws">
      {routines.map((routine) => {
        const count = Array.isArray(routine.tiles) ? routine.tiles.length : 0;
        return (
          <span className="wschip" key={routine.id}>
            <button type="button" title={count + " éléments"} onClick={() => api.launchRoutine(routine)}>
              {"▶ " + routine.name}
            </button>
            <button type="button" className="x" aria-label="Supprimer la routine" onClick={() => void api.removeRoutine(routine)}>
              ×
            </button>
          </span>
        );
      })}
    </div>
  );
}
