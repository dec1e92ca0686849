// The page "Clavier et fenêtre": the two global shortcuts, the page's own
// keys, and what Escape does.

import { KeyCaps, SegmentedChoice } from "../controls";
import { HotkeyField } from "../HotkeyField";
import { SettingField } from "../SettingField";
import type { SettingsValues } from "./shared";

/**
 * The global shortcuts in force: showing Ombrelune, and entering or leaving
 * desktop mode ("" for none); with each, the combination the session refused
 * and why ("" when none was).
 */
export interface HotkeyInputs {
  hotkey: string;
  onHotkey: (combo: string) => Promise<void>;
  hotkeyRefused: string;
  deskHotkey: string;
  onDeskHotkey: (combo: string) => Promise<void>;
  deskRefused: string;
}

const IN_APP_KEYS: readonly (readonly [string, string])[] = [
  ["Ctrl+B", "Afficher / masquer la barre latérale (sans effet en mode bureau transparent)."],
  ["Ctrl+J", "Afficher / masquer le bandeau du haut (recherche, « Nouveau », dispositions…). En mode bureau transparent, il apparaît en haut de l'écran."],
  ["Ctrl+Z", "Annuler le dernier changement de compartiments."],
  ["Ctrl+Y", "Rétablir ce qui vient d'être annulé."],
  ["Echap", "Vider la recherche, puis remettre Ombrelune au fond (mode bureau) ou le masquer."],
  ["Shift", "Maintenu pendant qu'on glisse un compartiment sur un autre : le fusionne en onglet."],
];

export function KeysPage({ s, onChange, hotkey, onHotkey, hotkeyRefused, deskHotkey, onDeskHotkey, deskRefused }: SettingsValues & HotkeyInputs) {
  return (
    <>
      <HotkeyField label="Afficher / masquer Ombrelune" hotkey={hotkey} onHotkey={onHotkey} refused={hotkeyRefused} />
      <HotkeyField label="Entrer / sortir du mode bureau" hotkey={deskHotkey} onHotkey={onDeskHotkey} refused={deskRefused} clearable />
      <SettingField label="Raccourcis dans Ombrelune">
        <ul className="s-keylist">
          {IN_APP_KEYS.map(([combo, text]) => (
            <li key={combo}>
              <KeyCaps combo={combo} /> {text}
            </li>
          ))}
        </ul>
        <p className="s-hint">
          Tout est caché et tu ne retrouves plus les menus ? Fais un clic droit sur un compartiment, ou sur l'icône de
          Ombrelune dans la zone de notification de Windows : « Personnaliser… » et « Bandeau du haut » y sont toujours.
        </p>
      </SettingField>
      <SettingField label="Touche Échap">
        <SegmentedChoice
          value={s.escHides ? "masquer" : "vider"}
          options={[["masquer", "Masque la fenêtre"], ["vider", "Vide la recherche"]]}
          onChange={(v) => onChange({ escHides: v === "masquer" })}
        />
      </SettingField>
    </>
  );
}
