// The compartment kinds as the sidebar names and draws them: a short French
// label and a header icon per kind; an unknown kind shows the grid icon.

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
import type { Panel, PanelKind } from "../../core/types";

export const kindLabels: Readonly<Record<PanelKind, string>> = Object.freeze({
  tiles: "Tuiles",
  folder: "Dossier",
  clock: "Horloge",
  agenda: "Agenda",
  notes: "Notes",
  todo: "À faire",
  music: "Musique",
  zone: "Zone",
  weather: "Météo",
  timer: "Minuteur",
  slideshow: "Photos",
  system: "Ordinateur",
  month: "Calendrier",
  countdown: "Dates",
  worldclock: "Monde",
  actions: "Actions",
  clipboard: "Presse-papiers",
});

export const kindIcons: Readonly<Record<PanelKind, LucideIcon>> = Object.freeze({
  tiles: LayoutGrid,
  folder: Folder,
  clock: Clock,
  agenda: CalendarDays,
  notes: StickyNote,
  todo: ListTodo,
  music: EighthNote,
  zone: LayoutPanelTop,
  weather: CloudSun,
  timer: Timer,
  slideshow: Images,
  system: Cpu,
  month: CalendarRange,
  countdown: Hourglass,
  worldclock: Globe,
  actions: Zap,
  clipboard: ClipboardList,
});

function own<T>(table: Readonly<Record<string, T>>, key: unknown): T | undefined {
  return typeof key === "string" && Object.hasOwn(table, key) ? table[key] : undefined;
}

export function kindIcon(kind: unknown): LucideIcon {
  return own(kindIcons, kind) ?? LayoutGrid;
}

/** A compartment's name: its title, else its kind's label, else "Compartiment". */
export function panelLabel(panel: Pick<Panel, "title" | "kind">): string {
  if (typeof panel.title === "string" && panel.title !== "") return panel.title;
  return own(kindLabels, panel.kind) ?? "Compartiment";
}
