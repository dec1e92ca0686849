// Zone creation: which board window handles a "new-zone" request, the
// layout it creates the zone in, and the zone's record.

import { useCallback, useRef } from "react";
import { useShellEvent } from "../core/events";
import { shownLayout } from "../core/frame/logic";
import { newId } from "../core/ids";
import { isPlainObject } from "../core/json";
import type { DataDocument, DataUpdate, Layout, Panel } from "../core/types";
import { swatchFor } from "../styles/palettes";
import { defaultZoneRule } from "./ZoneRuleEditor";

/** Where a new compartment goes, in grid cells. */
export interface Cells {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface NewZoneRequest {
  name: string;
  types: string[];
  screen?: string;
}

/** A request as it arrives from another page: checked, or null. */
export function newZoneRequest(payload: unknown): NewZoneRequest | null {
  if (!isPlainObject(payload) || typeof payload.name !== "string") return null;
  const types = Array.isArray(payload.types) ? payload.types.filter((t): t is string => typeof t === "string") : [];
  const request: NewZoneRequest = { name: payload.name, types };
  if (typeof payload.screen === "string" && payload.screen !== "") request.screen = payload.screen;
  return request;
}

function layouts(doc: DataDocument): Layout[] {
  return Array.isArray(doc.layouts) ? (doc.layouts.filter(isPlainObject) as Layout[]) : [];
}

/** Whether a board window shows screen `key`: the main window's screen, or an extra screen in desktop mode. */
export function screenHasWindow(doc: DataDocument, key: string, mainKey: string): boolean {
  if (key === mainKey) return true;
  return doc.desktopMode === true && Array.isArray(doc.extra) && doc.extra.includes(key);
}

/**
 * The layout this window creates a requested zone in, or null when another
 * window handles it: a screen's own window handles its screen; the main
 * window handles requests naming no screen and those for a screen without a
 * window, in that screen's layout when it has one, else in its own.
 */
export function zoneLayoutFor(
  doc: DataDocument,
  request: NewZoneRequest,
  window: { isMain: boolean; screenKey: string },
): string | null {
  const own = shownLayout(doc, window.screenKey)?.id ?? null;
  if (request.screen === undefined) return window.isMain ? own : null;
  if (request.screen === window.screenKey) return own;
  if (!window.isMain || screenHasWindow(doc, request.screen, window.screenKey)) return null;
  const named = isPlainObject(doc.screenLayout) ? doc.screenLayout[request.screen] : undefined;
  return layouts(doc).some((l) => l.id === named) ? (named as string) : own;
}

/**
 * Layout `layoutId` with a new zone appended: its colour follows the zones
 * already there, its rule takes `types`, and it goes where `place` finds room.
 */
export function withZoneCreated(
  doc: DataDocument,
  layoutId: string,
  name: string,
  types: readonly string[],
  { makeId = newId, place }: { makeId?: () => string; place: (panels: readonly Panel[]) => Cells },
): DataDocument {
  return {
    ...doc,
    layouts: layouts(doc).map((l) => {
      if (l.id !== layoutId) return l;
      const panels = Array.isArray(l.panels) ? (l.panels.filter(isPlainObject) as Panel[]) : [];
      const zones = panels.filter((p) => p.kind === "zone").length;
      const { x, y, w, h } = place(panels);
      const zone: Panel = {
        id: makeId(),
        title: name,
        kind: "zone",
        source: "",
        color: swatchFor(zones),
        zrule: { ...defaultZoneRule, types: [...types] },
        x,
        y,
        w,
        h,
      } as Panel;
      return { ...l, panels: [...panels, zone] };
    }),
  };
}

export interface NewZoneOptions {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  /** This window runs the root without a view: the main window or a screen window. */
  enabled: boolean;
  isMain: boolean;
  screenKey: string;
  place: (panels: readonly Panel[]) => Cells;
  makeId?: () => string;
}

/** The "new-zone" listener of a board window. */
export function useNewZoneListener(options: NewZoneOptions): void {
  const now = useRef(options);
  now.current = options;
  const onRequest = useCallback((payload: unknown) => {
    const request = newZoneRequest(payload);
    if (request === null) return;
    const { data, setData, isMain, screenKey, place, makeId } = now.current;
    const layoutId = zoneLayoutFor(data, request, { isMain, screenKey });
    if (layoutId === null) return;
    setData((doc) => withZoneCreated(doc, layoutId, request.name, request.types, { place, makeId }));
  }, []);
  useShellEvent("new-zone", onRequest, options.enabled);
}
