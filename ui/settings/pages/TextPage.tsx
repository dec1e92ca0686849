// The page "Texte et interface": font, text size, sidebar and animations.

import { fontChoices } from "../../styles/palettes";
import { SegmentedChoice, SettingSelect, SettingSlider } from "../controls";
import { SettingField } from "../SettingField";
import type { PageSwitch, SettingsValues } from "./shared";

export function TextPage({ s, onChange, Switch }: SettingsValues & { Switch: PageSwitch }) {
  return (
    <>
      <SettingField label="Police">
        <SettingSelect
          label="Police"
          value={s.font}
          options={Object.entries(fontChoices).map(([id, f]) => [id, f.name] as const)}
          onChange={(font) => onChange({ font })}
        />
      </SettingField>
      <SettingSlider label="Taille du texte" unit="%" min={80} max={140} step={5} value={s.fontScale} onChange={(fontScale) => onChange({ fontScale })} />
      <SettingField label="Barre latérale">
        <SegmentedChoice
          value={s.sidebar}
          options={[["complete", "Complète"], ["compacte", "Compacte"], ["masquee", "Masquée"]]}
          onChange={(sidebar) => onChange({ sidebar })}
        />
      </SettingField>
      <Switch label="Animations" checked={s.animations} onChange={(animations) => onChange({ animations })} />
    </>
  );
}
