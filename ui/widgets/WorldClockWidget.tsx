// The world clock: the time in each chosen zone as a list, dials or cards.
// In arrangement mode names are edited, zones removed, and a city typed in
// the add field joins the list as soon as it is recognised.

import { Moon, Sun } from "lucide-react";
import { useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { shortId } from "../core/ids";
import { RemoveButton } from "./CountdownWidget";
import { useNow } from "./useNow";
import { resolveView, ViewSwitcher } from "./views";
import {
  defaultWorldClock,
  isNight,
  localZone,
  lookupZone,
  offsetText,
  resolvedZone,
  offeredZoneIds,
  zoneClock,
  zoneDate,
  zoneName,
  zoneOffset,
  type WorldClockItem,
} from "./worldclock";
import "./timers.css";

export function ClockDial({ hours, minutes }: { hours: number; minutes: number }) {
  return (
    <svg className="wc-dial" viewBox="-50 -50 100 100" aria-hidden="true">
      <circle className="wc-face" r={46} />
      {Array.from({ length: 12 }, (_, t) => (
        <line key={t} className="wc-tick" x1={0} y1={t % 3 === 0 ? -38 : -41} x2={0} y2={-44} transform={`rotate(${30 * t})`} />
      ))}
      <line className="wc-hh" x1={0} y1={4} x2={0} y2={-24} transform={`rotate(${((hours % 12) + minutes / 60) * 30})`} />
      <line className="wc-mh" x1={0} y1={6} x2={0} y2={-36} transform={`rotate(${minutes * 6})`} />
      <circle className="wc-pin" r={2.6} />
    </svg>
  );
}

const two = (n: number) => String(n).padStart(2, "0");

export interface WorldClockWidgetProps {
  items?: WorldClockItem[];
  onChange: (items: WorldClockItem[]) => void;
  editing: boolean;
  view?: string;
  onView?: (view: string) => void;
}

/** How long after an Enter in the add field a replaced text counts as that Enter's doing. */
const ENTER_ECHO_MS = 300;

export function WorldClockWidget({ items, onChange, editing, view, onView }: WorldClockWidgetProps) {
  const now = useNow(false);
  const [adding, setAdding] = useState("");

  const list = items ?? [...defaultWorldClock];
  const shown = resolveView("worldclock", view);
  const here = localZone();
  const listed = new Set(list.map((i) => resolvedZone(i.tz)));
  const offered = offeredZoneIds().filter((z) => !listed.has(resolvedZone(z)));

  const lastEnter = useRef(0);
  /** Adds the zone the text names, if any, and empties the field. */
  const add = (text: string) => {
    const tz = lookupZone(text);
    if (tz === null) return;
    setAdding("");
    if (listed.has(resolvedZone(tz))) return;
    onChange([...list, { id: shortId(), label: zoneName(tz), tz }]);
  };
  // Letters typed are only looked up on Enter: added at each keystroke, a
  // name that begins another ("Lima" on the way to "Limassol") went in, and
  // the emptied field then gave Enter to the suggestion list. A suggestion
  // chosen replaces the whole text and is added at once, unless it comes
  // with an Enter: Enter adds what was typed, never a suggestion merely
  // highlighted.
  const type = (e: ChangeEvent<HTMLInputElement>) => {
    const text = e.target.value;
    setAdding(text);
    const kind = (e.nativeEvent as InputEvent).inputType;
    const typed = typeof kind === "string" && kind !== "" && kind !== "insertReplacementText";
    if (!typed && performance.now() - lastEnter.current > ENTER_ECHO_MS) add(text);
  };
  const onAddKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    lastEnter.current = performance.now();
    add(adding);
  };
  const edit = (id: string, patch: Partial<WorldClockItem>) =>
    onChange(list.map((i) => (i.id === id ? { ...i, ...patch } : i)));

  return (
    <div className={`widget wclock v-${shown}`}>
      {onView !== undefined && <ViewSwitcher kind="worldclock" value={shown} onChange={onView} />}
      {list.map((item) => {
        const { hours, minutes } = zoneClock(now, item.tz);
        const time = `${two(hours)}:${two(minutes)}`;
        const date = zoneDate(now, item.tz);
        const night = isNight(hours);
        const offset = offsetText(zoneOffset(now, item.tz));
        const icon = night ? <Moon size={16} /> : <Sun size={16} />;
        const name = editing ? (
          <input
            className="wc-name"
            aria-label="Nom affiché"
            value={item.label}
            onChange={(e) => edit(item.id, { label: e.target.value })}
          />
        ) : (
          <span>{item.label}</span>
        );
        const remove = editing ? (
          <RemoveButton label={item.label} onClick={() => onChange(list.filter((i) => i.id !== item.id))} />
        ) : null;
        if (shown === "dials") {
          return (
            <div key={item.id} className={night ? "wc-dialbox night" : "wc-dialbox"} title={`${date} · ${offset}`}>
              <ClockDial hours={hours} minutes={minutes} />
              {name}
              <small>{time}</small>
              {remove}
            </div>
          );
        }
        if (shown === "cards") {
          return (
            <div key={item.id} className={night ? "wc-card night" : "wc-card"}>
              {icon}
              <div className="wc-big">{time}</div>
              {name}
              <small>
                {date} · {offset}
              </small>
              {remove}
            </div>
          );
        }
        return (
          <div key={item.id} className="wc-row">
            {icon}
            <span className="wc-t">
              {name}
              <small>{date}</small>
            </span>
            <b className="wc-time">{time}</b>
            {remove}
          </div>
        );
      })}
      {editing && (
        <>
          <input
            className="wc-add"
            placeholder="+ Ajouter une ville (ex. Tokyo, Montréal…)"
            aria-label="Ajouter une ville"
            list="nusk-tz"
            value={adding}
            onChange={type}
            onKeyDown={onAddKey}
          />
          <datalist id="nusk-tz">
            {offered.map((z) => (
              <option key={z} value={zoneName(z)} label={z === here || resolvedZone(z) === resolvedZone(here) ? `${zoneName(z)} (ici)` : zoneName(z)} />
            ))}
          </datalist>
        </>
      )}
    </div>
  );
}
