// What the application root offers to every feature inside it.

import { createContext, createElement, useContext, type ReactNode } from "react";
import type { AutostartSwitch } from "./autostart";
import type { ImportSource } from "./backup";
import type { HotkeySetters } from "./hotkeys";
import type { PageIdentity } from "./page";
import type { Settings } from "./settings";
import type { DataDocument, DataUpdate } from "./types";

export interface RootApi extends HotkeySetters {
  /** This window. */
  page: PageIdentity;
  /** The whole document, as rendered. */
  data: DataDocument;
  /** Replaces the whole document; every change of user state goes through it. */
  setData: (update: DataUpdate) => void;
  /** The settings in force: the defaults overlaid by the stored settings. */
  settings: Settings & Record<string, unknown>;
  /** Stores the defaults, then the stored settings, then the patch. */
  patchSettings: (patch: Partial<Settings> & Record<string, unknown>) => void;
  /** Opens the settings window on a page; draws the settings inside this window when it cannot. */
  openSettings: (tab?: unknown) => void;
  /** The settings drawn inside this window because the settings window could not open. */
  settingsOverlay: boolean;
  closeSettingsOverlay: () => void;
  /** Start with the session. */
  autostart: AutostartSwitch;
  /** Writes the whole document to a file the user chooses. */
  exportData: () => Promise<void>;
  /** Replaces the whole document by an export file's; nothing when no file was chosen. */
  importData: (source: ImportSource) => Promise<void>;
  /** Asks for an export file with the native open dialog, then imports it. */
  importFromDialog: () => Promise<void>;
}

export const RootContext = createContext<RootApi | null>(null);

/**
 * The settings in force, apart from the root: they change far less often
 * than the document, so what reads only them (every grid of tiles) is not
 * drawn again at each change of the document, a drag's every move included.
 */
export const SettingsContext = createContext<RootApi["settings"] | null>(null);

/** Provides the root and its settings to what is inside. */
export function RootProvider({ value, children }: { value: RootApi; children?: ReactNode }) {
  return createElement(
    RootContext.Provider,
    { value },
    createElement(SettingsContext.Provider, { value: value.settings }, children),
  );
}

/** The application root's operations; only inside `AppRoot`. */
export function useRoot(): RootApi {
  const root = useContext(RootContext);
  if (root === null) throw new Error("useRoot outside AppRoot");
  return root;
}

/** The settings in force; only inside `AppRoot`. */
export function useSettings(): RootApi["settings"] {
  const settings = useContext(SettingsContext);
  if (settings === null) throw new Error("useSettings outside AppRoot");
  return settings;
}
