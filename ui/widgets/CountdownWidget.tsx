// The countdown compartment: days left to each of its dates, as a list, big
// cards or compact lines; in arrangement mode dates are added and removed.

import { Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import { shortId } from "../core/ids";
import { countdownLabel, countdownLongDate, daysUntil, sortedCountdowns, type CountdownItem } from "./countdown";
import { resolveView, ViewSwitcher } from "./views";
import "./timers.css";

/** How often the counts are brought up to date (they change at midnight). */
const countdownTickMs = 60_000;

export function RemoveButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="cd-x" aria-label={`Retirer ${label}`} title="Retirer" onClick={onClick}>
      <X size={14} />
    </button>
  );
}

export interface CountdownWidgetProps {
  items?: CountdownItem[];
  onChange: (items: CountdownItem[]) => void;
  editing: boolean;
  view?: string;
  size?: number;
  onView?: (view: string) => void;
}

export function CountdownWidget({ items = [], onChange, editing, view, size, onView }: CountdownWidgetProps) {
  const [now, setNow] = useState(() => new Date());
  const [label, setLabel] = useState("");
  const [date, setDate] = useState("");
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), countdownTickMs);
    return () => clearInterval(timer);
  }, []);

  const shown = resolveView("countdown", view);
  const sized = typeof size === "number" && size >= 1 && size <= 3 ? ` sz${size}` : "";
  const add = () => {
    const text = label.trim();
    if (text === "" || date === "") return;
    onChange([...items, { id: shortId(), label: text, date }]);
    setLabel("");
    setDate("");
  };

  return (
    <div className={`widget cdown v-${shown}${sized}`}>
      {onView !== undefined && <ViewSwitcher kind="countdown" value={shown} onChange={onView} />}
      {editing && (
        <div className="cd-add">
          <input
            type="text"
            placeholder="Quoi ? (ex. Vacances)"
            aria-label="Nom de l'événement"
            value={label}
            onChange={(e) => setLabel(e.target.value)}
          />
          <input type="date" aria-label="Date" value={date} onChange={(e) => setDate(e.target.value)} />
          <button type="button" disabled={label.trim() === "" || date === ""} onClick={add}>
            <Plus size={14} /> Ajouter
          </button>
        </div>
      )}
      {items.length === 0 && (
        <div className="hint">
          {editing
            ? "Aucune date pour l'instant : ajoutes-en une ci-dessus."
            : "Aucune date. Clic droit → « Organiser les compartiments » pour en ajouter."}
        </div>
      )}
      {sortedCountdowns(items).map((item) => {
        const n = daysUntil(item.date, now);
        const state = n < 0 ? " past" : n === 0 ? " today" : "";
        const count = <b className="cd-n">{countdownLabel(n)}</b>;
        const long = countdownLongDate(item.date);
        const remove = editing ? (
          <RemoveButton label={item.label} onClick={() => onChange(items.filter((i) => i.id !== item.id))} />
        ) : null;
        if (shown === "big") {
          return (
            <div key={item.id} className={`cd-card${state}`} title={long}>
              {count}
              <span>{item.label}</span>
              {remove}
            </div>
          );
        }
        if (shown === "compact") {
          return (
            <div key={item.id} className={`cd-line${state}`} title={long}>
              <span>{item.label}</span>
              {count}
              {remove}
            </div>
          );
        }
        return (
          <div key={item.id} className={`cd-row${state}`}>
            {count}
            <span className="cd-t">
              {item.label}
              <small>{long}</small>
            </span>
            {remove}
          </div>
        );
      })}
    </div>
  );
}
