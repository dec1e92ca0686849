// The system compartment: processor, memory, network rates and one bar per
// volume, polled every 2 s while drawn and visible. A tick while the last
// call is unanswered does nothing, so a slow volume never piles calls up on
// the host's blocking pool. A removable volume that appears raises an alert
// window; a click on a volume opens it.

import { ArrowDown, ArrowUp, Cpu, HardDrive, MemoryStick, Usb } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { command, errorText, quietly, type SysStats } from "../core/commands";
import { startVisibleTick } from "../core/tick";
import {
  diskLabel,
  drawnFill,
  drawnStats,
  formatGiB,
  formatRate,
  loadLevel,
  newVolumeAlerts,
  removableMounts,
  sysStatsPollMs,
  usedPercent,
} from "./system";
import "./system.css";

function StatBar({ icon, label, value, fill }: { icon: ReactNode; label: string; value: string; fill: number }) {
  const level = loadLevel(fill);
  return (
    <div className="sbar">
      <div className="sbar-head">
        <span>
          {icon} {label}
        </span>
        <b>{value}</b>
      </div>
      <div
        className={level ? `sbar-track ${level}` : "sbar-track"}
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(fill)}
        aria-label={label}
      >
        <div style={{ width: `${drawnFill(fill)}%` }} />
      </div>
    </div>
  );
}

export function SystemStatsWidget() {
  const [stats, setStats] = useState<SysStats | null>(null);
  const [error, setError] = useState("");
  const errorShown = useRef(false);
  const seen = useRef<Set<string> | undefined>(undefined);
  const asking = useRef(false);
  const shownText = useRef("");

  useEffect(() => {
    let live = true;
    const poll = () => {
      if (asking.current) return;
      asking.current = true;
      command("sys_stats").then(
        (answer) => {
          asking.current = false;
          if (!live) return;
          // An answer that would look the same draws nothing new: no render at all.
          const text = drawnStats(answer);
          if (text !== shownText.current) {
            shownText.current = text;
            setStats(answer);
          }
          // Only a shown error needs clearing: setting the same state again still renders.
          if (errorShown.current) {
            errorShown.current = false;
            setError("");
          }
          for (const alert of newVolumeAlerts(seen.current, answer)) quietly(command("show_alert", alert));
          seen.current = removableMounts(answer);
        },
        (reason) => {
          asking.current = false;
          if (!live) return;
          errorShown.current = true;
          setError(errorText(reason));
        },
      );
    };
    const stop = startVisibleTick(poll, sysStatsPollMs);
    return () => {
      live = false;
      stop();
    };
  }, []);

  if (stats === null) {
    return (
      <div className="widget sys">
        <div className="hint">{error !== "" ? `Indisponible : ${error}` : "Mesure en cours…"}</div>
      </div>
    );
  }
  return (
    <div className="widget sys">
      <StatBar icon={<Cpu size={14} />} label="Processeur" value={`${Math.round(stats.cpu)} %`} fill={stats.cpu} />
      <StatBar
        icon={<MemoryStick size={14} />}
        label="Mémoire"
        value={`${formatGiB(stats.mem_used)} / ${formatGiB(stats.mem_total)}`}
        fill={usedPercent(stats.mem_used, stats.mem_total)}
      />
      <div className="snet">
        <span title="Réception">
          <ArrowDown size={14} /> {formatRate(stats.net_down)}
        </span>
        <span title="Envoi">
          <ArrowUp size={14} /> {formatRate(stats.net_up)}
        </span>
      </div>
      <div className="sdisks">
        {stats.disks.map((d) => (
          <button
            key={d.mount}
            type="button"
            className="sdisk"
            title={`Ouvrir ${d.mount}`}
            onClick={() => quietly(command("launch", { target: d.mount }))}
          >
            <StatBar
              icon={d.removable ? <Usb size={14} /> : <HardDrive size={14} />}
              label={diskLabel(d)}
              value={`${formatGiB(d.free)} libres`}
              fill={usedPercent(d.total - d.free, d.total)}
            />
          </button>
        ))}
      </div>
    </div>
  );
}
