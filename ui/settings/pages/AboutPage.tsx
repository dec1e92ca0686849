// The page "À propos et mises à jour", on the automatic update check's setting.

import { AboutSection } from "../AboutSection";
import type { PageSwitch, SettingsValues } from "./shared";

export function AboutPage({ s, onChange, Switch }: SettingsValues & { Switch: PageSwitch }) {
  return <AboutSection auto={s.autoUpdate} onAuto={(autoUpdate) => onChange({ autoUpdate })} Switch={Switch} />;
}
