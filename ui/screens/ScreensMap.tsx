// A proportional map of the screens, one button per screen placed where the
// screen lies in the bounding box of all of them; the user picks screens on it.

import { Check } from "lucide-react";
import type { ScreenInfo } from "../core/commands";
import type { ScreensMapProps } from "../core/settingsSlots";
import "./screens.css";

export type { ScreensMapProps };

/** The gap between tiles, as a fraction of the box's width and height. */
const GAP = 0.012;
const MAX_HEIGHT = 190;
const MAX_WIDTH = 480;

export interface MapBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The bounding box of every screen. */
export function boundingBox(screens: readonly ScreenInfo[]): MapBox {
  const left = Math.min(...screens.map((s) => s.x));
  const top = Math.min(...screens.map((s) => s.y));
  const right = Math.max(...screens.map((s) => s.x + s.width));
  const bottom = Math.max(...screens.map((s) => s.y + s.height));
  return { left, top, width: right - left, height: bottom - top };
}

/** A screen's tile in per cent of the map. */
export function tilePlace(s: ScreenInfo, box: MapBox) {
  return {
    left: ((s.x - box.left) / box.width + GAP / 2) * 100,
    top: ((s.y - box.top) / box.height + GAP) * 100,
    width: (s.width / box.width - GAP) * 100,
    height: (s.height / box.height - 2 * GAP) * 100,
  };
}

export function ScreensMap({ screens, selected, onPick, badge, disabled, label }: ScreensMapProps) {
  if (screens.length === 0) return null;
  const box = boundingBox(screens);
  const ratio = box.width / box.height;
  return (
    <div
      className="smap"
      role="group"
      aria-label={label}
      style={{ aspectRatio: `${box.width} / ${box.height}`, maxHeight: MAX_HEIGHT, maxWidth: Math.min(MAX_WIDTH, MAX_HEIGHT * ratio) }}
    >
      {screens.map((s, i) => {
        const on = selected.includes(s.key);
        const place = tilePlace(s, box);
        const badgeText = badge?.(s);
        return (
          <button
            key={s.key}
            type="button"
            className={"smap-tile" + (on ? " on" : "")}
            aria-pressed={on}
            disabled={disabled?.(s) === true}
            title={`${s.name} — ${s.width}×${s.height}${s.primary ? " (principal Windows)" : ""}`}
            style={{ position: "absolute", left: `${place.left}%`, top: `${place.top}%`, width: `${place.width}%`, height: `${place.height}%` }}
            onClick={() => onPick(s.key)}
          >
            <span className="smap-n">{i + 1}</span>
            <span className="smap-name">{s.name}</span>
            <small>
              {s.width}×{s.height}
              {s.primary ? " · principal" : ""}
            </small>
            {badgeText ? <span className="smap-badge">{badgeText}</span> : null}
            {on ? <Check size={16} className="smap-tick" aria-hidden="true" /> : null}
          </button>
        );
      })}
    </div>
  );
}
