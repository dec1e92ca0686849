// The controls the settings pages share: the page frame with its reset
// button, the advanced block, sliders, segmented choices, selects, colour
// dots and key caps.

import { ChevronDown, CircleHelp, RotateCcw, type LucideIcon } from "lucide-react";
import { createContext, useContext, type ReactNode } from "react";
import { keyCaption } from "../core/hotkeys";
import type { Settings } from "../core/settings";
import { HelpContext, useSettingsSlots } from "../core/settingsSlots";
import { hexColorOr } from "./background";
import { SettingField } from "./SettingField";

export interface SettingsPageApi {
  tab: string;
  resetPage: (keys: readonly (keyof Settings)[], title: string) => void;
}

export const SettingsPageContext = createContext<SettingsPageApi>({ tab: "", resetPage: () => {} });

export { HelpContext };

export interface SettingsPageProps {
  id: string;
  icon: LucideIcon;
  title: string;
  intro?: string;
  help?: string;
  reset?: readonly (keyof Settings)[];
  children?: ReactNode;
}

export function SettingsPage({ id, icon: Icon, title, intro, help, reset, children }: SettingsPageProps) {
  const { tab, resetPage } = useContext(SettingsPageContext);
  const { go } = useContext(HelpContext);
  const { HelpButton } = useSettingsSlots();
  if (tab !== id) return null;
  return (
    <section className="s-page" aria-labelledby={`sp-${id}`}>
      <h3 id={`sp-${id}`}>
        <Icon size={18} aria-hidden="true" /> {title}
        {help && HelpButton && <HelpButton topic={help} />}
        {help && !HelpButton && (
          <button type="button" className="s-helpbtn" title="Aide" aria-label={`Aide : ${title}`} onClick={() => go("aide", help)}>
            <CircleHelp size={16} aria-hidden="true" />
          </button>
        )}
      </h3>
      {intro && <p className="s-intro">{intro}</p>}
      <div className="s-body">{children}</div>
      {reset && (
        <div className="s-pagereset">
          <button type="button" onClick={() => resetPage(reset, title)}>
            <RotateCcw size={14} aria-hidden="true" /> Réinitialiser cette page
          </button>
        </div>
      )}
    </section>
  );
}

export function AdvancedBlock({ title = "Réglages avancés", children }: { title?: string; children?: ReactNode }) {
  return (
    <details className="s-adv">
      <summary>{title}</summary>
      <div className="s-adv-body">{children}</div>
    </details>
  );
}

export interface SettingSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  unit: string;
  onChange: (value: number) => void;
}

export function SettingSlider({ label, value, min, max, step = 1, unit, onChange }: SettingSliderProps) {
  const p = max > min ? ((value - min) / (max - min)) * 100 : 0;
  return (
    <SettingField label={label} value={`${value} ${unit}`}>
      <input
        type="range"
        className="s-slider"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        style={{ "--p": `${p}%` } as React.CSSProperties}
        onChange={(e) => onChange(Number(e.currentTarget.value))}
      />
    </SettingField>
  );
}

export interface SegmentedChoiceProps {
  value: string;
  options: readonly (readonly [string, string])[];
  onChange: (value: string) => void;
  label?: string;
}

export function SegmentedChoice({ value, options, onChange, label }: SegmentedChoiceProps) {
  return (
    <div className="seg" role="group" aria-label={label}>
      {options.map(([v, text]) => (
        <button key={v} type="button" className={v === value ? "on" : undefined} aria-pressed={v === value} onClick={() => onChange(v)}>
          {text}
        </button>
      ))}
    </div>
  );
}

export interface SettingSelectProps {
  label: string;
  value: string;
  options: readonly (readonly [string, string])[];
  onChange: (value: string) => void;
}

export function SettingSelect({ label, value, options, onChange }: SettingSelectProps) {
  return (
    <div className="s-select">
      <select aria-label={label} value={value} onChange={(e) => onChange(e.currentTarget.value)}>
        {options.map(([v, text]) => (
          <option key={v} value={v}>
            {text}
          </option>
        ))}
      </select>
      <ChevronDown size={14} aria-hidden="true" />
    </div>
  );
}

/** "#" and six lower-case hexadecimal digits. */
export function normalColor(value: string): string {
  return /^#[0-9a-f]{6}$/i.test(value) ? value.toLowerCase() : value;
}

/**
 * A colour setting's dot. The stored value may come from an imported file:
 * only a "#rrggbb" colour is painted, anything else shows `fallback` (the
 * colour the appearance engine draws in its place).
 */
export function ColorDot({ value, fallback, label, onChange }: { value: unknown; fallback: string; label: string; onChange: (color: string) => void }) {
  const shown = hexColorOr(value, fallback);
  return (
    <label className="s-dot" style={{ background: shown }} title={label}>
      <input type="color" aria-label={label} value={shown} onChange={(e) => onChange(normalColor(e.currentTarget.value))} hidden />
    </label>
  );
}

export function KeyCaps({ combo }: { combo: string }) {
  return (
    <span className="s-keys">
      {combo.split("+").map((part, i) => (
        <kbd key={i} className="key">
          {keyCaption(part)}
        </kbd>
      ))}
    </span>
  );
}
