// The menu of a folder entry: open it, show it in the file manager, copy
// its path, hide its type, pin or unpin it.

import { Copy, ExternalLink, EyeOff, FolderOpen, Pin, PinOff } from "lucide-react";
import { categoryOf, fileCategory } from "../../core/categories";
import { writeClipboard } from "../../core/clipboard";
import { command, quietly, type DirEntry } from "../../core/commands";
import { SEPARATOR, type MenuEntry } from "../../core/menu";
import { parentFolder } from "./logic";

export interface EntryMenuState {
  fHide: readonly string[];
  fPins: readonly string[];
  onHide?: (ids: string[]) => void;
  onPins?: (pins: string[]) => void;
  open: (entry: DirEntry) => void;
}

export function entryMenu(entry: DirEntry, { fHide, fPins, onHide, onPins, open }: EntryMenuState): MenuEntry[] {
  const entries: MenuEntry[] = [
    { label: entry.is_dir ? "Ouvrir le dossier" : "Ouvrir", icon: ExternalLink, onClick: () => open(entry) },
    {
      label: "Afficher dans l'Explorateur",
      icon: FolderOpen,
      onClick: () => quietly(command("launch", { target: entry.is_dir ? entry.path : parentFolder(entry.path) })),
    },
    { label: "Copier le chemin", icon: Copy, onClick: () => writeClipboard(entry.path) },
  ];
  if (onHide !== undefined) {
    const id = categoryOf(entry);
    entries.push(SEPARATOR, {
      label: `Masquer : ${fileCategory(id)?.label ?? id}`,
      icon: EyeOff,
      onClick: () => onHide(fHide.includes(id) ? [...fHide] : [...fHide, id]),
    });
  }
  if (onPins !== undefined) {
    const name = entry.name.toLowerCase();
    const pinned = fPins.some((p) => p.toLowerCase() === name);
    entries.push(
      SEPARATOR,
      pinned
        ? { label: "Désépingler", icon: PinOff, onClick: () => onPins(fPins.filter((p) => p.toLowerCase() !== name)) }
        : { label: "Épingler en haut", icon: Pin, onClick: () => onPins([...fPins, entry.name]) },
    );
  }
  return entries;
}
