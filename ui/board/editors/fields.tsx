// Small form pieces of the editors: a labelled section, a labelled drop-down
// over a table of choices, a row of toggle chips, and the icon and colour rows
// of a tile or a group.

import type { ReactNode } from "react";
import type { Choice } from "./choices";
import { ColorPicker } from "./ColorPicker";
import { IconPicker } from "./IconPicker";

export function Section({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="srow">
      <span className="slabel">{label}</span>
      {children}
    </div>
  );
}


/** A stored text that counts only when it is a non-empty string; undefined otherwise. */
export function optionalText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

export interface SelectRowProps<T> {
  label: string;
  /** The stored value; compared with each choice's value. */
  value: unknown;
  options: readonly Choice<T>[];
  onChange: (value: T) => void;
}

const UNLISTED = "unlisted";

/**
 * A drop-down of typed choices. A value that is none of the choices (written
 * by another version, say) is shown as it is, so the list never pretends to
 * hold a value that would not be saved.
 */
export function SelectRow<T>({ label, value, options, onChange }: SelectRowProps<T>) {
  const index = options.findIndex((o) => o.value === value);
  return (
    <label className="srow">
      <span className="slabel">{label}</span>
      <select
        className="s-select"
        value={index < 0 ? UNLISTED : String(index)}
        onChange={(event) => {
          const option = options[Number(event.target.value)];
          if (option) onChange(option.value);
        }}
      >
        {index < 0 ? (
          <option value={UNLISTED} disabled>
            {String(value)}
          </option>
        ) : null}
        {options.map((option, i) => (
          <option key={i} value={String(i)}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface ChipProps {
  label: string;
  on: boolean;
  title?: string;
  onClick: () => void;
}

export function Chip({ label, on, title, onClick }: ChipProps) {
  return (
    <button type="button" className={on ? "on" : undefined} aria-pressed={on} title={title} onClick={onClick}>
      {label}
    </button>
  );
}

export interface LookRowsProps {
  /** The icon row's label. */
  iconLabel: string;
  emoji: string | undefined;
  color: string | undefined;
  /** One of the two picked; undefined when cleared. */
  onPick: (patch: { emoji: string | undefined } | { color: string | undefined }) => void;
}

/** The icon and colour rows of an item's editor. */
export function LookRows({ iconLabel, emoji, color, onPick }: LookRowsProps) {
  return (
    <>
      <div className="srow">
        <span className="slabel">{iconLabel}</span>
        <IconPicker value={emoji} onPick={(emoji) => onPick({ emoji })} />
      </div>
      <div className="srow">
        <span className="slabel">Couleur</span>
        <ColorPicker value={color} onPick={(color) => onPick({ color })} />
      </div>
    </>
  );
}
