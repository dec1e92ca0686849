// The photograph of the bare wallpaper laid over rolled zones: this screen's
// tile of the host's capture, kept as an image address, reloaded when the
// wallpaper changes and once a minute.

import { useEffect, useRef, useState } from "react";
import { command, errorText, type MaskTileImage } from "../core/commands";
import type { Panel } from "../core/types";

export const wallpaperStampPollMs = 2000;
export const wallpaperReloadMs = 60000;
/** Reload after a change of the wallpaper file or its time. */
export const wallpaperChangeDelayMs = 900;
/** Reload after a change of the system's transcoded copy alone. */
export const transcodedChangeDelayMs = 1500;

export interface WallpaperMask {
  url: string;
  w: number;
  h: number;
  sig: string;
}

export interface WallpaperMaskState {
  mask: WallpaperMask | null;
  error: string | null;
}

const NO_TILE = "Pas de photo du fond d'écran pour cet écran";

/** A short signature of a tile: its size and three pieces of its Base64 text. */
export function maskSignature(tile: MaskTileImage): string {
  const b = tile.b64;
  return `${tile.w}x${tile.h}:${b.length}:${b.slice(200, 260)}:${b.slice(-60)}`;
}

function jpegUrl(b64: string): string {
  const bin = atob(b64);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return URL.createObjectURL(new Blob([bytes], { type: "image/jpeg" }));
}

/**
 * This screen's tile while enabled, a screen position is known and a zone is
 * rolled. Loads never overlap: one asked meanwhile waits for the running one
 * (one at most), and the answer of a load begun before the last change of
 * the wallpaper is dropped, since it may hold the old photograph.
 */
export function useWallpaperMask(
  panels: readonly Panel[],
  enabled: boolean,
  pos: { x: number; y: number } | null,
): WallpaperMaskState {
  const [state, setState] = useState<WallpaperMaskState>({ mask: null, error: null });
  const maskNow = useRef<WallpaperMask | null>(null);
  const running = useRef(false);
  const queued = useRef<(() => void) | null>(null);
  const changes = useRef(0);
  const active = enabled && pos !== null && panels.some((p) => p.kind === "zone" && p.collapsed === true);
  const x = pos?.x;
  const y = pos?.y;

  useEffect(() => {
    if (!active || x === undefined || y === undefined) return;
    let alive = true;
    let scheduled: ReturnType<typeof setTimeout> | undefined;
    let lastPoll: { id: string; transcoded: string } | null = null;

    const setMask = (mask: WallpaperMask | null, error: string | null) => {
      const before = maskNow.current;
      if (before && before !== mask) URL.revokeObjectURL(before.url);
      maskNow.current = mask;
      setState({ mask, error });
    };

    const load = async (): Promise<void> => {
      if (!alive) return;
      if (running.current) {
        queued.current = () => void load();
        return;
      }
      running.current = true;
      const began = changes.current;
      try {
        const r = await command("desktop_wallpaper", { force: false });
        if (!alive || began !== changes.current) return;
        const tile = r.tiles.find((t) => t.x === x && t.y === y);
        if (!tile) throw NO_TILE;
        const sig = maskSignature(tile);
        if (maskNow.current?.sig === sig) return;
        setMask({ url: jpegUrl(tile.b64), w: tile.w, h: tile.h, sig }, null);
      } catch (e) {
        if (alive && began === changes.current) setMask(null, errorText(e));
      } finally {
        running.current = false;
        const next = queued.current;
        queued.current = null;
        next?.();
      }
    };

    const schedule = (ms: number) => {
      if (scheduled !== undefined) clearTimeout(scheduled);
      scheduled = setTimeout(() => {
        scheduled = undefined;
        void load();
      }, ms);
    };

    const poll = async () => {
      try {
        const stamp = await command("desktop_wallpaper_stamp");
        if (!alive) return;
        // After the transcoded copy's time, each monitor's own picture where the desktop keeps one per monitor.
        const [path = "", ms = "", transcoded = "", ...own] = stamp.split("|");
        const id = [path, ms, ...own].join("|");
        if (lastPoll && lastPoll.id !== id) {
          changes.current += 1;
          setMask(null, null);
          schedule(wallpaperChangeDelayMs);
        } else if (lastPoll && lastPoll.transcoded !== transcoded) {
          schedule(transcodedChangeDelayMs);
        }
        lastPoll = { id, transcoded };
      } catch {
        // The next poll tries again.
      }
    };

    void load();
    void poll();
    const polls = setInterval(() => void poll(), wallpaperStampPollMs);
    const reloads = setInterval(() => void load(), wallpaperReloadMs);
    return () => {
      alive = false;
      clearInterval(polls);
      clearInterval(reloads);
      if (scheduled !== undefined) clearTimeout(scheduled);
    };
  }, [active, x, y]);

  // The address goes with the page.
  useEffect(
    () => () => {
      if (maskNow.current) URL.revokeObjectURL(maskNow.current.url);
      maskNow.current = null;
    },
    [],
  );

  return state;
}
