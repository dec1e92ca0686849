// The tables behind the compartment editor's choices: the desktop presets of
// the pick step, the four contents of a tiles compartment, and the option
// lists of the per-kind rows (the kinds themselves are in ../kinds).

import { AppWindow, FileText, Film, FolderOpen, Image, Monitor, type LucideIcon } from "lucide-react";
import { NEW_GROUP, PSEUDO_ALL, PSEUDO_FAV, isPseudoGroup } from "./constants";

/** One entry of a drop-down list; `undefined` stands for "the key removed". */
export interface Choice<T> {
  value: T;
  label: string;
}

export interface DesktopFolderPreset {
  title: string;
  fType: string;
  caption: string;
  icon: LucideIcon;
}

/** Folder compartments that show a part of the desktop folder. */
export const desktopFolderPresets: readonly DesktopFolderPreset[] = Object.freeze([
  { title: "Mes images", fType: "img,raw", caption: "Photos et images", icon: Image },
  { title: "Mes applications", fType: "lnk,app", caption: "Raccourcis et programmes", icon: AppWindow },
  { title: "Mes documents", fType: "pdf,doc,xls,ppt", caption: "PDF, Word, Excel…", icon: FileText },
  { title: "Mes vidéos", fType: "vid", caption: "Vidéos", icon: Film },
  { title: "Mes dossiers", fType: "dir", caption: "Dossiers posés dessus", icon: FolderOpen },
  { title: "Tout mon Bureau", fType: "all", caption: "Tout, mis à jour seul", icon: Monitor },
]);

export type ContentChoiceId = "own" | "fav" | "all" | "group";

export interface ContentChoiceEntry {
  id: ContentChoiceId;
  name: string;
  caption: string;
}

/** What a tiles compartment shows. */
export const contentChoice: readonly ContentChoiceEntry[] = Object.freeze([
  { id: "own", name: "Mes propres tuiles", caption: "Tu y ajoutes tes applications, fichiers et liens." },
  { id: "fav", name: "Mes favoris", caption: "Toutes les tuiles marquées d'une étoile." },
  { id: "all", name: "Toutes mes tuiles", caption: "Tout ce que tu as ajouté dans Ombrelune." },
  { id: "group", name: "Avancé : un groupe existant", caption: "Montre le même contenu qu'un autre compartiment." },
]);

interface SourceFields {
  own?: unknown;
  source?: unknown;
}

/** The content choice the fields stand for. */
export function contentChoiceOf(values: SourceFields): ContentChoiceId {
  if (values.own === true) return "own";
  if (values.source === PSEUDO_FAV) return "fav";
  if (values.source === PSEUDO_ALL) return "all";
  return "group";
}

/** True when the compartment, as the editor opened it, owned a group of its own. */
export function ownedGroup(initial: SourceFields): string | undefined {
  const source = initial.source;
  if (initial.own !== true || typeof source !== "string" || source === "" || isPseudoGroup(source)) return undefined;
  return source;
}

/** The `own` and `source` a content choice sets, given the fields the editor opened with. */
export function contentValues(
  choice: ContentChoiceId,
  initial: SourceFields,
  groups: readonly string[],
): { own: boolean; source: string } {
  switch (choice) {
    case "own":
      return { own: true, source: ownedGroup(initial) ?? NEW_GROUP };
    case "fav":
      return { own: false, source: PSEUDO_FAV };
    case "all":
      return { own: false, source: PSEUDO_ALL };
    case "group": {
      const source = initial.source;
      const real = groups.filter((g) => !isPseudoGroup(g));
      if (typeof source === "string" && real.includes(source)) return { own: false, source };
      return { own: false, source: real[0] ?? PSEUDO_ALL };
    }
  }
}

// Clock row.
export const clockSizeOptions: readonly Choice<number | undefined>[] = Object.freeze([
  { value: undefined, label: "Habituelle" },
  { value: 0, label: "Automatique (suit la taille du compartiment)" },
  { value: 1, label: "Petite" },
  { value: 2, label: "Moyenne" },
  { value: 3, label: "Grande" },
  { value: 4, label: "Très grande" },
  { value: 5, label: "Immense" },
]);
export const clockAlignOptions: readonly Choice<string>[] = Object.freeze([
  { value: "left", label: "À gauche" },
  { value: "center", label: "Centré" },
  { value: "right", label: "À droite" },
]);
export const clockValignOptions: readonly Choice<string>[] = Object.freeze([
  { value: "top", label: "En haut" },
  { value: "middle", label: "Au milieu" },
  { value: "bottom", label: "En bas" },
]);
export const clockDateOptions: readonly Choice<string>[] = Object.freeze([
  { value: "long", label: "Complète (lundi 2 novembre)" },
  { value: "short", label: "Courte (02/11/2026)" },
  { value: "none", label: "Aucune" },
]);

// Zone rows.
export const zoneStyleOptions: readonly Choice<string>[] = Object.freeze([
  { value: "couleur", label: "Couleur (bandeau coloré)" },
  { value: "minimal", label: "Minimal (trait fin et petit titre)" },
  { value: "ardoise", label: "Ardoise (bandeau sombre)" },
  { value: "survol", label: "Discret (bandeau visible au survol)" },
]);
export const zoneTintOptions: readonly Choice<number>[] = Object.freeze([
  { value: 0, label: "Aucun (transparent)" },
  { value: 10, label: "Très léger (10 %)" },
  { value: 18, label: "Léger (18 %)" },
  { value: 28, label: "Moyen (28 %)" },
  { value: 40, label: "Marqué (40 %)" },
]);

// Slideshow rows.
function everyLabel(seconds: number): string {
  return seconds < 60 ? `${seconds} s` : `${seconds / 60} min`;
}
export const slideEveryOptions: readonly Choice<number>[] = Object.freeze(
  [5, 10, 15, 30, 60, 300, 900].map((n) => ({ value: n, label: everyLabel(n) })),
);
export const slideFitOptions: readonly Choice<string>[] = Object.freeze([
  { value: "cover", label: "Remplir le cadre (recadre)" },
  { value: "contain", label: "Photo entière (bandes)" },
]);

// Folder rows.
export const folderSortOptions: readonly Choice<string>[] = Object.freeze([
  { value: "name", label: "Par nom" },
  { value: "date", label: "Par date" },
  { value: "size", label: "Par taille" },
  { value: "type", label: "Par type" },
]);
export const folderSortDirOptions: readonly Choice<string | undefined>[] = Object.freeze([
  { value: undefined, label: "Sens habituel" },
  { value: "asc", label: "Croissant" },
  { value: "desc", label: "Décroissant" },
]);
export const folderGroupOptions: readonly Choice<string>[] = Object.freeze([
  { value: "none", label: "Sans sections" },
  { value: "type", label: "Sections par type (images, documents, raccourcis…)" },
  { value: "date", label: "Sections par date" },
  { value: "alpha", label: "Sections par lettre" },
]);
export const folderRecentOptions: readonly Choice<number>[] = Object.freeze([
  { value: 0, label: "Toutes dates" },
  { value: 1, label: "Dernières 24 h" },
  { value: 7, label: "7 derniers jours" },
  { value: 30, label: "30 derniers jours" },
  { value: 365, label: "Cette année" },
]);

// Countdown row.
export const digitSizeOptions: readonly Choice<number>[] = Object.freeze([
  { value: 0, label: "Automatique (suit la taille du compartiment)" },
  { value: 1, label: "Petite" },
  { value: 2, label: "Moyenne" },
  { value: 3, label: "Grande" },
]);
