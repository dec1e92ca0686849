// What the settings window shows from other features: the search tables and
// the help pages, the zone settings, the template gallery and the screen map.
// The application root fills them; a piece not given yet is said plainly by
// the settings window.

import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import type { ScreenInfo } from "./commands";

/** One setting the search finds: the page it is on, its label, more words to match. */
export interface SettingsSearchEntry {
  tab: string;
  label: string;
  words: string;
}

/** One help topic the search finds. */
export interface HelpTopicEntry {
  id: string;
  title: string;
  lead: string;
  keywords: string;
}

/** What the help page's actions can ask of the settings window. */
/** The global shortcuts in force, as the user reads them ("" for none). */
export interface ShortcutsInForce {
  hotkey: string;
  deskHotkey: string;
}

export interface SettingsHelpActions {
  go: (page: string, topic?: string) => void;
  identify: () => void;
  testRemind: () => void;
  tour: () => void;
  /** Asks for the zone « Photos » (pictures and raw photos). */
  newZone: () => void;
  /** What the help names for the global shortcuts. */
  keys: ShortcutsInForce;
}

/** `go` for the help buttons of the pages and the help viewer; the default does nothing. */
export const HelpContext = createContext<{ go: (page: string, topic?: string) => void }>({ go: () => {} });

/** The small button that opens a help topic. */
export interface HelpButtonProps {
  topic: string;
  label?: string;
}

/** The map of the screens (the screens feature's), as the settings pages and the zone section use it. */
export interface ScreensMapProps {
  screens: readonly ScreenInfo[];
  /** The keys shown as chosen. */
  selected: readonly string[];
  onPick: (key: string) => void;
  badge?: (screen: ScreenInfo) => string | null | undefined;
  disabled?: (screen: ScreenInfo) => boolean;
  /** The map's accessible name. */
  label: string;
}

export interface SettingsSlots {
  settingsSearchIndex?: readonly SettingsSearchEntry[];
  helpTopics?: readonly HelpTopicEntry[];
  /** The help page's body, on a topic (none: its start). */
  help?: (topic: string | null, setTopic: (topic: string | null) => void, actions: SettingsHelpActions) => ReactNode;
  /** The guided tour drawn over the settings card; `onClose` ends it. */
  tour?: (onClose: () => void) => ReactNode;
  /** The button a page's title carries to open its help topic. */
  HelpButton?: ComponentType<HelpButtonProps>;
  /** Creates a zone with this name for these file types. */
  onNewZone?: (name: string, types: string[]) => void;
  /** The zone settings under the desktop-mode switch. */
  zoneSettings?: ReactNode;
  /** The template gallery of the templates page. */
  templates?: ReactNode;
  /** The map the screens page picks screens on. */
  ScreensMap?: ComponentType<ScreensMapProps>;
}

export const SettingsSlotsContext = createContext<SettingsSlots>({});

export function useSettingsSlots(): SettingsSlots {
  return useContext(SettingsSlotsContext);
}
