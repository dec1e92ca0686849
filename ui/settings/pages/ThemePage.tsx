// The page "Thème": ambiance, palette and accent colour.

import { Check, Plus } from "lucide-react";
import { defaultSettings } from "../../core/settings";
import { contrastText } from "../../styles/color";
import { accentSwatches, paletteTable } from "../../styles/palettes";
import { hexColorOr } from "../background";
import { SegmentedChoice } from "../controls";
import { SettingField } from "../SettingField";
import type { SettingsValues } from "./shared";

function PaletteButton({ id, active, accent, onPick }: { id: string; active: boolean; accent: string; onPick: () => void }) {
  const p = paletteTable[id];
  return (
    <button type="button" className={active ? "s-pal on" : "s-pal"} aria-pressed={active} onClick={onPick}>
      <span className="pv" style={{ background: p.bg, borderColor: p.border }}>
        <span className="side" style={{ background: p.panel }} />
        {[70, 55].map((w, i) => (
          <span key={w} className="tl" style={{ background: p.tile, borderColor: p.border }}>
            <span style={{ background: p.text, width: `${w}%` }} />
            <span style={{ background: p.muted, width: "40%" }} />
            {i === 0 && <span className="dot" style={{ background: accent }} />}
          </span>
        ))}
      </span>
      <span className="nm">{p.name}</span>
      {active && <Check size={14} aria-hidden="true" />}
    </button>
  );
}

export function ThemePage({ s, onChange }: SettingsValues) {
  const accent = hexColorOr(s.accent, defaultSettings.accent);
  const swatches = accentSwatches.some((c) => c.toLowerCase() === accent.toLowerCase()) ? accentSwatches : [...accentSwatches, accent];
  return (
    <>
      <SettingField label="Ambiance">
        <SegmentedChoice
          value={s.surface}
          options={[["sobre", "Sobre"], ["verre", "Verre"], ["cristal", "Cristal"]]}
          onChange={(surface) => onChange({ surface })}
        />
        {s.surface !== "sobre" && s.background === "uni" && (
          <p className="s-hint">Le verre est bien plus beau sur un fond en image ou en dégradé : il floute ce qu'il y a derrière.</p>
        )}
      </SettingField>
      <SettingField label="Palette">
        <div className="s-pals">
          {Object.keys(paletteTable).map((id) => (
            <PaletteButton key={id} id={id} active={s.palette === id} accent={accent} onPick={() => onChange({ palette: id })} />
          ))}
        </div>
      </SettingField>
      <SettingField label="Couleur d'accent">
        <div className="s-swatches">
          {swatches.map((c) => {
            const on = c.toLowerCase() === accent.toLowerCase();
            return (
              <button
                key={c}
                type="button"
                className={on ? "s-sw on" : "s-sw"}
                style={{ background: c, "--ring": c } as React.CSSProperties}
                aria-label={`Accent ${c}`}
                aria-pressed={on}
                onClick={() => onChange({ accent: c })}
              >
                {on && <Check size={14} color={contrastText(c)} aria-hidden="true" />}
              </button>
            );
          })}
          <label className="s-sw add" title="Choisir une autre couleur">
            <Plus size={14} aria-hidden="true" />
            <input type="color" aria-label="Autre couleur d'accent" value={accent} onChange={(e) => onChange({ accent: e.currentTarget.value.toLowerCase() })} hidden />
          </label>
        </div>
      </SettingField>
    </>
  );
}
