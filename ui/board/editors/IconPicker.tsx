// The icon picker of tiles and groups: automatic, one of the palette's
// emojis, or a short text of one's own.

import { Sparkles } from "lucide-react";
import { FREE_ICON_UNITS, capUnits, iconPalette } from "./iconPalette";
import "./editors.css";

export interface IconPickerProps {
  value?: string;
  onPick: (icon: string | undefined) => void;
}

export function IconPicker({ value, onPick }: IconPickerProps) {
  const chosen = typeof value === "string" && value !== "" ? value : undefined;
  const own = chosen !== undefined && !iconPalette.includes(chosen) ? chosen : "";
  return (
    <div className="emojis">
      <button
        type="button"
        className={chosen === undefined ? "on" : undefined}
        title="Icône automatique"
        aria-label="Icône automatique"
        aria-pressed={chosen === undefined}
        onClick={() => onPick(undefined)}
      >
        <Sparkles size={16} />
      </button>
      {iconPalette.map((emoji) => (
        <button
          key={emoji}
          type="button"
          className={chosen === emoji ? "on" : undefined}
          aria-pressed={chosen === emoji}
          onClick={() => onPick(emoji)}
        >
          {emoji}
        </button>
      ))}
      <input
        className="emoji-input"
        placeholder="autre…"
        aria-label="Autre icône"
        maxLength={FREE_ICON_UNITS}
        value={own}
        onChange={(event) => {
          const text = capUnits(event.target.value, FREE_ICON_UNITS);
          onPick(text === "" ? undefined : text);
        }}
      />
    </div>
  );
}
