// The most a board document may hold: far above any real board, low enough
// that the page still answers and a save stays under the size an import may
// be. A backup beyond one of them is refused whole, with the count that broke
// it.

import { isPlainObject } from "./json";

export const DOCUMENT_BOUNDS = {
  /** Layouts of the document. */
  layouts: 200,
  /** Compartments of one layout (and of the single board of old documents). */
  panelsPerLayout: 500,
  /** Tiles of the document, all groups together. */
  tiles: 20_000,
  /** Agendas (iCalendar addresses). */
  calendars: 100,
} as const;

const REFUSED = "Sauvegarde refusée : ";

const count = (n: number): string => String(n);

function length(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

/**
 * Why a parsed document holds more than `DOCUMENT_BOUNDS` allows, in French,
 * or null when it stays within them. Reads only the lists' lengths, so a
 * hostile file is judged before any work on its content.
 */
export function documentBoundsReason(raw: unknown): string | null {
  if (!isPlainObject(raw)) return null;
  const layouts = Array.isArray(raw.layouts) ? raw.layouts : [];
  if (layouts.length > DOCUMENT_BOUNDS.layouts) {
    return `${REFUSED}${count(layouts.length)} dispositions, au plus ${count(DOCUMENT_BOUNDS.layouts)}.`;
  }
  for (const layout of layouts) {
    const panels = isPlainObject(layout) ? length(layout.panels) : 0;
    if (panels > DOCUMENT_BOUNDS.panelsPerLayout) {
      const name = isPlainObject(layout) && typeof layout.name === "string" ? layout.name.slice(0, 80) : "";
      return `${REFUSED}la disposition « ${name} » a ${count(panels)} compartiments, au plus ${count(DOCUMENT_BOUNDS.panelsPerLayout)}.`;
    }
  }
  const board = length(raw.board);
  if (board > DOCUMENT_BOUNDS.panelsPerLayout) {
    return `${REFUSED}le tableau a ${count(board)} compartiments, au plus ${count(DOCUMENT_BOUNDS.panelsPerLayout)}.`;
  }
  const tiles = length(raw.tiles);
  if (tiles > DOCUMENT_BOUNDS.tiles) return `${REFUSED}${count(tiles)} tuiles, au plus ${count(DOCUMENT_BOUNDS.tiles)}.`;
  const calendars = length(raw.calendars);
  if (calendars > DOCUMENT_BOUNDS.calendars) {
    return `${REFUSED}${count(calendars)} agendas, au plus ${count(DOCUMENT_BOUNDS.calendars)}.`;
  }
  return null;
}
