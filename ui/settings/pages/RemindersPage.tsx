// The page "Rappels d'agenda": the reminders' switch, way, lead time and
// agendas, and a test reminder.

import { Bell } from "lucide-react";
import { useState } from "react";
import type { Calendar } from "../../core/calendars";
import { AdvancedBlock, SettingSelect } from "../controls";
import { SettingField } from "../SettingField";
import type { PageSwitch } from "./shared";

export type ReminderMode = "both" | "nusk" | "windows";

export interface ReminderValues {
  on: boolean;
  lead: number;
  allDay: boolean;
  mode: ReminderMode;
}

/** The reminder settings, the agendas that may remind, and the test reminder. */
export interface ReminderInputs {
  remind: ReminderValues;
  onRemind: (patch: Partial<ReminderValues>) => void;
  calendars: readonly Calendar[];
  onCalendars: (calendars: Calendar[]) => void;
  sendTestReminder: (mode: ReminderMode) => Promise<boolean>;
}

function TestReminderButton({ mode, send }: { mode: ReminderMode; send: (mode: ReminderMode) => Promise<boolean> }) {
  const [hint, setHint] = useState("");
  const run = async () => {
    const delivered = await send(mode).catch(() => false);
    setHint(
      !delivered
        ? "Rien n'a pu s'afficher : vérifie Paramètres > Système > Notifications."
        : mode === "windows"
          ? "Notification envoyée (regarde en bas à droite de l'écran). Si rien n'apparaît, vérifie Paramètres > Système > Notifications, et le mode « Ne pas déranger »."
          : "Rappel envoyé.",
    );
  };
  return (
    <>
      <button type="button" onClick={() => void run()}>
        <Bell size={14} aria-hidden="true" /> Envoyer une notification de test
      </button>
      {hint && <p className="s-hint">{hint}</p>}
    </>
  );
}

const LEADS: readonly (readonly [string, string])[] = [
  ["5", "5 minutes avant"],
  ["10", "10 minutes avant"],
  ["15", "15 minutes avant"],
  ["30", "30 minutes avant"],
  ["60", "1 h avant"],
  ["120", "2 h avant"],
];

export function RemindersPage({ remind, onRemind, calendars, onCalendars, Switch, sendTestReminder }: ReminderInputs & { Switch: PageSwitch }) {
  const setNotify = (id: string, notify: boolean) => onCalendars(calendars.map((c) => (c.id === id ? { ...c, notify } : c)));
  return (
    <>
      <Switch label="Activer les rappels" checked={remind.on} onChange={(on) => onRemind({ on })} />
      {remind.on && (
        <>
          <SettingField label="Comment me prévenir">
            <SettingSelect
              label="Façon de prévenir"
              value={remind.mode}
              options={[
                ["both", "Les deux (notification Windows et fenêtre au milieu de l'écran)"],
                ["nusk", "Fenêtre au milieu de l'écran (je la ferme quand je veux)"],
                ["windows", "Notification Windows seulement"],
              ]}
              onChange={(mode) => onRemind({ mode: mode as ReminderMode })}
            />
          </SettingField>
          <SettingField label="Me prévenir">
            <SettingSelect label="Délai du rappel" value={String(remind.lead)} options={LEADS} onChange={(lead) => onRemind({ lead: Number(lead) })} />
          </SettingField>
          <AdvancedBlock>
            <Switch label="Événements « toute la journée » : rappel à 8 h" checked={remind.allDay} onChange={(allDay) => onRemind({ allDay })} />
            {calendars.length > 0 ? (
              <SettingField label="Agendas qui déclenchent un rappel">
                {calendars.map((c) =>
                  // A hidden agenda cannot remind: its switch is off and greyed, its stored choice kept.
                  c.on === false ? (
                    <div key={c.id} className="s-cal off">
                      <Switch label={c.name} checked={false} disabled onChange={() => {}} />
                      <span className="s-hint">agenda masqué</span>
                    </div>
                  ) : (
                    <Switch key={c.id} label={c.name} checked={c.notify !== false} onChange={(on) => setNotify(c.id, on)} />
                  ),
                )}
              </SettingField>
            ) : (
              <p className="s-hint">Ajoute d'abord un agenda dans le compartiment « Agenda ».</p>
            )}
          </AdvancedBlock>
        </>
      )}
      <TestReminderButton mode={remind.mode} send={sendTestReminder} />
    </>
  );
}
