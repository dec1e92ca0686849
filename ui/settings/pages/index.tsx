// The twelve settings pages, one file each, and what the settings window
// hands them: each page takes only its own inputs.

import { SettingsPage } from "../controls";
import { allTabs } from "../tabs";
import { AboutPage } from "./AboutPage";
import { BackgroundPage } from "./BackgroundPage";
import { HelpPage, type HelpPageProps } from "./HelpPage";
import { KeysPage, type HotkeyInputs } from "./KeysPage";
import { RemindersPage, type ReminderInputs } from "./RemindersPage";
import { ScreensPage, type ScreenInputs } from "./ScreensPage";
import type { PageSwitch, SettingsValues } from "./shared";
import { TemplatesPage } from "./TemplatesPage";
import { TextPage } from "./TextPage";
import { ThemePage } from "./ThemePage";
import { TilesPage } from "./TilesPage";
import { WidgetsPage } from "./WidgetsPage";
import { ZonesPage, type DeskInputs } from "./ZonesPage";

export type { PageSwitch, SettingsValues } from "./shared";
export type { HotkeyInputs } from "./KeysPage";
export type { ReminderInputs, ReminderMode, ReminderValues } from "./RemindersPage";
export type { ScreenInputs } from "./ScreensPage";
export type { DeskInputs } from "./ZonesPage";

/** What the pages need beyond the settings, by page. */
export interface PageInputs extends SettingsValues {
  Switch: PageSwitch;
  keys: HotkeyInputs;
  screens: ScreenInputs;
  desk: DeskInputs;
  reminders: ReminderInputs;
}

function tab(id: string) {
  const t = allTabs.find((x) => x.id === id)!;
  return { id: t.id, icon: t.icon, title: t.label, intro: t.intro, help: t.help, reset: t.reset };
}

/** The twelve pages; only the current one renders. */
export function SettingsPages({ s, onChange, Switch, keys, screens, desk, reminders, help }: PageInputs & { help: HelpPageProps }) {
  const values = { s, onChange };
  const bodies: readonly (readonly [string, React.ReactNode])[] = [
    ["aide", <HelpPage {...help} />],
    ["apropos", <AboutPage {...values} Switch={Switch} />],
    ["theme", <ThemePage {...values} />],
    ["fond", <BackgroundPage {...values} screen={screens.own ?? screens.screen} />],
    ["tuiles", <TilesPage {...values} Switch={Switch} />],
    ["texte", <TextPage {...values} Switch={Switch} />],
    ["profils", <TemplatesPage onChange={onChange} />],
    ["ecrans", <ScreensPage {...screens} desktop={desk.desktop} />],
    ["zones", <ZonesPage {...desk} Switch={Switch} />],
    ["rappels", <RemindersPage {...reminders} Switch={Switch} />],
    ["widgets", <WidgetsPage {...values} Switch={Switch} />],
    ["raccourcis", <KeysPage {...values} {...keys} />],
  ];
  return (
    <>
      {bodies.map(([id, body]) => (
        <SettingsPage key={id} {...tab(id)}>
          {body}
        </SettingsPage>
      ))}
    </>
  );
}
