// The dialog that deletes several layouts one after the other; it stays open
// after each deletion.

import { LayoutDashboard, Trash } from "lucide-react";
import type { Layout } from "../../core/types";
import { DialogFrame } from "../editors/DialogFrame";
import "./layouts.css";

export interface DeleteLayoutsDialogProps {
  layouts: readonly Layout[];
  currentId: string | undefined;
  onDelete: (id: string) => void;
  onClose: () => void;
}

export function DeleteLayoutsDialog({ layouts, currentId, onDelete, onClose }: DeleteLayoutsDialogProps) {
  return (
    <DialogFrame title="Supprimer des dispositions" icon={LayoutDashboard} onClose={onClose}>
      <p className="hint">
        Choisis celles dont tu ne te sers plus. La disposition affichée peut aussi être supprimée : Ombrelune passera à une
        autre.
      </p>
      <div className="lman">
        {layouts.map((l) => (
          <div key={l.id} className="lman-row">
            <span>
              {typeof l.name === "string" ? l.name : ""}
              {l.id === currentId && <small> · affichée</small>}
            </span>
            <button type="button" className="s-btn" disabled={layouts.length < 2} onClick={() => onDelete(l.id)}>
              <Trash size={14} aria-hidden="true" /> Supprimer
            </button>
          </div>
        ))}
      </div>
    </DialogFrame>
  );
}
