// Every compartment kind's facts in one record: its short label (the
// sidebar, a merge entry), its header icon, its entries in the compartment
// editor (the pick step, the "Contenu" list, the rows of its own), the
// smallest size a new one takes, and how the board draws its body. An
// unknown kind is drawn as tiles under the grid icon and named
// "Compartiment".

import {
  CalendarDays,
  CalendarRange,
  ClipboardList,
  Clock,
  CloudSun,
  Cpu,
  EighthNote,
  Folder,
  Globe,
  Hourglass,
  Images,
  LayoutGrid,
  LayoutPanelTop,
  ListTodo,
  StickyNote,
  Timer,
  Zap,
  type LucideIcon,
} from "lucide-react";
import type { ComponentType } from "react";
import type { Panel, PanelKind } from "../core/types";
import type { Choice } from "./editors/choices";
import {
  ActionsRows,
  ClockRows,
  CountdownRows,
  FolderRows,
  SlideshowRows,
  TilesRows,
  WeatherRows,
  ZoneRows,
  type PanelFormProps,
} from "./editors/kindRows";

export interface KindFacts {
  /** The short name: a compartment without a title goes by it. */
  label: string;
  icon: LucideIcon;
  /** The entry of the editor's pick step; none: the kind is not offered there. */
  pick?: { name: string; caption?: string };
  /** The entry of the editor's "Contenu" list. */
  option: string;
  /** The kind's own rows of the editor, drawn under "Contenu", and those drawn under "Affichage". */
  rows?: ComponentType<PanelFormProps>;
  rowsAfterView?: ComponentType<PanelFormProps>;
  /**
   * The smallest size (columns × rows) at which the kind shows its content
   * whole at the window's default size: its buttons, lists and fields are
   * not cut. A new compartment never lands smaller; a kind without one (a
   * clock, a slideshow, a zone) may take the smallest size tried.
   */
  size?: { w: number; h: number };
  /**
   * How the board draws the body: the tile grid of its source, the widget a
   * feature hands over for the kind (a notice while none is), or nothing (a
   * zone lets the desktop's icons show through).
   */
  body: "tiles" | "widget" | "none";
}

/** The kinds, in the order of the editor's "Contenu" list. */
export const panelKinds: Readonly<Record<PanelKind, KindFacts>> = Object.freeze({
  tiles: {
    label: "Tuiles",
    icon: LayoutGrid,
    pick: { name: "Raccourcis", caption: "Tes applications, fichiers et liens." },
    option: "Tuiles (applications, fichiers, liens)",
    rows: TilesRows,
    size: { w: 5, h: 4 },
    body: "tiles",
  },
  clock: {
    label: "Horloge",
    icon: Clock,
    pick: { name: "Horloge et date" },
    option: "Horloge et date",
    rows: ClockRows,
    body: "widget",
  },
  notes: {
    label: "Notes",
    icon: StickyNote,
    pick: { name: "Notes rapides" },
    option: "Notes rapides",
    size: { w: 5, h: 4 },
    body: "widget",
  },
  todo: {
    label: "À faire",
    icon: ListTodo,
    pick: { name: "Liste de tâches" },
    option: "Liste de tâches",
    size: { w: 5, h: 4 },
    body: "widget",
  },
  agenda: {
    label: "Agenda",
    icon: CalendarDays,
    pick: { name: "Agenda Google" },
    option: "Agenda Google",
    size: { w: 6, h: 5 },
    body: "widget",
  },
  music: {
    label: "Musique",
    icon: EighthNote,
    pick: { name: "Lecteur de musique" },
    option: "Lecteur de musique (Spotify, Amazon Music…)",
    size: { w: 6, h: 4 },
    body: "widget",
  },
  zone: {
    label: "Zone",
    icon: LayoutPanelTop,
    option: "Zone du bureau (visible en mode bureau transparent)",
    rows: ZoneRows,
    body: "none",
  },
  weather: {
    label: "Météo",
    icon: CloudSun,
    pick: { name: "Météo et lumière", caption: "Dont l'heure dorée." },
    option: "Météo et lumière (heure dorée)",
    rows: WeatherRows,
    size: { w: 6, h: 5 },
    body: "widget",
  },
  timer: {
    label: "Minuteur",
    icon: Timer,
    pick: { name: "Minuteur et chronomètre" },
    option: "Minuteur, chronomètre, intervalles",
    // Room for the digits, both rows of buttons and the presets from a
    // 1280-pixel window up (6 × 5 cut the presets).
    size: { w: 8, h: 6 },
    body: "widget",
  },
  slideshow: {
    label: "Photos",
    icon: Images,
    pick: { name: "Diaporama de photos" },
    option: "Diaporama de photos",
    rows: SlideshowRows,
    body: "widget",
  },
  system: {
    label: "Ordinateur",
    icon: Cpu,
    pick: { name: "Ordinateur", caption: "Processeur, mémoire, disques." },
    option: "Ordinateur : processeur, mémoire, disques, cartes",
    size: { w: 6, h: 6 },
    body: "widget",
  },
  month: {
    label: "Calendrier",
    icon: CalendarRange,
    pick: { name: "Calendrier du mois" },
    option: "Calendrier du mois",
    size: { w: 6, h: 6 },
    body: "widget",
  },
  countdown: {
    label: "Dates",
    icon: Hourglass,
    pick: { name: "Compte à rebours" },
    option: "Compte à rebours (jours avant une date)",
    rowsAfterView: CountdownRows,
    size: { w: 6, h: 4 },
    body: "widget",
  },
  worldclock: {
    label: "Monde",
    icon: Globe,
    pick: { name: "Heures dans le monde" },
    option: "Heures dans le monde",
    size: { w: 6, h: 4 },
    body: "widget",
  },
  actions: {
    label: "Actions",
    icon: Zap,
    pick: { name: "Actions rapides", caption: "Verrouiller, veille, capture…" },
    option: "Actions rapides (verrouiller, veille, capture…)",
    rows: ActionsRows,
    size: { w: 6, h: 4 },
    body: "widget",
  },
  clipboard: {
    label: "Presse-papiers",
    icon: ClipboardList,
    pick: { name: "Presse-papiers", caption: "Historique des copiés." },
    option: "Historique du presse-papiers",
    size: { w: 6, h: 6 },
    body: "widget",
  },
  folder: {
    label: "Dossier",
    icon: Folder,
    pick: { name: "Dossier Windows", caption: "Le contenu d'un dossier, avec filtres." },
    option: "Dossier Windows",
    rows: FolderRows,
    size: { w: 8, h: 6 },
    body: "widget",
  },
});

/** The order of the pick step, which offers the kinds with a `pick` entry. */
const PICK_ORDER: readonly PanelKind[] = [
  "tiles",
  "folder",
  "clock",
  "month",
  "agenda",
  "weather",
  "todo",
  "notes",
  "timer",
  "countdown",
  "worldclock",
  "music",
  "slideshow",
  "system",
  "actions",
  "clipboard",
];

/** A known kind's facts; none for any other value. */
export function kindFacts(kind: unknown): KindFacts | undefined {
  return typeof kind === "string" && Object.hasOwn(panelKinds, kind) ? panelKinds[kind as PanelKind] : undefined;
}

export function kindIcon(kind: unknown): LucideIcon {
  return kindFacts(kind)?.icon ?? LayoutGrid;
}

/** A compartment's name: its title, else its kind's label, else "Compartiment". */
export function panelLabel(panel: Pick<Panel, "title" | "kind">): string {
  if (typeof panel.title === "string" && panel.title !== "") return panel.title;
  return kindFacts(panel.kind)?.label ?? "Compartiment";
}

export interface KindChoice {
  kind: PanelKind;
  name: string;
  caption?: string;
}

/** The kinds of the pick step, in the order it shows them. */
export const kindChoices: readonly KindChoice[] = Object.freeze(
  PICK_ORDER.flatMap((kind) => {
    const pick = panelKinds[kind].pick;
    return pick ? [{ kind, ...pick }] : [];
  }),
);

/** The "Contenu" list of the form: every kind. */
export const panelKindOptions: readonly Choice<PanelKind>[] = Object.freeze(
  (Object.keys(panelKinds) as PanelKind[]).map((kind) => ({ value: kind, label: panelKinds[kind].option })),
);
