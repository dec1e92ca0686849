// The zone tints of the main window: one coloured veil window per measured,
// unrolled zone whose `ztint` is set, asked of the host whenever the list
// changes and withdrawn when the page goes.

import { useEffect, useMemo } from "react";
import { command, type ZoneTintSpec } from "../core/commands";
import type { Panel } from "../core/types";

const DEFAULT_TINT_COLOR = "#3b5bdb";
const TINT_RADIUS = 12;
/** The most tints the host stands at once (a window each); later zones go without. */
export const zoneTintLimit = 32;

function measuredRect(value: unknown): { x: number; y: number; w: number; h: number; hh: number } | null {
  if (value === null || typeof value !== "object") return null;
  const r = value as Record<string, unknown>;
  for (const k of ["x", "y", "w", "h", "hh"]) if (typeof r[k] !== "number" || !Number.isFinite(r[k])) return null;
  return r as { x: number; y: number; w: number; h: number; hh: number };
}

/**
 * The tints to show: when enabled, one per zone with a measure, not rolled
 * and with a tint above 0, in zone order, the first `zoneTintLimit` of them. A thin frame ("survol",
 * "minimal") is tinted whole; another one from just under its header.
 */
export function zoneTintList(zones: readonly Panel[], enabled: boolean): ZoneTintSpec[] {
  if (!enabled) return [];
  const out: ZoneTintSpec[] = [];
  for (const z of zones) {
    if (out.length === zoneTintLimit) break;
    const p = measuredRect(z.zpx);
    if (p === null || z.collapsed === true) continue;
    if (typeof z.ztint !== "number" || !(z.ztint > 0)) continue;
    const thin = z.zstyle === "survol" || z.zstyle === "minimal";
    out.push({
      id: z.id,
      x: p.x + 3,
      y: thin ? p.y + 3 : p.y + p.hh - 8,
      w: Math.max(10, p.w - 6),
      h: thin ? Math.max(10, p.h - 6) : Math.max(10, p.h - p.hh + 8 - 3),
      color: typeof z.color === "string" && z.color !== "" ? z.color : DEFAULT_TINT_COLOR,
      alpha: z.ztint / 100,
      radius: TINT_RADIUS,
    });
  }
  return out;
}

/**
 * Keeps the host's tint windows to `zoneTintList(zones, enabled)`: sent when
 * the hook starts and whenever the list's text changes; an empty list when
 * the hook ends removes every tint. Failures are ignored.
 */
export function useZoneTints(zones: readonly Panel[], enabled: boolean): void {
  const text = useMemo(() => JSON.stringify(zoneTintList(zones, enabled)), [zones, enabled]);
  useEffect(() => {
    command("sync_zone_tints", { specs: JSON.parse(text) as ZoneTintSpec[] }).catch((error: unknown) => console.warn(`Teintes des zones : ${String(error)}`));
  }, [text]);
  useEffect(
    () => () => {
      command("sync_zone_tints", { specs: [] }).catch(() => undefined);
    },
    [],
  );
}

/** The tints of the main window's zones, as a component its root mounts. */
export function ZoneTints({ zones, enabled }: { zones: readonly Panel[]; enabled: boolean }): null {
  useZoneTints(zones, enabled);
  return null;
}
