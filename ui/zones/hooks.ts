// The zones' hooks of the application root: measuring each zone's place on
// the screen (`zpx`), in the main window re-arranging a zone that moved or
// grew and placing new desktop icons while `zonesAuto` is on, and arranging
// once a zone just made in the compartment editor when it is first measured.

import { useEffect, useRef, useState } from "react";
import { command } from "../core/commands";
import { notice } from "../core/dialogs";
import { useShellEvent } from "../core/events";
import { shellOp } from "../core/shell";
import type { Panel } from "../core/types";
import { applyZoneMembers, arrangeZone, arrangeZones, zoneTargets, type PatchPanel, type ZoneRect } from "./arrange";

export const zoneMeasureDelayMs = 200;
export const zoneRelayoutDelayMs = 350;
export const autoArrangePollMs = 8000;

/**
 * Resolves after two frames of the page: the board's own width follows the
 * window through a ResizeObserver, whose callbacks (and the render they ask
 * for) run in the frame after a resize, so a window just mapped at its
 * screen's size still shows the old grid until then.
 */
function afterTwoFrames(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
}

/** Rounds halves upwards, as the measure is stored. */
function round(v: number): number {
  return Math.floor(v + 0.5);
}

function measureKey(panels: readonly Panel[]): string {
  return JSON.stringify(
    panels.filter((p) => p.kind === "zone").map((p) => [p.id, p.x, p.y, p.w, p.h, p.collapsed === true]),
  );
}

/** A screen's rectangle in physical pixels, where a board window covering it is placed. */
export interface MeasureFit {
  width: number;
  height: number;
  /** The screen's top-left corner. */
  x: number;
  y: number;
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Whether a window's client area `win` has reached its place on the screen
 * `fit`: its corner between the screen's corner and the corner of the
 * screen's work area `work` (what the panels' reserved strips leave of the
 * screen), and the window over the whole work area. A window manager keeps a
 * window off a panel's strip (xfwm4 holds it below a top panel, at the
 * screen's size or cut to the work area), so the window may start below or
 * beside the screen's corner: that is its place, and the zones are measured
 * there. The host leaves a frameless board window one row short of its
 * monitor (a focused window of exactly the monitor's size is raised above
 * every other by the window manager): that row, at most one logical pixel,
 * counts as covered. A window on its way (still an ordinary window's size, or
 * mapped where the window manager first put it) fails one of the two.
 */
export function placedOnScreen(fit: MeasureFit, work: Box | null, win: Box, dpr: number): boolean {
  // The work area counts within this screen only.
  const w = work ?? fit;
  const left = Math.max(w.x, fit.x);
  const top = Math.max(w.y, fit.y);
  const right = Math.min(w.x + w.width, fit.x + fit.width);
  const bottom = Math.min(w.y + w.height, fit.y + fit.height);
  const corner = win.x >= fit.x && win.y >= fit.y && win.x <= left && win.y <= top;
  const covers = win.x + win.width >= right && win.y + win.height >= bottom - Math.ceil(dpr);
  return corner && covers && win.width > 0 && win.height > 0;
}

interface MonitorInfo {
  position?: { x: number; y: number };
  workArea?: { position?: { x: number; y: number }; size?: { width: number; height: number } };
}

/** The work area of the monitor whose corner is the screen's, or null when the shell lists none there. */
async function workAreaOf(fit: MeasureFit): Promise<Box | null> {
  let monitors: MonitorInfo[];
  try {
    monitors = await shellOp<MonitorInfo[]>("window", "available_monitors");
  } catch {
    return null;
  }
  if (!Array.isArray(monitors)) return null;
  const m = monitors.find((m) => m?.position?.x === fit.x && m.position.y === fit.y);
  const a = m?.workArea;
  if (!a?.position || !a.size) return null;
  return { x: a.position.x, y: a.position.y, width: a.size.width, height: a.size.height };
}

/** The client area's top-left corner on the screen, physical pixels, or null when it cannot be read. */
async function innerPosition(): Promise<{ x: number; y: number } | null> {
  try {
    const inner = await shellOp<{ x: number; y: number }>("window", "inner_position");
    return inner !== null && typeof inner === "object" && typeof inner.x === "number" && typeof inner.y === "number" ? inner : null;
  } catch {
    return null;
  }
}

function devicePixelRatio(): number {
  return typeof window.devicePixelRatio === "number" && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
}

/**
 * Measures this window's zone panels `zoneMeasureDelayMs` after the last
 * trigger (enabling, a change of the zones' grid places, a window resized or
 * moved) and patches each `zpx` that differs. A window on its way to its
 * screen would give every zone a wrong rectangle, and the re-arrangement that
 * follows would move the icons: nothing is measured until the window has
 * reached its place on `fit`, its screen (see `placedOnScreen`); without a
 * screen, nothing. Each rectangle is the zone's place on the screen: the
 * window's client corner, wherever the window manager keeps it, plus the
 * zone's place in the page.
 */
export function useZoneMeasure(panels: readonly Panel[], enabled: boolean, patch: PatchPanel, fit: MeasureFit | null): void {
  const key = measureKey(panels);
  const panelsNow = useRef(panels);
  panelsNow.current = panels;
  const patchNow = useRef(patch);
  patchNow.current = patch;
  const fitKey = fit === null ? "" : `${fit.width}x${fit.height}@${fit.x},${fit.y}`;
  const fitNow = useRef(fit);
  fitNow.current = fit;
  // The shell's move-or-resize event of this window: a move alone fires no
  // resize in the page, and the window reaching its place must trigger the
  // measure it was waiting for.
  const moved = useRef<(() => void) | null>(null);
  useShellEvent("shell-window-geometry", () => moved.current?.(), enabled && fit !== null);
  useEffect(() => {
    if (!enabled || fitKey === "") return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let gone = false;
    const measure = async () => {
      const target = fitNow.current;
      if (target === null) return;
      // The header's height follows the font once it is loaded.
      await document.fonts?.ready;
      await afterTwoFrames();
      const inner = await innerPosition();
      const work = await workAreaOf(target);
      if (gone || inner === null) return;
      const dpr = devicePixelRatio();
      const win = { x: inner.x, y: inner.y, width: Math.round(window.innerWidth * dpr), height: Math.round(window.innerHeight * dpr) };
      if (!placedOnScreen(target, work, win, dpr)) return;
      for (const p of panelsNow.current) {
        if (p.kind !== "zone") continue;
        const el = document.querySelector(`.panel[data-panel="${CSS.escape(p.id)}"]`);
        if (!(el instanceof HTMLElement)) continue;
        const r = el.getBoundingClientRect();
        const head = el.querySelector(".phead");
        const header = head instanceof HTMLElement ? head.getBoundingClientRect().height : 36;
        const height = p.collapsed === true ? p.h * 40 - 8 : r.height;
        const zpx: ZoneRect = {
          x: round(inner.x + r.left * dpr),
          y: round(inner.y + r.top * dpr),
          w: round(r.width * dpr),
          h: round(height * dpr),
          hh: round((header + 8) * dpr),
        };
        if (JSON.stringify(zpx) !== JSON.stringify(p.zpx)) patchNow.current(p.id, { zpx });
      }
    };
    const trigger = () => {
      if (timer !== undefined) clearTimeout(timer);
      timer = setTimeout(() => void measure(), zoneMeasureDelayMs);
    };
    trigger();
    window.addEventListener("resize", trigger);
    moved.current = trigger;
    return () => {
      gone = true;
      if (timer !== undefined) clearTimeout(timer);
      window.removeEventListener("resize", trigger);
      if (moved.current === trigger) moved.current = null;
    };
  }, [enabled, key, fitKey]);
}

/**
 * How far this window's client area lies from its screen's corner, in
 * physical pixels, while `enabled`: {x: 0, y: 0} at the corner, {x: 0, y: 27}
 * under a 27-pixel top panel whose strip the window manager keeps the window
 * off. Read again whenever the shell reports the window moved or resized; a
 * window outside its screen (on its way to it) counts as at the corner.
 */
export function useScreenOffset(enabled: boolean, screen: MeasureFit | null): { x: number; y: number } {
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const fitKey = screen === null ? "" : `${screen.width}x${screen.height}@${screen.x},${screen.y}`;
  const screenNow = useRef(screen);
  screenNow.current = screen;
  const read = useRef<(() => void) | null>(null);
  useShellEvent("shell-window-geometry", () => read.current?.(), enabled && screen !== null);
  useEffect(() => {
    if (!enabled || fitKey === "") {
      setOffset((o) => (o.x === 0 && o.y === 0 ? o : { x: 0, y: 0 }));
      return;
    }
    let gone = false;
    const update = async () => {
      const s = screenNow.current;
      const inner = await innerPosition();
      if (gone || s === null || inner === null) return;
      const inside = inner.x >= s.x && inner.y >= s.y && inner.x < s.x + s.width && inner.y < s.y + s.height;
      const x = inside ? inner.x - s.x : 0;
      const y = inside ? inner.y - s.y : 0;
      setOffset((o) => (o.x === x && o.y === y ? o : { x, y }));
    };
    read.current = () => void update();
    void update();
    return () => {
      gone = true;
      read.current = null;
    };
  }, [enabled, fitKey]);
  return offset;
}

function relayoutKey(zones: readonly Panel[]): string {
  return JSON.stringify(
    zones.map((z) => [z.id, z.zpx ?? null, z.collapsed === true, Array.isArray(z.zmem) ? z.zmem.length : 0, z.zrule ?? null]),
  );
}

/**
 * In the main window: re-arranges a zone `zoneRelayoutDelayMs` after its
 * rectangle changed (never on first sight), and with `auto` places the icons
 * that appear on the desktop, polling every `autoArrangePollMs`. The change
 * counts against the rectangle last arranged for (or first seen): a rectangle
 * that goes and comes back within the delay (a window laid out once at its
 * old size) moves nothing.
 */
export function useZoneRelayout(zones: readonly Panel[], enabled: boolean, auto: boolean, patch: PatchPanel): void {
  const zonesNow = useRef(zones);
  zonesNow.current = zones;
  const patchNow = useRef(patch);
  patchNow.current = patch;
  const seen = useRef(new Map<string, string>());
  const key = relayoutKey(zones);

  useEffect(() => {
    if (!enabled) {
      seen.current.clear();
      return;
    }
    const timers: ReturnType<typeof setTimeout>[] = [];
    for (const zone of zonesNow.current) {
      if (zone.zpx === undefined || zone.zpx === null) continue;
      const text = JSON.stringify(zone.zpx);
      const before = seen.current.get(zone.id);
      const members = Array.isArray(zone.zmem) ? zone.zmem.length : 0;
      if (before === undefined || members === 0) seen.current.set(zone.id, text);
      if (before === undefined || before === text || members === 0) continue;
      const px = zone.zpx as ZoneRect;
      const { w, h } = zone;
      timers.push(
        setTimeout(() => {
          seen.current.set(zone.id, text);
          void (async () => {
            try {
              const screens = await command("list_screens");
              const result = await arrangeZones(zoneTargets(zonesNow.current), screens, "relayout", { only: zone.id });
              const patchPanel = patchNow.current;
              if (result.members[zone.id] !== undefined)
                applyZoneMembers(zonesNow.current, { [zone.id]: result.members[zone.id] }, patchPanel);
              const need = result.need[zone.id];
              if (need !== undefined && px.w > 0 && px.h > 0 && w > 0 && h > 0) {
                patchPanel(zone.id, {
                  w: Math.min(24, Math.ceil(need.w / (px.w / w))),
                  h: Math.ceil(need.h / (px.h / h)),
                });
              }
            } catch {
              // A failed re-arrangement waits for the next change.
            }
          })();
        }, zoneRelayoutDelayMs),
      );
    }
    return () => {
      for (const t of timers) clearTimeout(t);
    };
  }, [enabled, key]);

  const measured = zones.some((z) => z.zpx !== undefined && z.zpx !== null);
  const watching = enabled && auto && measured;
  useEffect(() => {
    if (!watching) return;
    let known: Set<string> | null = null;
    let running = false;
    let stopped = false;
    const tick = async () => {
      if (running || stopped || (typeof document !== "undefined" && document.hidden)) return;
      running = true;
      try {
        const icons = await command("desktop_icons");
        const labels = new Set(icons.icons.map((i) => i.name));
        if (known !== null && !icons.auto_arrange && [...labels].some((l) => !known!.has(l))) {
          const screens = await command("list_screens");
          const result = await arrangeZones(zoneTargets(zonesNow.current), screens, "new", { known });
          if (!stopped) applyZoneMembers(zonesNow.current, result.members, patchNow.current);
        }
        known = labels;
      } catch {
        // A failed tick changes nothing.
      } finally {
        running = false;
      }
    };
    void tick();
    const timer = setInterval(() => void tick(), autoArrangePollMs);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [watching]);
}

/**
 * The zone the compartment editor has just made (`pending`, its id) is
 * arranged once, as soon as the zone list holds it measured: the pending id is
 * cleared first, whatever the outcome, so that the next render never starts
 * a second arrangement. Its members go into `zmem` (and leave the other
 * zones); a failure is said in a notice.
 */
export function usePendingZone(pending: string | null, clear: () => void, zones: readonly Panel[], patch: PatchPanel): void {
  const zonesNow = useRef(zones);
  zonesNow.current = zones;
  const patchNow = useRef(patch);
  patchNow.current = patch;
  const zone = pending === null ? undefined : zones.find((z) => z.id === pending);
  const ready = zone !== undefined && zone.zpx !== undefined && zone.zpx !== null && typeof zone.zpx === "object";
  useEffect(() => {
    if (!ready || pending === null) return;
    clear();
    void (async () => {
      try {
        const result = await arrangeZone(zoneTargets(zonesNow.current), pending);
        const members = result.members[pending];
        if (members !== undefined) applyZoneMembers(zonesNow.current, { [pending]: members }, patchNow.current);
      } catch (error) {
        notice(error instanceof Error ? error.message : String(error));
      }
    })();
  }, [ready, pending, clear]);
}
