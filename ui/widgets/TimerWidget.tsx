// The timer compartment: a countdown timer, a stopwatch with laps, or
// interval training. It counts from the clock, not from its ticks, so a
// throttled page still ends on time at its next tick; at the end it beeps and
// raises an alert window. Its running state is never stored, and any change
// of one of its five settings starts it over.

import { Flag, Pause, Play, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { command, quietly } from "../core/commands";
import {
  beep,
  storedNumber,
  timerBounds,
  timerSettings,
  timerTickMs,
  timerView,
  type TimerConfig,
  type TimerMode,
  type TimerNumberKey,
} from "./timer";
import "./timers.css";

interface Run {
  running: boolean;
  startAt: number;
  acc: number;
  laps: number[];
  done: boolean;
  lastKey: string;
}

const fresh = (): Run => ({ running: false, startAt: 0, acc: 0, laps: [], done: false, lastKey: "" });

const modeTabs: readonly [TimerMode, string][] = [
  ["minuteur", "Minuteur"],
  ["chrono", "Chrono"],
  ["intervalles", "Intervalles"],
];
const presets = [1, 3, 5, 10, 15, 30];

/**
 * A number field that keeps the text as typed while focused: each change that
 * reads as a number stores it rounded and within bounds, and a field left
 * blank takes the minimum.
 */
function NumberField({
  label,
  field,
  value,
  disabled,
  onStore,
}: {
  label: string;
  field: TimerNumberKey;
  value: number;
  disabled: boolean;
  onStore: (n: number) => void;
}) {
  const [text, setText] = useState<string | null>(null);
  const { min, max } = timerBounds[field];
  return (
    <label className="tnum">
      <span>{label}</span>
      <input
        type="number"
        min={min}
        max={max}
        step={1}
        disabled={disabled}
        value={text ?? String(value)}
        onFocus={() => setText(String(value))}
        onChange={(e) => {
          const typed = e.target.value;
          setText(typed);
          const n = Number(typed);
          if (typed.trim() !== "" && Number.isFinite(n)) {
            const stored = storedNumber(field, n);
            if (stored !== value) onStore(stored);
          }
        }}
        onBlur={() => {
          const typed = text ?? "";
          const n = Number(typed);
          if (typed.trim() === "" || !Number.isFinite(n)) {
            if (value !== min) onStore(min);
          }
          setText(null);
        }}
      />
    </label>
  );
}

export function TimerWidget({ cfg = {}, onChange }: { cfg?: TimerConfig; onChange: (cfg: TimerConfig) => void }) {
  const s = timerSettings(cfg);
  const [run, setRun] = useState<Run>(fresh);
  const [now, setNow] = useState(() => Date.now());
  const runRef = useRef(run);
  runRef.current = run;

  // Starting over whenever one of the five settings changes (a new object
  // with the same values, from a sync, a save or an undo, changes nothing).
  const firstSettings = useRef(true);
  useEffect(() => {
    if (firstSettings.current) {
      firstSettings.current = false;
      return;
    }
    setRun(fresh());
  }, [s.mode, s.minutes, s.work, s.rest, s.rounds]);

  useEffect(() => {
    if (!run.running) return;
    const timer = setInterval(() => setNow(Date.now()), timerTickMs);
    return () => clearInterval(timer);
  }, [run.running]);

  const elapsedAt = (r: Run, t: number) => r.acc + (r.running ? t - r.startAt : 0);
  const elapsed = elapsedAt(run, now);
  const view = timerView(s, elapsed, run.laps);

  useEffect(() => {
    const r = runRef.current;
    if (!r.running || view.signalKey === r.lastKey) return;
    const first = r.lastKey === "";
    if (view.ended) {
      beep(3, true);
      setRun({ ...r, lastKey: view.signalKey, done: true, running: false, acc: elapsedAt(r, now) });
      quietly(
        command(
          "show_alert",
          s.mode === "intervalles"
            ? { title: "Séance terminée", body: `${s.rounds} séries faites`, kind: "minuteur" }
            : { title: "Minuteur terminé", body: `${s.minutes} min écoulées`, kind: "minuteur" },
        ),
      );
      return;
    }
    setRun({ ...r, lastKey: view.signalKey });
    if (s.mode === "intervalles" && !first) {
      if (view.phase === "Travail") beep(2, true);
      else if (view.phase === "Repos") beep(1, false);
    }
  });

  const main = () => {
    const t = Date.now();
    setNow(t);
    if (view.ended && !run.running) {
      setRun(fresh());
    } else if (run.running) {
      setRun({ ...run, running: false, acc: elapsedAt(run, t) });
    } else {
      if (s.mode === "intervalles" && run.acc === 0) beep(2, true);
      setRun({ ...run, running: true, startAt: t });
    }
  };
  const set = (key: keyof TimerConfig, value: unknown) => onChange({ ...cfg, [key]: value });

  const label = run.running ? "Pause" : view.ended ? "Recommencer" : "Démarrer";
  const Icon = run.running ? Pause : view.ended ? RotateCcw : Play;
  const classes = ["widget", "timer", run.done ? "done" : "", view.rest ? "rest" : ""].filter(Boolean).join(" ");
  return (
    <div className={classes}>
      <div className="tmodes" role="tablist">
        {modeTabs.map(([id, text]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={s.mode === id}
            className={s.mode === id ? "on" : undefined}
            onClick={() => set("mode", id)}
          >
            {text}
          </button>
        ))}
      </div>
      {view.phase !== undefined && <div className="tphase">{view.phase}</div>}
      <div className="tmain">{view.main}</div>
      {view.sub !== undefined && <div className="tsub">{view.sub}</div>}
      {view.progress !== undefined && (
        <div className="tbar-track">
          <div className="tbar" style={{ width: `${view.progress * 100}%` }} />
        </div>
      )}
      <div className="tctl">
        <button type="button" className="play" title={label} onClick={main}>
          <Icon size={20} /> {label}
        </button>
        {s.mode === "chrono" && (
          <button
            type="button"
            title="Enregistrer un tour"
            disabled={!run.running}
            onClick={() => setRun({ ...run, laps: [...run.laps, elapsedAt(run, Date.now())] })}
          >
            <Flag size={18} /> Tour
          </button>
        )}
        <button type="button" title="Remettre à zéro" onClick={() => setRun(fresh())}>
          <RotateCcw size={18} /> Remettre à zéro
        </button>
      </div>
      {s.mode === "minuteur" && (
        <div className="tset">
          {presets.map((m) => (
            <button
              key={m}
              type="button"
              className={s.minutes === m ? "on" : undefined}
              aria-pressed={s.minutes === m}
              disabled={run.running}
              onClick={() => set("minutes", m)}
            >
              {m} min
            </button>
          ))}
          <NumberField label="Autre" field="minutes" value={s.minutes} disabled={run.running} onStore={(n) => set("minutes", n)} />
        </div>
      )}
      {s.mode === "intervalles" && (
        <div className="tset">
          <NumberField label="Travail (s)" field="work" value={s.work} disabled={run.running} onStore={(n) => set("work", n)} />
          <NumberField label="Repos (s)" field="rest" value={s.rest} disabled={run.running} onStore={(n) => set("rest", n)} />
          <NumberField label="Séries" field="rounds" value={s.rounds} disabled={run.running} onStore={(n) => set("rounds", n)} />
        </div>
      )}
    </div>
  );
}
