// The agenda compartment: the coming days' events of the enabled agendas as
// a list, a day, three days or a week, and the management of the agendas
// (shown while there is none, or after the gear button).

import { ChevronLeft, ChevronRight, RefreshCw, Settings2 } from "lucide-react";
import { memo, useEffect, useMemo, useRef, useState } from "react";
import type { Calendar } from "../../core/calendars";
import { newId } from "../../core/ids";
import type { FetchText } from "../../core/weather";
import { swatchFor } from "../../styles/palettes";
import { resolveView, ViewSwitcher } from "../views";
import { addDays, formatClock, formatShortWeekday, startOfDay } from "./days";
import { agendaLookaheadDays } from "./days";
import type { AgendaOccurrence } from "./expand";
import {
  agendaColumnDrawCap,
  agendaDrawCap,
  agendaRedrawMs,
  drawnPart,
  moreText,
  agendaViewShortLabels,
  agendaWindow,
  groupByDay,
  occurrencesOfDay,
  whoAndPlace,
  windowLabel,
  type AgendaView,
} from "./logic";
import { useAgenda } from "./useAgenda";
import "../widgets.css";
import "./agenda.css";

export const ICS_PLACEHOLDER = "https://calendar.google.com/calendar/ical/…/private-…/basic.ics";
const HINT =
  "Ajouter : Google Agenda → Paramètres → l'agenda → « Adresse secrète au format iCal ». Chaque agenda a son lien " +
  "(celui d'une autre personne, c'est à elle de te l'envoyer). Pas à pas détaillé : Personnalisation → Mode d'emploi → " +
  "« Brancher Google Agenda ».";

export interface AgendaWidgetProps {
  calendars: readonly Calendar[];
  onChange: (calendars: Calendar[]) => void;
  view?: unknown;
  onView?: (view: string) => void;
  /** The text fetch (the host's by default). */
  fetch?: FetchText;
}

/** The current time, redrawn every minute. */
function useMinute(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), agendaRedrawMs);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function timeText(o: AgendaOccurrence): string {
  return o.allDay ? "journée" : formatClock(o.start);
}

/** Why an address typed for a new calendar cannot be added; null when it can, or while the field is empty. */
export function calendarAddressProblem(address: string): string | null {
  if (address === "" || address.startsWith("https://")) return null;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(address)?.[1].toLowerCase();
  if (scheme === "http" || scheme === "webcal")
    return "Adresse refusée : seules les adresses https:// sont acceptées (une adresse " + scheme + ":// passe en clair sur le réseau). Remplace « " + scheme + ":// » par « https:// ».";
  if (scheme === "file" || address.startsWith("/") || /^[a-z]:[\\/]/i.test(address))
    return "Adresse refusée : un fichier de cet ordinateur ne peut pas servir d'agenda. Donne l'adresse https:// de l'agenda en ligne (son « adresse secrète au format iCal »).";
  return "Adresse refusée : l'adresse d'un agenda commence par https://.";
}

function AgendaManage({ calendars, onChange, onDone, onReload }: {
  calendars: readonly Calendar[];
  onChange: (calendars: Calendar[]) => void;
  onDone: () => void;
  onReload: () => void;
}) {
  const [name, setName] = useState("");
  const [url, setUrl] = useState("");
  const change = (id: string, patch: Partial<Calendar>) => onChange(calendars.map((c) => (c.id === id ? { ...c, ...patch } : c)));
  const address = url.trim();
  const refused = calendarAddressProblem(address);
  const add = () => {
    const n = calendars.length;
    onChange([
      ...calendars,
      { id: newId(), name: name.trim() !== "" ? name.trim() : `Agenda ${String(n + 1)}`, url: address, color: swatchFor(n), on: true },
    ]);
    setName("");
    setUrl("");
  };
  return (
    <div className="widget agenda manage">
      <div className="wtitle">
        Agendas Google
        {calendars.length > 0 && (
          <button type="button" className="mini" onClick={onDone}>
            terminé
          </button>
        )}
      </div>
      {calendars.map((c) => (
        <div key={c.id} className="acal">
          <input type="checkbox" checked={c.on} aria-label={`Afficher ${c.name}`} onChange={(e) => change(c.id, { on: e.target.checked })} />
          <input type="color" value={c.color} aria-label={`Couleur de ${c.name}`} onChange={(e) => change(c.id, { color: e.target.value })} />
          <input type="text" value={c.name} aria-label="Nom de l'agenda" onChange={(e) => change(c.id, { name: e.target.value })} />
          <button type="button" className="mini" title="Retirer" aria-label="Retirer" onClick={() => onChange(calendars.filter((x) => x.id !== c.id))}>
            ×
          </button>
        </div>
      ))}
      {calendars.length > 0 && (
        <button type="button" className="s-btn" onClick={onReload}>
          <RefreshCw size={13} aria-hidden="true" /> Actualiser maintenant
        </button>
      )}
      <p className="hint">{HINT}</p>
      <input type="text" value={name} placeholder="Nom (ex. Moi, Elle)" aria-label="Nom du nouvel agenda" onChange={(e) => setName(e.target.value)} />
      <input type="url" value={url} placeholder={ICS_PLACEHOLDER} aria-label="Adresse iCal" onChange={(e) => setUrl(e.target.value)} />
      {refused !== null && <p className="hint err">{refused}</p>}
      <button type="button" className="on" disabled={!address.startsWith("https://")} onClick={add}>
        Ajouter cet agenda
      </button>
    </div>
  );
}

// The list and the columns change with the day only: drawn again when their
// occurrences or the date change, not at every minute's redraw.
const ListView = memo(function ListView({ list, now, dots }: { list: AgendaOccurrence[]; now: Date; dots: boolean }) {
  const drawn = drawnPart(list, agendaDrawCap);
  return (
    <>
      {groupByDay([...drawn.items], now).map((g) => (
        <div key={g.label} className="aday">
          <div className="alabel">{g.label}</div>
          {g.items.map((o) => (
            <div key={o.key} className="aev" title={whoAndPlace(o)}>
              {dots && <span className="adot" style={{ background: o.color }} />}
              <span className="atime">{timeText(o)}</span>
              <span className="atitle">{o.title}</span>
            </div>
          ))}
        </div>
      ))}
      {drawn.more > 0 && <p className="hint">{moreText(drawn.more)}</p>}
    </>
  );
});

function DayView({ list, day, now, live }: { list: AgendaOccurrence[]; day: Date; now: Date; live: boolean }) {
  const drawn = drawnPart(occurrencesOfDay(list, day), agendaDrawCap);
  const items = drawn.items;
  const nowAt = live ? items.findIndex((o) => !o.allDay && o.end > now) : -1;
  return (
    <div className="aday-big">
      {items.map((o, i) => (
        <div key={o.key}>
          {i === nowAt && (
            <div className="anow" aria-label="Maintenant">
              {formatClock(now)}
            </div>
          )}
          <div className={live && !o.allDay && o.end <= now ? "aev big past" : "aev big"}>
            <span className="abar" style={{ background: o.color }} />
            <span className="atime">{o.allDay ? "journée" : `${formatClock(o.start)}–${formatClock(o.end)}`}</span>
            <span className="atitle">
              {o.title}
              {o.place !== undefined && <small> {o.place}</small>}
            </span>
          </div>
        </div>
      ))}
      {drawn.more > 0 && <p className="hint">{moreText(drawn.more)}</p>}
    </div>
  );
}

const ColumnsView = memo(function ColumnsView({ list, from, days, now }: { list: AgendaOccurrence[]; from: Date; days: number; now: Date }) {
  const today = startOfDay(now).getTime();
  return (
    <div className={`acols c${String(days)}`}>
      {Array.from({ length: days }, (_, i) => addDays(from, i)).map((day) => (
        <div key={day.getTime()} className={day.getTime() === today ? "acol today" : "acol"}>
          <div className="ach">
            {formatShortWeekday(day)} {day.getDate()}
          </div>
          <DayColumn items={occurrencesOfDay(list, day)} />
        </div>
      ))}
    </div>
  );
});

function DayColumn({ items }: { items: AgendaOccurrence[] }) {
  const drawn = drawnPart(items, agendaColumnDrawCap);
  return (
    <>
      {drawn.items.map((o) => {
        const more = whoAndPlace(o);
        return (
          <div key={o.key} className="aci" style={{ borderColor: o.color }} title={more !== "" ? `${o.title} — ${more}` : o.title}>
            {!o.allDay && <span className="atime">{formatClock(o.start)} </span>}
            {o.title}
          </div>
        );
      })}
      {drawn.more > 0 && <div className="aci more">{moreText(drawn.more)}</div>}
    </>
  );
}

/** What the body draws: the last expansion that matched its view and window, kept while the next one runs. */
interface Shown {
  view: AgendaView;
  from: Date;
  days: number;
  live: boolean;
  list: AgendaOccurrence[];
  errors: string[];
  /** The series read only in part. */
  cut: string[];
}

export function AgendaWidget({ calendars, onChange, view: vw, onView, fetch }: AgendaWidgetProps) {
  const now = useMinute();
  const view = resolveView("agenda", vw) as AgendaView;
  const [offset, setOffset] = useState(0);
  const [manage, setManage] = useState(false);
  useEffect(() => setOffset(0), [view]);
  const win = agendaWindow(view, view === "list" ? 0 : offset, now);
  const { fetched, expanded, busy, reload } = useAgenda(calendars, win, fetch);
  const todayMs = startOfDay(now).getTime();
  const today = useMemo(() => new Date(todayMs), [todayMs]);
  // A new view or window is drawn once its own expansion has answered: the
  // old one stays meanwhile, rather than old occurrences in the new layout.
  const shownRef = useRef<Shown | null>(null);
  if (!busy && fetched !== null && expanded !== null) {
    const last = shownRef.current;
    if (last === null || last.list !== expanded.occurrences || last.view !== view || last.live !== (offset === 0)) {
      shownRef.current = { view, from: win.from, days: win.days, live: offset === 0, list: expanded.occurrences, errors: [...fetched.errors, ...expanded.errors], cut: expanded.cut };
    }
  }
  const shown = shownRef.current;

  if (calendars.length === 0 || manage) {
    return <AgendaManage calendars={calendars} onChange={onChange} onDone={() => setManage(false)} onReload={reload} />;
  }
  const dots = calendars.filter((c) => c.on).length > 1;
  const empty = shown !== null && shown.errors.length === 0 && shown.cut.length === 0 && shown.list.length === 0;
  return (
    <div className={`widget agenda v-${shown?.view ?? view}`} aria-busy={busy}>
      {onView !== undefined && <ViewSwitcher kind="agenda" value={view} onChange={onView} short={agendaViewShortLabels} />}
      <div className="wtitle">
        Agenda
        <button type="button" className="mini" title="Gérer les agendas" aria-label="Gérer les agendas" onClick={() => setManage(true)}>
          <Settings2 size={13} aria-hidden="true" />
        </button>
      </div>
      {view !== "list" && (
        <div className="anav">
          <button type="button" title="Précédent" aria-label="Précédent" onClick={() => setOffset((o) => o - 1)}>
            <ChevronLeft size={14} aria-hidden="true" />
          </button>
          <button type="button" title="Revenir à aujourd'hui" disabled={offset === 0} onClick={() => setOffset(0)}>
            {windowLabel(win)}
          </button>
          <button type="button" title="Suivant" aria-label="Suivant" onClick={() => setOffset((o) => o + 1)}>
            <ChevronRight size={14} aria-hidden="true" />
          </button>
        </div>
      )}
      {shown?.errors.map((e, i) => (
        <p key={i} className="hint err">
          {`Erreur — ${e}`}
        </p>
      ))}
      {shown?.cut.map((c, i) => (
        <p key={i} className="hint warn">
          {c}
        </p>
      ))}
      {shown === null && <p className="hint">Chargement…</p>}
      {shown?.view === "list" && <ListView list={shown.list} now={today} dots={dots} />}
      {shown?.view === "day" && <DayView list={shown.list} day={shown.from} now={now} live={shown.live} />}
      {(shown?.view === "d3" || shown?.view === "week") && <ColumnsView list={shown.list} from={shown.from} days={shown.days} now={today} />}
      {empty && shown.view === "list" && <p className="hint">{`Rien de prévu les ${String(agendaLookaheadDays)} prochains jours.`}</p>}
      {empty && shown.view === "day" && <p className="hint">Rien de prévu ce jour-là.</p>}
    </div>
  );
}
