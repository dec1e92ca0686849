// The page "Mode bureau et zones": the desktop-mode switch and the zone
// settings (from the slots).

import { useSettingsSlots } from "../../core/settingsSlots";
import type { PageSwitch } from "./shared";

/** Desktop mode, on or off, the desktop-mode hotkey in force ("" for none) and the one the session refused ("" when none). */
export interface DeskInputs {
  desktop: boolean;
  onDesktop: (on: boolean) => void;
  deskHotkey: string;
  deskRefused: string;
}

export function ZonesPage({ desktop, onDesktop, deskHotkey, deskRefused, Switch }: DeskInputs & { Switch: PageSwitch }) {
  const { zoneSettings } = useSettingsSlots();
  return (
    <>
      <Switch label="Mode bureau : Ombrelune prend la place de ton bureau" checked={desktop} onChange={onDesktop} />
      <p className="s-hint">
        {deskHotkey !== "" ? (
          <>
            Raccourci : <b>{deskHotkey}</b>.
          </>
        ) : deskRefused ? (
          `Raccourci : aucun, ta session refuse ${deskRefused} (page « Clavier et fenêtre »).`
        ) : (
          "Raccourci : aucun (page « Clavier et fenêtre »)."
        )}{" "}
        Ombrelune se met alors au fond, derrière tes autres fenêtres.
      </p>
      {zoneSettings ?? <p className="s-hint">Les réglages des zones ne sont pas encore disponibles dans cette version.</p>}
    </>
  );
}
