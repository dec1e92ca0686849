// The first step of a new compartment: a part of the desktop folder, a zone
// of the real desktop, or any other kind.

import { command, errorText } from "../../core/commands";
import { notice } from "../../core/dialogs";
import type { PanelKind } from "../../core/types";
import { kindChoices, kindIcon } from "../kinds";
import { desktopFolderPresets, type DesktopFolderPreset } from "./choices";
import { DialogFrame } from "./DialogFrame";
import { DESKTOP_NOT_FOUND, isBlankTitle } from "./folderFields";
import type { PanelEditorValues } from "./values";

export const ZONE_TITLE = "Zone du bureau";
const ZONE_CAPTION =
  "Un cadre posé sur ton vrai Bureau Windows : tes icônes viennent s'y ranger toutes seules, selon des règles (images, documents…). Visible en mode bureau transparent.";

export interface PickStepProps {
  /** Applies a change to the edited values and opens the form. */
  onPicked: (change: (values: PanelEditorValues) => PanelEditorValues) => void;
  onClose: () => void;
}

function ZoneDrawing() {
  return (
    <svg viewBox="0 0 48 32" width="48" height="32" aria-hidden="true">
      <rect x="1" y="1" width="46" height="30" rx="6" fill="none" stroke="currentColor" strokeDasharray="3 2" />
      <rect x="9" y="8" width="8" height="8" fill="currentColor" opacity="0.85" />
      <rect x="20" y="8" width="8" height="8" fill="currentColor" opacity="0.85" />
      <rect x="31" y="8" width="8" height="8" fill="currentColor" opacity="0.85" />
      <rect x="9" y="19" width="8" height="5" fill="currentColor" opacity="0.5" />
    </svg>
  );
}

export function PickStep({ onPicked, onClose }: PickStepProps) {
  const pickPreset = async (preset: DesktopFolderPreset) => {
    let dir: string;
    try {
      dir = await command("desktop_dir");
    } catch (reason) {
      notice(DESKTOP_NOT_FOUND + errorText(reason));
      return;
    }
    onPicked((v) => ({ ...v, kind: "folder", title: preset.title, path: dir, fType: preset.fType, fExclude: false }));
  };
  const pickKind = (kind: PanelKind, name: string) =>
    onPicked((v) => ({ ...v, kind, title: isBlankTitle(v.title) && kind !== "tiles" ? name : v.title }));

  return (
    <DialogFrame title="Nouveau compartiment" keep wide onClose={onClose}>
      <div className="srow">
        <span className="slabel">Montrer une partie de mon Bureau</span>
        <div className="choices cgrid">
          {desktopFolderPresets.map((preset) => (
            <button key={preset.title} type="button" className="choice ic" onClick={() => void pickPreset(preset)}>
              <preset.icon size={20} aria-hidden="true" />
              <b>{preset.title}</b>
              <span>{preset.caption}</span>
            </button>
          ))}
        </div>
      </div>
      <div className="srow">
        <span className="slabel">Ranger les icônes de mon vrai Bureau</span>
        <button
          type="button"
          className="zonecard"
          onClick={() => onPicked((v) => ({ ...v, kind: "zone", title: isBlankTitle(v.title) ? ZONE_TITLE : v.title }))}
        >
          <span className="zc-ico">
            <ZoneDrawing />
          </span>
          <span className="zc-txt">
            <b>{ZONE_TITLE}</b>
            <span>{ZONE_CAPTION}</span>
          </span>
        </button>
      </div>
      <div className="srow">
        <span className="slabel">Ou choisir autre chose</span>
        <div className="choices cgrid compact">
          {kindChoices.map(({ kind, name, caption }) => {
            const Icon = kindIcon(kind);
            return (
              <button key={kind} type="button" className="choice" title={caption} onClick={() => pickKind(kind, name)}>
                <Icon size={16} aria-hidden="true" />
                <b>{name}</b>
              </button>
            );
          })}
        </div>
      </div>
      <div className="dfoot">
        <button type="button" onClick={() => onClose()}>
          Annuler
        </button>
      </div>
    </DialogFrame>
  );
}
