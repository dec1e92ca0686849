// The group editor: name, icon and colour of one tile group.

import { useState } from "react";
import { Folder } from "lucide-react";
import { DialogFrame } from "./DialogFrame";
import { LookRows, optionalText } from "./fields";

export interface GroupEditorInitial {
  name: string;
  emoji?: string;
  color?: string;
  [key: string]: unknown;
}

/** The edited group; `emoji` and `color` are present, undefined when cleared. */
export interface GroupEditResult {
  name: string;
  emoji: string | undefined;
  color: string | undefined;
}

export interface GroupEditorProps {
  initial: GroupEditorInitial;
  onSave: (values: GroupEditResult) => void;
  /** Deletes the group (the deletion asks its own confirmation). */
  onDelete: () => void;
  onClose: () => void;
}

export function GroupEditor({ initial, onSave, onDelete, onClose }: GroupEditorProps) {
  const [values, setValues] = useState<GroupEditResult>(() => ({
    name: typeof initial.name === "string" ? initial.name : "",
    emoji: optionalText(initial.emoji),
    color: optionalText(initial.color),
  }));
  const set = (patch: Partial<GroupEditResult>) => setValues((v) => ({ ...v, ...patch }));
  const name = values.name.trim();

  return (
    <DialogFrame title="Modifier le groupe" icon={Folder} keep onClose={onClose}>
      <label className="srow">
        <span className="slabel">Nom</span>
        <input autoFocus value={values.name} onChange={(e) => set({ name: e.target.value })} />
      </label>
      <LookRows iconLabel="Icône" emoji={values.emoji} color={values.color} onPick={set} />
      <div className="dfoot">
        <button type="button" className="danger" onClick={() => onDelete()}>
          Supprimer le groupe
        </button>
        <span className="spacer" />
        <button type="button" onClick={() => onClose()}>
          Annuler
        </button>
        <button type="button" className="on" disabled={name === ""} onClick={() => onSave({ ...values, name })}>
          Enregistrer
        </button>
      </div>
    </DialogFrame>
  );
}
