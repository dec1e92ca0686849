// The add dialog of a tiles compartment: programs and files, folders, or a
// web link, added to the group the compartment shows.

import { AppWindow, FolderOpen, Link, Plus, type LucideIcon } from "lucide-react";
import type { Panel } from "../../core/types";
import { DialogFrame } from "../editors";
import { UNTITLED_PANEL } from "./logic";
import "./create.css";

export const ADD_HINT =
  "Astuce : tu peux aussi glisser un fichier depuis Windows directement sur le compartiment. Ctrl + glisser une tuile la copie dans un autre compartiment.";

export interface AddToPanelDialogProps {
  panel: Panel;
  onFiles: () => void;
  onFolders: () => void;
  onLink: () => void;
  onClose: () => void;
}

function Choice({ icon: Icon, name, caption, onClick }: { icon: LucideIcon; name: string; caption: string; onClick: () => void }) {
  return (
    <button type="button" className="choice ic" onClick={onClick}>
      <Icon size={20} aria-hidden="true" />
      <b>{name}</b>
      <span>{caption}</span>
    </button>
  );
}

export function AddToPanelDialog({ panel, onFiles, onFolders, onLink, onClose }: AddToPanelDialogProps) {
  const title = typeof panel.title === "string" && panel.title !== "" ? panel.title : UNTITLED_PANEL;
  return (
    <DialogFrame title={"Ajouter dans « " + title + " »"} icon={Plus} onClose={onClose}>
      <div className="addopts">
        <Choice icon={AppWindow} name="Un programme ou un fichier" caption="Applications, raccourcis, documents…" onClick={onFiles} />
        <Choice icon={FolderOpen} name="Un dossier" caption="S'ouvre dans l'Explorateur" onClick={onFolders} />
        <Choice icon={Link} name="Un lien web" caption="Un site ou une adresse https://" onClick={onLink} />
      </div>
      <p className="s-hint">{ADD_HINT}</p>
    </DialogFrame>
  );
}
