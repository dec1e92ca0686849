// The template picker as this version has it: the welcome (or the picker's
// title), its hint, and the way to start with a first compartment. The
// ready-made templates are not part of this version, and it says so.

import { LayoutTemplate } from "lucide-react";
import { DialogFrame } from "../editors";
import "./create.css";

export const WELCOME_TITLE = "Bienvenue dans Ombrelune";
export const PICKER_TITLE = "Choisir un modèle";
export const WELCOME_HINT =
  "Choisis un point de départ. Tu pourras tout changer ensuite : déplacer, ajouter ou supprimer des compartiments.";
export const PICKER_HINT =
  "Le modèle est ajouté comme une nouvelle disposition : ton organisation actuelle n'est pas modifiée.";
export const NO_TEMPLATES = "Les modèles tout prêts ne sont pas encore disponibles dans cette version.";
export const NEW_PANEL_ENTRY = "+  Nouveau compartiment…";

export interface TemplatePickerProps {
  /** The welcome has been closed once already. */
  welcomed: boolean;
  /** Opens the compartment editor for a new compartment. */
  onNewPanel: () => void;
  onClose: () => void;
}

export function TemplatePicker({ welcomed, onNewPanel, onClose }: TemplatePickerProps) {
  return (
    <DialogFrame title={welcomed ? PICKER_TITLE : WELCOME_TITLE} icon={LayoutTemplate} wide onClose={onClose}>
      <p className="s-hint">{welcomed ? PICKER_HINT : WELCOME_HINT}</p>
      <p className="tpl-none">{NO_TEMPLATES}</p>
      <div className="dfoot">
        <button type="button" className="on" onClick={onNewPanel}>
          {NEW_PANEL_ENTRY}
        </button>
        <span className="spacer" />
        <button type="button" onClick={onClose}>
          Fermer
        </button>
      </div>
    </DialogFrame>
  );
}
