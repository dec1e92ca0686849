// The settings page's template gallery: the target screen, the mode chooser,
// one card per template, saving the current look, and export and import.

import { Download, Plus, Upload } from "lucide-react";
import type { ComponentType, ReactNode } from "react";
import { askText } from "../../core/dialogs";
import { hasLook } from "./catalogue";
import { NO_LOOK_TITLE, TemplateDeleteButton, TemplateModeChooser, TemplatePreview } from "./TemplatePicker";
import type { TemplateSettingsProps } from "./useTemplates";
import "./gallery.css";

export const LOOK_NAME_QUESTION = "Nom du modèle d'apparence (ex. Travail, Maison)";
export const SHARE_HINT = "Pour retrouver tes modèles sur un autre ordinateur : exporte-les ici, puis importe le fichier là-bas.";
/** The gallery's own wording, shorter than the picker's. */
export const galleryDeleteQuestion = (name: string) => `Supprimer «${name}» ?`;

/** The settings window's field and list, given by the composition. */
export interface GalleryControls {
  Field: ComponentType<{ label: string; children?: ReactNode }>;
  Select: ComponentType<{
    label: string;
    value: string;
    options: readonly (readonly [string, string])[];
    onChange: (value: string) => void;
  }>;
}

export interface TemplateGalleryProps {
  tp: TemplateSettingsProps;
  /** The settings in force: thumbnails of templates without a look of their own. */
  current: Readonly<Record<string, unknown>>;
  controls: GalleryControls;
}

export function TemplateGallery({ tp, current, controls: { Field, Select } }: TemplateGalleryProps) {
  const lookMode = tp.tplMode === "look";
  const saveLook = async () => {
    const name = await askText(LOOK_NAME_QUESTION);
    if (name !== null) tp.onSaveProfile(name);
  };
  return (
    <>
      {tp.tplScreens.length > 1 && (
        <Field label="Appliquer sur l'écran">
          <Select
            label="Appliquer sur l'écran"
            value={tp.tplScreen}
            options={tp.tplScreens.map((s) => [s.key, s.name] as const)}
            onChange={tp.onTplScreen}
          />
        </Field>
      )}
      <Field label="Ce qu'un clic applique">
        <TemplateModeChooser value={tp.tplMode} onChange={tp.onTplMode} />
      </Field>
      <div className="tgal">
        {tp.tpls.map((t) => {
          const dim = lookMode && !hasLook(t);
          return (
            <div key={t.id} className={dim ? "tcard dim" : "tcard"}>
              <button
                type="button"
                className="tcard-b"
                title={dim ? NO_LOOK_TITLE : typeof t.desc === "string" ? t.desc : undefined}
                onClick={() => void tp.onApplyTpl(t)}
              >
                <TemplatePreview t={t} current={current} />
                <b>{t.name}</b>
                {t.lookOnly === true && <span className="tpl-tag">Apparence seule</span>}
              </button>
              {t.mine === true && (
                <TemplateDeleteButton
                  label={`Supprimer ${t.name}`}
                  question={galleryDeleteQuestion(t.name)}
                  onRemove={() => tp.onDeleteTpl(t.id)}
                />
              )}
            </div>
          );
        })}
      </div>
      <button type="button" className="s-wide" onClick={() => void saveLook()}>
        <Plus size={14} aria-hidden="true" /> Enregistrer mon apparence actuelle (sans les compartiments)
      </button>
      <div className="tshare">
        <button type="button" onClick={() => void tp.onExportTpls()}>
          <Download size={14} aria-hidden="true" /> Exporter mes modèles…
        </button>
        <button type="button" onClick={() => void tp.onImportTpls()}>
          <Upload size={14} aria-hidden="true" /> Importer des modèles…
        </button>
      </div>
      <p className="s-hint">{SHARE_HINT}</p>
    </>
  );
}
