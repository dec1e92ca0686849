// The settings window's pages, in their groups, and the rules that need no
// drawing: the first page, the search's folding and matching.

import {
  Bell,
  Blocks,
  BookOpen,
  Bookmark,
  Image,
  Info,
  Keyboard,
  LayoutGrid,
  LayoutPanelTop,
  Monitor,
  Palette,
  Type,
  type LucideIcon,
} from "lucide-react";
import type { Settings } from "../core/settings";
import type { HelpTopicEntry, SettingsSearchEntry } from "../core/settingsSlots";

export interface SettingsTab {
  id: string;
  icon: LucideIcon;
  label: string;
  intro: string;
  help?: string;
  reset?: readonly (keyof Settings)[];
}

export interface SettingsGroup {
  title: string;
  tabs: readonly SettingsTab[];
}

export const settingsTabs: readonly SettingsGroup[] = [
  {
    title: "Pour commencer",
    tabs: [
      { id: "aide", icon: BookOpen, label: "Mode d'emploi", intro: "Tout comprendre en quelques minutes." },
      { id: "apropos", icon: Info, label: "À propos et mises à jour", intro: "Version, licence et mises à jour du logiciel." },
    ],
  },
  {
    title: "Apparence",
    tabs: [
      {
        id: "theme",
        icon: Palette,
        label: "Thème",
        intro: "Choisis l'ambiance générale : couleurs, transparence et teinte d'accent.",
        reset: ["palette", "surface", "accent"],
      },
      {
        id: "fond",
        icon: Image,
        label: "Fond",
        intro: "L'image ou la couleur qui se trouve derrière tes compartiments.",
        reset: ["background", "gradientFrom", "gradientTo", "gradientAngle", "bgImage", "bgBlur", "bgDim"],
      },
      {
        id: "tuiles",
        icon: LayoutGrid,
        label: "Tuiles et icônes",
        intro: "L'allure de tes tuiles : taille, forme, noms et teinte des icônes.",
        help: "tuile-compartiment",
        reset: ["tileSize", "iconSize", "radius", "tileStyle", "showLabels", "gap", "iconTint", "iconTintColor", "iconTintAmount"],
      },
      {
        id: "texte",
        icon: Type,
        label: "Texte et interface",
        intro: "Police, taille du texte, barre latérale et animations.",
        reset: ["font", "fontScale", "sidebar", "animations"],
      },
      {
        id: "profils",
        icon: Bookmark,
        label: "Modèles",
        intro:
          "Un clic applique un modèle : des compartiments prêts à l'emploi, avec leur thème et leur fond. Les mêmes sont dans « Appliquer un modèle… » du clic droit.",
      },
    ],
  },
  {
    title: "Écrans et bureau",
    tabs: [
      { id: "ecrans", icon: Monitor, label: "Écrans", intro: "Choisis où Ombrelune s'affiche quand tu as plusieurs écrans.", help: "ecrans" },
      {
        id: "zones",
        icon: LayoutPanelTop,
        label: "Mode bureau et zones",
        intro:
          "Fais de Ombrelune ton bureau, ou laisse voir ton vrai bureau Windows avec des zones qui rangent tes icônes.",
        help: "zones",
      },
    ],
  },
  {
    title: "Fonctions",
    tabs: [
      { id: "rappels", icon: Bell, label: "Rappels d'agenda", intro: "Sois prévenu avant chaque événement de tes agendas.", help: "rappels" },
      {
        id: "widgets",
        icon: Blocks,
        label: "Widgets",
        intro: "Petits blocs de la page simple (en dehors des compartiments).",
        reset: ["widgetClock", "widgetNotes", "widgetTodo", "widgetAgenda"],
      },
      {
        id: "raccourcis",
        icon: Keyboard,
        label: "Clavier et fenêtre",
        intro: "Raccourcis clavier et comportement de la fenêtre.",
        help: "raccourcis",
        reset: ["escHides"],
      },
    ],
  },
];

export const allTabs: readonly SettingsTab[] = settingsTabs.flatMap((g) => g.tabs);

export function tabById(id: unknown): SettingsTab | undefined {
  return allTabs.find((t) => t.id === id);
}

export const TAB_KEY = "nusk-settings-tab";
export const TOUR_KEY = "nusk-tour-done";
export const resetUndoMs = 12_000;

function readStorage(key: string): { value: string | null; failed: boolean } {
  try {
    return { value: window.localStorage.getItem(key), failed: false };
  } catch {
    return { value: null, failed: true };
  }
}

export function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Only the remembered page or the tour's end is lost.
  }
}

/** The page the window opens on, and whether the guided tour shows over it. */
export function firstPage(initialTab: unknown): { tab: string; tour: boolean } {
  const tour = readStorage(TOUR_KEY);
  // A failing read counts as a tour already done.
  const tourShown = !tour.failed && tour.value === null;
  if (tabById(initialTab)) return { tab: initialTab as string, tour: tourShown };
  const stored = readStorage(TAB_KEY).value;
  if (tabById(stored)) return { tab: stored as string, tour: tourShown };
  return { tab: tourShown ? "aide" : "theme", tour: tourShown };
}

/** Lower case, accents removed: "Écran" and "ecran" match. */
export function searchFold(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

export interface SearchResults {
  settings: SettingsSearchEntry[];
  help: HelpTopicEntry[];
}

export function searchSettings(
  query: string,
  index: readonly SettingsSearchEntry[],
  topics: readonly HelpTopicEntry[],
): SearchResults {
  const words = searchFold(query).trim().split(/\s+/).filter(Boolean);
  const matches = (text: string) => {
    const folded = searchFold(text);
    return words.every((w) => folded.includes(w));
  };
  return {
    settings: index.filter((e) => matches(`${e.label} ${e.words}`)),
    help: topics.filter((t) => matches(`${t.title} ${t.lead} ${t.keywords}`)),
  };
}
