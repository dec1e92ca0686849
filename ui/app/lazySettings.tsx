// The settings (window and overlay) with the help, the tour and the template
// gallery they hold: loaded the first time they are shown, not with the page,
// so that the board's first paint does not wait for them.

import { useEffect, useState, type ComponentType } from "react";

type SettingsView = ComponentType<{ standalone: boolean }>;

let loaded: SettingsView | null = null;
let loading: Promise<SettingsView> | null = null;

/** Loads the settings' code once; later calls get the same promise. */
export function preloadSettings(): Promise<SettingsView> {
  loading ??= import("./settings").then((m) => (loaded = m.RootSettings));
  return loading;
}

/** The settings, drawn as soon as their code is there (at once once it has been loaded). */
export function RootSettings({ standalone }: { standalone: boolean }) {
  const [View, setView] = useState<SettingsView | null>(() => loaded);
  useEffect(() => {
    if (View !== null) return;
    let live = true;
    void preloadSettings().then((v) => {
      if (live) setView(() => v);
    });
    return () => {
      live = false;
    };
  }, [View]);
  return View === null ? null : <View standalone={standalone} />;
}
