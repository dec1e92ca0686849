// The page "Écrans": the screen Ombrelune shows on, the other screens it
// shows on too, and the screens' identification.

import { Monitor } from "lucide-react";
import { useEffect, useState } from "react";
import { command, quietly, type ScreenInfo } from "../../core/commands";
import { useSettingsSlots } from "../../core/settingsSlots";
import { SettingField } from "../SettingField";

/** The document's screen choice: the main screen's key ("" for the primary one) and the extra screens. */
export interface ScreenInputs {
  screen: string;
  onScreen: (key: string) => void;
  extra: readonly string[];
  onExtra: (keys: string[]) => void;
  /** A window on a secondary screen: the extra screens are chosen from the main one. */
  secondary: boolean;
  /** The key of the screen of the window these settings show in; none for the main window and the settings window. */
  own?: string | null;
}

export function ScreensPage({ screen, onScreen, extra, onExtra, desktop, secondary }: ScreenInputs & { desktop: boolean }) {
  const { ScreensMap } = useSettingsSlots();
  const [screens, setScreens] = useState<ScreenInfo[]>([]);
  useEffect(() => {
    let live = true;
    command("list_screens").then(
      (list) => live && setScreens(Array.isArray(list) ? list : []),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  const identify = (
    <div className="s-identify">
      <button type="button" onClick={() => quietly(command("identify_screens"))}>
        <Monitor size={14} aria-hidden="true" /> Identifier les écrans
      </button>
    </div>
  );
  if (screens.length < 2) {
    return (
      <>
        <p className="s-hint">Un seul écran détecté. Si tu en branches un deuxième, tu pourras choisir ici où Ombrelune s'affiche.</p>
        {identify}
      </>
    );
  }
  const main = screens.find((x) => x.key === screen) ?? screens.find((x) => x.primary) ?? screens[0];
  return (
    <>
      <p className="s-hint">Clique sur l'écran où Ombrelune s'affiche (en mode bureau, et quand tu ouvres la fenêtre).</p>
      {ScreensMap ? (
        <ScreensMap
          screens={screens}
          selected={[main.key]}
          onPick={onScreen}
          label="Écran de Ombrelune"
          badge={(x) => (x.key === main.key ? "Ombrelune" : extra.includes(x.key) ? "Ombrelune aussi" : null)}
        />
      ) : (
        <p className="s-hint">La carte des écrans n'est pas disponible dans cette fenêtre.</p>
      )}
      {!secondary && ScreensMap && (
        <SettingField label="Afficher aussi Ombrelune sur les écrans cochés">
          <ScreensMap
            screens={screens}
            selected={extra}
            label="Écrans supplémentaires"
            disabled={(x) => x.key === main.key}
            badge={(x) => (x.key === main.key ? "écran principal de Ombrelune" : null)}
            onPick={(key) => onExtra(extra.includes(key) ? extra.filter((k) => k !== key) : [...extra, key])}
          />
          {!desktop && <p className="s-hint">Ces fenêtres supplémentaires n'apparaissent qu'en mode bureau.</p>}
        </SettingField>
      )}
      {identify}
    </>
  );
}
