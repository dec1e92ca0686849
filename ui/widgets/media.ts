// What the music compartment computes from a MediaInfo answer: the player's
// name, the times as texts and the position shown between two polls.

import type { MediaInfo } from "../core/commands";

export const mediaPollMs = 2000;
export const mediaRedrawMs = 500;
export const mediaAfterControlMs = 250;

const knownPlayers: ReadonlyArray<readonly [string, string]> = [
  ["spotify", "Spotify"],
  ["amazon", "Amazon Music"],
  ["chrome", "Chrome"],
  ["msedge", "Edge"],
  ["firefox", "Firefox"],
  ["brave", "Brave"],
  ["vlc", "VLC"],
];

/** The player's name from its application id. */
export function playerName(app: string): string {
  const lower = app.toLowerCase();
  for (const [needle, name] of knownPlayers) if (lower.includes(needle)) return name;
  const bare = app.replace(/\.exe$/i, "");
  return bare.split(/[!\\.]/)[0] ?? "";
}

/** Whole minutes, ":", the seconds of the minute on two digits. */
export function formatMinSec(seconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

export interface MediaAnchor {
  at: number;
  pos: number;
}

/**
 * The position shown at `now`: while playing, the anchor's position plus the
 * time since it, never past dur (no bound when dur is 0); else the answer's.
 */
export function shownPosition(info: MediaInfo, anchor: MediaAnchor, now: number): number {
  if (!info.playing) return info.pos;
  const moved = anchor.pos + Math.max(0, now - anchor.at) / 1000;
  return info.dur > 0 ? Math.min(moved, info.dur) : moved;
}

/** The bar's fill in percent. */
export function barFill(position: number, dur: number): number {
  return dur > 0 ? Math.min(100, (position / dur) * 100) : 0;
}
