// The compartment editor: for a new compartment a pick step (a part of the
// desktop, a zone, or another kind) and then the form; for an existing one
// the form alone. It edits a copy and hands the whole copy to `onSave`.

import { useCallback, useState } from "react";
import { Settings2, SquarePlus } from "lucide-react";
import type { Geocode } from "./CityField";
import { DialogFrame } from "./DialogFrame";
import { PanelForm } from "./PanelForm";
import { PickStep } from "./PickStep";
import {
  quickActionChoices,
  viewVariantChoices,
  type QuickActionChoice,
  type ViewVariant,
  type ZoneRules,
} from "./rowSources";
import type { PanelEditorValues } from "./values";

export interface PanelEditorProps {
  initial: PanelEditorValues;
  groups: readonly string[];
  isNew: boolean;
  onSave: (values: PanelEditorValues) => void;
  onClose: () => void;
  /** The actions offered to an actions compartment (none: the row is not drawn). */
  quickActions?: readonly QuickActionChoice[];
  /** The views of the kinds that have several (none for a kind: no "Affichage" row). */
  viewVariants?: Readonly<Record<string, readonly ViewVariant[]>>;
  /** The zone rule editor (absent: no rule row for zones). */
  zoneRules?: ZoneRules;
  /** The place search of weather compartments. */
  geocode?: Geocode;
}

export function PanelEditor({
  initial,
  groups,
  isNew,
  onSave,
  onClose,
  quickActions = quickActionChoices,
  viewVariants = viewVariantChoices,
  zoneRules,
  geocode,
}: PanelEditorProps) {
  const [start] = useState<PanelEditorValues>(() => ({ ...initial }));
  const [values, setValues] = useState<PanelEditorValues>(() => ({ ...initial }));
  const [step, setStep] = useState<"pick" | "form">(isNew ? "pick" : "form");
  const update = useCallback((change: (v: PanelEditorValues) => PanelEditorValues) => setValues(change), []);
  const picked = useCallback((change: (v: PanelEditorValues) => PanelEditorValues) => {
    setValues(change);
    setStep("form");
  }, []);

  if (step === "pick") return <PickStep onPicked={picked} onClose={onClose} />;

  return (
    <DialogFrame
      title={isNew ? "Nouveau compartiment" : "Modifier le compartiment"}
      icon={isNew ? SquarePlus : Settings2}
      keep
      wide
      onClose={onClose}
      onEnter={() => onSave(values)}
    >
      {isNew ? (
        <button type="button" className="linklike" onClick={() => setStep("pick")}>
          ← Choisir un autre type
        </button>
      ) : null}
      <PanelForm
        values={values}
        start={start}
        groups={groups}
        update={update}
        quickActions={quickActions}
        viewVariants={viewVariants}
        zoneRules={zoneRules}
        geocode={geocode}
      />
      <div className="dfoot">
        <span className="spacer" />
        <button type="button" onClick={() => onClose()}>
          Annuler
        </button>
        <button type="button" className="on" onClick={() => onSave(values)}>
          {isNew ? "Ajouter" : "Enregistrer"}
        </button>
      </div>
    </DialogFrame>
  );
}
