// The page "Mode bureau et zones": the desktop-mode switch and the zone
// settings (from the slots).

import { useSettingsSlots } from "../../core/settingsSlots";
import type { PageSwitch } from "./shared";

/** Desktop mode, on or off, and the desktop-mode hotkey in force ("" for none). */
export interface DeskInputs {
  desktop: boolean;
  onDesktop: (on: boolean) => void;
  deskHotkey: string;
}

export function ZonesPage({ desktop, onDesktop, deskHotkey, Switch }: DeskInputs & { Switch: PageSwitch }) {
  const { zoneSettings } = useSettingsSlots();
  return (
    <>
      <Switch label="Mode bureau : Ombrelune prend la place de ton bureau" checked={desktop} onChange={onDesktop} />
      <p className="s-hint">
        {deskHotkey === "" ? "Raccourci : aucun (page « Raccourcis »)." : <>Raccourci : <b>{deskHotkey}</b>.</>} Ombrelune se met alors au
        fond, derrière tes autres fenêtres.
      </p>
      {zoneSettings ?? <p className="s-hint">Les réglages des zones ne sont pas encore disponibles dans cette version.</p>}
    </>
  );
}
