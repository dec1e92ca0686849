// The colour picker of tiles, groups and compartments: automatic, one of the
// accent swatches, or any colour from the native picker.

import type { CSSProperties } from "react";
import { Check, Plus } from "lucide-react";
import { contrastText } from "../../styles/color";
import { accentSwatches } from "../../styles/palettes";
import "./editors.css";

export interface ColorPickerProps {
  value?: string;
  onPick: (color: string | undefined) => void;
}

/** What the native colour input starts from when there is no usable value. */
export const DEFAULT_CUSTOM_COLOR = "#3b5bdb";

const HEX6 = /^#[0-9a-f]{6}$/i;

export function ColorPicker({ value, onPick }: ColorPickerProps) {
  const chosen = typeof value === "string" && value !== "" ? value : undefined;
  const lower = chosen?.toLowerCase();
  // The native input only takes #rrggbb; anything else would show as black.
  const custom = lower !== undefined && HEX6.test(lower) ? lower : DEFAULT_CUSTOM_COLOR;
  return (
    <div className="s-swatches">
      <button
        type="button"
        className="s-sw auto"
        title="Couleur automatique"
        aria-label="Couleur automatique"
        aria-pressed={chosen === undefined}
        onClick={() => onPick(undefined)}
      />
      {accentSwatches.map((hex) => {
        const on = lower === hex.toLowerCase();
        const style = { background: hex, "--ring": hex } as CSSProperties;
        return (
          <button
            key={hex}
            type="button"
            className="s-sw"
            style={style}
            aria-label={"Couleur " + hex}
            aria-pressed={on}
            onClick={() => onPick(hex)}
          >
            {on ? <Check size={14} color={contrastText(hex)} aria-hidden="true" /> : null}
          </button>
        );
      })}
      <label className="s-sw add" title="Autre couleur">
        <Plus size={14} aria-hidden="true" />
        <input type="color" aria-label="Autre couleur" value={custom} onChange={(event) => onPick(event.target.value)} />
      </label>
    </div>
  );
}
