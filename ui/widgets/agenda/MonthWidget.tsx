// The month compartment: a six-week grid with a dot per agenda colour on
// each day, and the events of the chosen day under it. It reads the agendas
// through the page's ten-minute text cache, loads again every ten minutes
// and redraws at local midnight, so "today" moves with the date.

import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { Calendar } from "../../core/calendars";
import type { FetchText } from "../../core/weather";
import { addDays, formatClock, formatLongDate, formatMonthYear, startOfDay } from "./days";
import type { AgendaOccurrence } from "./expand";
import { agendaOccurrences, fetchIcsCached, icsCacheMs, type AgendaText } from "./load";
import { addMonths, dotColors, monthDayOccurrences, monthGrid, monthOf, monthWindow, whoAndPlace } from "./logic";
import "../widgets.css";
import "./agenda.css";

export interface MonthWidgetProps {
  calendars: readonly Calendar[];
  fetch?: FetchText;
}

const DOW = ["L", "M", "M", "J", "V", "S", "D"];

/** Today's 00:00, changed at each local midnight. */
function useToday(): Date {
  const [today, setToday] = useState(() => startOfDay(new Date()));
  useEffect(() => {
    const timer = setTimeout(() => setToday(startOfDay(new Date())), addDays(today, 1).getTime() - Date.now() + 50);
    return () => clearTimeout(timer);
  }, [today]);
  return today;
}

function countText(n: number): string {
  return n === 0 ? "" : `, ${String(n)} événement${n > 1 ? "s" : ""}`;
}

export function MonthWidget({ calendars, fetch }: MonthWidgetProps) {
  const today = useToday();
  const [month, setMonth] = useState(() => monthOf(today));
  const [selected, setSelected] = useState(today);
  const [list, setList] = useState<AgendaOccurrence[]>([]);
  const [round, setRound] = useState(0);
  const loads = useRef(0);
  const enabled = calendars.filter((c) => c.on);
  const loadKey = JSON.stringify(enabled.map((c) => [c.id, c.url, c.color, c.name]));
  const enabledNow = useRef(enabled);
  enabledNow.current = enabled;

  // A day change moves the selection along when it stood on the old today.
  const lastToday = useRef(today);
  useEffect(() => {
    const before = lastToday.current;
    lastToday.current = today;
    if (before.getTime() === today.getTime()) return;
    setSelected((s) => (s.getTime() === before.getTime() ? today : s));
    setMonth((m) => (m.getTime() === monthOf(before).getTime() ? monthOf(today) : m));
  }, [today]);

  useEffect(() => {
    const n = ++loads.current;
    const window = monthWindow(month);
    let reloadTimer: ReturnType<typeof setTimeout> | undefined;
    void (async () => {
      const answers = await Promise.allSettled(enabledNow.current.map(async (calendar): Promise<AgendaText> => ({ calendar, text: await fetchIcsCached(calendar.url, fetch) })));
      if (n !== loads.current) return;
      const texts = answers.flatMap((a) => (a.status === "fulfilled" ? [a.value] : []));
      const expanded = await agendaOccurrences(texts, window);
      if (n !== loads.current) return;
      setList(expanded.occurrences);
      // The next load comes once the texts just kept are past the cache's ten minutes.
      reloadTimer = setTimeout(() => setRound((r) => r + 1), icsCacheMs + 1000);
    })();
    return () => {
      loads.current++;
      clearTimeout(reloadTimer);
    };
  }, [loadKey, month, round, fetch]);

  const cells = monthGrid(month);
  const todayMs = today.getTime();
  const dayList = monthDayOccurrences(list, selected);
  return (
    <div className="widget month">
      <div className="mhead">
        <button type="button" title="Mois précédent" aria-label="Mois précédent" onClick={() => setMonth((m) => addMonths(m, -1))}>
          <ChevronLeft size={14} aria-hidden="true" />
        </button>
        <span className="mname">{formatMonthYear(month)}</span>
        <button type="button" title="Mois suivant" aria-label="Mois suivant" onClick={() => setMonth((m) => addMonths(m, 1))}>
          <ChevronRight size={14} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="mtoday"
          onClick={() => {
            setMonth(monthOf(today));
            setSelected(today);
          }}
        >
          Aujourd'hui
        </button>
      </div>
      <div className="mgrid" role="grid">
        {DOW.map((d, i) => (
          <span key={i} className="mdow">
            {d}
          </span>
        ))}
        {cells.map((day) => {
          const items = monthDayOccurrences(list, day);
          const cls = ["mday"];
          if (day.getMonth() !== month.getMonth()) cls.push("out");
          if (day.getTime() === todayMs) cls.push("today");
          if (day.getTime() === selected.getTime()) cls.push("sel");
          return (
            <button
              key={day.getTime()}
              type="button"
              role="gridcell"
              className={cls.join(" ")}
              aria-label={formatLongDate(day) + countText(items.length)}
              onClick={() => setSelected(day)}
            >
              {day.getDate()}
              <span className="mdots">
                {dotColors(items).map((c) => (
                  <i key={c} style={{ background: c }} />
                ))}
              </span>
            </button>
          );
        })}
      </div>
      <div className="mlist">
        <div className="mlist-title">{formatLongDate(selected)}</div>
        {dayList.length === 0 && <p className="hint">Rien de prévu.</p>}
        {dayList.map((o) => (
          <div key={o.key} className="mev" title={whoAndPlace(o)}>
            <span className="mmark" style={{ background: o.color }} />
            <span className="atime">{o.allDay ? "journée" : formatClock(o.start)}</span>
            <b>{o.title}</b>
          </div>
        ))}
      </div>
    </div>
  );
}
