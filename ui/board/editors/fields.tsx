// Small form pieces of the compartment editor: a labelled drop-down over a
// table of choices, and a row of toggle chips.

import type { Choice } from "./choices";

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
