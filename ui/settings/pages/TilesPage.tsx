// The page "Tuiles et icônes": tile style and sizes, labels, and the icons' tint.

import { Pipette } from "lucide-react";
import { useEffect, useState } from "react";
import { defaultSettings } from "../../core/settings";
import { hexColorOr, isSafeImageAddress } from "../background";
import { AdvancedBlock, ColorDot, SegmentedChoice, SettingSlider } from "../controls";
import { dominantColors } from "../image";
import { SettingField } from "../SettingField";
import type { PageSwitch, SettingsValues } from "./shared";

/** The system's eye-dropper, where the web view has one. */
interface EyeDropperLike {
  open: () => Promise<{ sRGBHex: string }>;
}
function eyeDropper(): (new () => EyeDropperLike) | undefined {
  return (window as unknown as { EyeDropper?: new () => EyeDropperLike }).EyeDropper;
}

function IconTintSection({ s, onChange }: SettingsValues) {
  const [colors, setColors] = useState<string[]>([]);
  // Only a picture the background may show is read for its colours.
  const wanted = s.iconTint === "custom" && isSafeImageAddress(s.bgImage);
  const tint = hexColorOr(s.iconTintColor, defaultSettings.iconTintColor);
  useEffect(() => {
    setColors([]);
    if (!wanted) return;
    // A result for an image no longer set is dropped.
    let live = true;
    void dominantColors(s.bgImage).then((c) => {
      if (live) setColors(c);
    });
    return () => {
      live = false;
    };
  }, [wanted, s.iconTint, s.bgImage]);
  const Dropper = eyeDropper();
  const pick = async () => {
    if (!Dropper) return;
    try {
      const { sRGBHex } = await new Dropper().open();
      onChange({ iconTint: "custom", iconTintColor: sRGBHex.toLowerCase() });
    } catch {
      // Cancelled: nothing changes.
    }
  };
  return (
    <>
      <SettingField label="Teinte des icônes">
        <SegmentedChoice
          value={s.iconTint}
          options={[["off", "Naturelles"], ["accent", "Accent"], ["custom", "Couleur"]]}
          onChange={(iconTint) => onChange({ iconTint })}
        />
      </SettingField>
      {s.iconTint === "custom" && (
        <>
          <div className="s-row">
            <ColorDot value={s.iconTintColor} fallback={defaultSettings.iconTintColor} label="Couleur des icônes" onChange={(iconTintColor) => onChange({ iconTintColor })} />
            {Dropper && (
              <button type="button" title="Cliquer n'importe où sur l'écran pour prendre sa couleur" onClick={() => void pick()}>
                <Pipette size={14} aria-hidden="true" /> Pipette
              </button>
            )}
          </div>
          {colors.length > 0 && (
            <SettingField label="Couleurs de ton fond d'écran">
              <div className="s-tintchips">
                {colors.map((c) => (
                  <button
                    key={c}
                    type="button"
                    className={c.toLowerCase() === tint.toLowerCase() ? "on" : undefined}
                    style={{ background: c }}
                    title={c}
                    aria-label={`Teinte ${c}`}
                    onClick={() => onChange({ iconTintColor: c })}
                  />
                ))}
              </div>
            </SettingField>
          )}
        </>
      )}
      {s.iconTint !== "off" && (
        <SettingSlider
          label="Intensité de la teinte"
          unit="%"
          min={10}
          max={100}
          step={5}
          value={s.iconTintAmount}
          onChange={(iconTintAmount) => onChange({ iconTintAmount })}
        />
      )}
    </>
  );
}

export function TilesPage({ s, onChange, Switch }: SettingsValues & { Switch: PageSwitch }) {
  return (
    <>
      <SegmentedChoice
        value={s.tileStyle}
        options={[["carte", "Carte"], ["verre", "Verre"], ["minimal", "Sans fond"]]}
        onChange={(tileStyle) => onChange({ tileStyle })}
      />
      <SettingSlider label="Largeur" unit="px" min={76} max={200} value={s.tileSize} onChange={(tileSize) => onChange({ tileSize })} />
      <SettingSlider label="Taille des icônes" unit="px" min={28} max={96} value={s.iconSize} onChange={(iconSize) => onChange({ iconSize })} />
      <AdvancedBlock>
        <SettingSlider label="Arrondi" unit="px" min={0} max={32} value={s.radius} onChange={(radius) => onChange({ radius })} />
        <SettingSlider label="Espacement" unit="px" min={2} max={32} value={s.gap} onChange={(gap) => onChange({ gap })} />
      </AdvancedBlock>
      <Switch label="Afficher les noms" checked={s.showLabels} onChange={(showLabels) => onChange({ showLabels })} />
      <IconTintSection s={s} onChange={onChange} />
    </>
  );
}
