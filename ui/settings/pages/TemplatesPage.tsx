// The page "Modèles": the template gallery (from the slots) and the reset of
// every visual setting.

import { RotateCcw } from "lucide-react";
import { confirmBox } from "../../core/dialogs";
import { defaultSettings } from "../../core/settings";
import { useSettingsSlots } from "../../core/settingsSlots";
import { AdvancedBlock } from "../controls";
import type { SettingsValues } from "./shared";

export function TemplatesPage({ onChange }: Pick<SettingsValues, "onChange">) {
  const { templates } = useSettingsSlots();
  const resetAll = async () => {
    if (await confirmBox("Rétablir tous les réglages visuels ?")) onChange({ ...defaultSettings });
  };
  return (
    <>
      {templates ?? <p className="s-hint">La galerie des modèles n'est pas encore disponible dans cette version.</p>}
      <AdvancedBlock title="Tout réinitialiser">
        <p className="s-hint">
          Remet tous les réglages visuels (thème, fond, tuiles, texte, widgets) aux valeurs d'origine. Tes tuiles et
          compartiments ne sont pas touchés.
        </p>
        <button type="button" className="s-danger" onClick={() => void resetAll()}>
          <RotateCcw size={14} aria-hidden="true" /> Tout réinitialiser
        </button>
      </AdvancedBlock>
    </>
  );
}
