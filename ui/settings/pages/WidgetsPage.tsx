// The page "Widgets": which blocks the simple page shows.

import type { PageSwitch, SettingsValues } from "./shared";

export function WidgetsPage({ s, onChange, Switch }: SettingsValues & { Switch: PageSwitch }) {
  return (
    <>
      <Switch label="Horloge et date" checked={s.widgetClock} onChange={(widgetClock) => onChange({ widgetClock })} />
      <Switch label="Agenda Google" checked={s.widgetAgenda} onChange={(widgetAgenda) => onChange({ widgetAgenda })} />
      <Switch label="Notes rapides" checked={s.widgetNotes} onChange={(widgetNotes) => onChange({ widgetNotes })} />
      <Switch label="Liste de tâches" checked={s.widgetTodo} onChange={(widgetTodo) => onChange({ widgetTodo })} />
    </>
  );
}
