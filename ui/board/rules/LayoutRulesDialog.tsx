// The dialog of the automatic layout rules: the engine's switch, then one
// block per rule (layout, days, hours, application). Every change hands the
// whole new list to `onChange`.

import { Timer, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { command } from "../../core/commands";
import { newId } from "../../core/ids";
import { DialogFrame } from "../editors/DialogFrame";
import { Switch } from "../editors/Switch";
import { OWN_EXECUTABLE, ruleDetectDelayMs, weekdayLetters, weekdayOrder, type LayoutRule } from "./logic";
import "../layouts/layouts.css";

export interface LayoutRulesDialogProps {
  rules: readonly LayoutRule[];
  layouts: readonly { id: string; name: string }[];
  enabled: boolean;
  onToggle: (on: boolean) => void;
  onChange: (rules: LayoutRule[]) => void;
  onClose: () => void;
  /** The executable in front (tests). */
  activeApp?: () => Promise<string | null>;
}

const realActiveApp = () => command("active_app");

export function LayoutRulesDialog({ rules, layouts, enabled, onToggle, onChange, onClose, activeApp = realActiveApp }: LayoutRulesDialogProps) {
  const [status, setStatus] = useState<string | null>(null);
  // "Détecter" writes into the list as it is when the answer comes.
  const latest = useRef({ rules, onChange });
  latest.current = { rules, onChange };
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  const patch = (id: string, fields: Partial<LayoutRule>) => onChange(rules.map((r) => (r.id === id ? { ...r, ...fields } : r)));

  const detect = (id: string) => {
    setStatus("Passe maintenant sur l'application voulue… (4 secondes)");
    const timer = setTimeout(async () => {
      let app: unknown = null;
      try {
        app = await activeApp();
      } catch {
        app = null;
      }
      if (typeof app !== "string" || app === "" || app === OWN_EXECUTABLE) {
        setStatus("Aucune autre application détectée : réessaie.");
        return;
      }
      const now = latest.current;
      if (now.rules.some((r) => r.id === id)) {
        now.onChange(now.rules.map((r) => (r.id === id ? { ...r, app } : r)));
      }
      setStatus("Détectée : " + app);
    }, ruleDetectDelayMs);
    timers.current.push(timer);
  };

  const addRule = () => {
    if (layouts.length === 0) return;
    onChange([...rules, { id: newId(), layoutId: layouts[0].id, on: true, days: [], from: "", to: "", app: "" }]);
  };

  return (
    <DialogFrame title="Règles automatiques" icon={Timer} wide onClose={onClose}>
      <Switch label="Changer de disposition automatiquement" checked={enabled} onChange={onToggle} />
      <p className="hint">
        Dès qu'une règle devient vraie, sa disposition s'affiche. Tu peux ensuite choisir une autre disposition à la main :
        elle reste jusqu'à ce qu'une autre règle se déclenche. Si plusieurs règles correspondent, la plus précise gagne.
      </p>
      {rules.map((rule) => (
        <div key={rule.id} className="rule">
          <div className="rule-top">
            <input type="checkbox" title="Règle active" checked={rule.on} onChange={(e) => patch(rule.id, { on: e.target.checked })} />
            <span>Afficher</span>
            <select aria-label="Disposition" value={rule.layoutId} onChange={(e) => patch(rule.id, { layoutId: e.target.value })}>
              {layouts.map((l) => (
                <option key={l.id} value={l.id}>
                  {l.name}
                </option>
              ))}
            </select>
            <button type="button" className="lx" title="Supprimer la règle" onClick={() => onChange(rules.filter((r) => r.id !== rule.id))}>
              <X size={14} aria-hidden="true" />
            </button>
          </div>
          <div className="rule-row">
            <span className="rl">Jours</span>
            {weekdayOrder.map((day) => {
              const on = rule.days.includes(day);
              return (
                <button
                  key={day}
                  type="button"
                  className={on ? "day on" : "day"}
                  aria-pressed={on}
                  title={rule.days.length === 0 ? "Aucun jour coché = tous les jours" : undefined}
                  onClick={() => patch(rule.id, { days: on ? rule.days.filter((d) => d !== day) : [...rule.days, day] })}
                >
                  {weekdayLetters[day]}
                </button>
              );
            })}
          </div>
          <div className="rule-row">
            <span className="rl">Heures</span>
            <input type="time" aria-label="De" value={rule.from} onChange={(e) => patch(rule.id, { from: e.target.value })} />
            <span>→</span>
            <input type="time" aria-label="À" value={rule.to} onChange={(e) => patch(rule.id, { to: e.target.value })} />
            {(rule.from !== "" || rule.to !== "") && (
              <button type="button" className="s-btn" onClick={() => patch(rule.id, { from: "", to: "" })}>
                toute la journée
              </button>
            )}
          </div>
          <div className="rule-row">
            <span className="rl">Appli</span>
            <input
              type="text"
              aria-label="Application"
              placeholder="ex. lightroom.exe (facultatif)"
              value={rule.app}
              onChange={(e) => patch(rule.id, { app: e.target.value })}
            />
            <button type="button" className="s-btn" onClick={() => detect(rule.id)}>
              Détecter
            </button>
          </div>
        </div>
      ))}
      {status !== null && <p className="hint">{status}</p>}
      {layouts.length > 0 && (
        <button type="button" className="s-btn" onClick={addRule}>
          + Ajouter une règle
        </button>
      )}
      <div className="dfoot">
        <button type="button" className="on" onClick={onClose}>
          Terminé
        </button>
      </div>
    </DialogFrame>
  );
}
