// The system compartment's arithmetic and texts: sizes, rates, load levels,
// volume labels and the notices for a newly inserted removable volume.

import type { DiskInfo, SysStats } from "../core/commands";

export const sysStatsPollMs = 2000;

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

function decimalComma(n: number): string {
  return n.toFixed(1).replace(".", ",");
}

/** Bytes as Go: the whole number from 100 up, else one decimal with a comma. */
export function formatGiB(bytes: number): string {
  const gib = bytes / GIB;
  return `${gib >= 100 ? Math.round(gib) : decimalComma(gib)} Go`;
}

/** Bytes per second as Mo/s (one decimal) from 1 MiB/s up, else whole Ko/s. */
export function formatRate(bytesPerSecond: number): string {
  if (bytesPerSecond >= MIB) return `${decimalComma(bytesPerSecond / MIB)} Mo/s`;
  return `${Math.round(bytesPerSecond / 1024)} Ko/s`;
}

/** The stylesheet's level class of a fill in per cent. */
export function loadLevel(percent: number): "hot" | "warm" | "" {
  if (percent >= 90) return "hot";
  if (percent >= 75) return "warm";
  return "";
}

/** A fill in per cent of a used part of a whole, 0 for an empty whole. */
export function usedPercent(used: number, total: number): number {
  return (used / Math.max(1, total)) * 100;
}

/** The volume's row label: its mount point without a final backslash, its name, whether removable. */
export function diskLabel(d: DiskInfo): string {
  const mount = d.mount.endsWith("\\") ? d.mount.slice(0, -1) : d.mount;
  return `${mount}${d.name !== "" ? ` ${d.name}` : ""}${d.removable ? " (amovible)" : ""}`;
}

export function removableMounts(stats: SysStats): Set<string> {
  return new Set(stats.disks.filter((d) => d.removable).map((d) => d.mount));
}

/** The notices for the removable volumes not in `seen` (none at the first poll, `seen` absent). */
export function newVolumeAlerts(seen: ReadonlySet<string> | undefined, stats: SysStats): { title: string; body: string }[] {
  if (seen === undefined) return [];
  return stats.disks
    .filter((d) => d.removable && !seen.has(d.mount))
    .map((d) => ({
      title: `Carte ou clé détectée : ${d.mount}`,
      body: `${d.name !== "" ? d.name : "Disque amovible"} · ${formatGiB(d.total)} (${formatGiB(d.free)} libres)`,
    }));
}

/** A bar's fill as drawn: half a per cent steps, so a change too small to see draws nothing. */
export function drawnFill(percent: number): number {
  return Math.round(Math.min(100, Math.max(0, percent)) * 2) / 2;
}

/**
 * What the compartment shows of an answer, texts and fills: two answers with
 * the same drawn view look the same, so the second needs no new render.
 */
export function drawnStats(s: SysStats): string {
  return JSON.stringify([
    Math.round(s.cpu),
    drawnFill(s.cpu),
    formatGiB(s.mem_used),
    formatGiB(s.mem_total),
    drawnFill(usedPercent(s.mem_used, s.mem_total)),
    formatRate(s.net_down),
    formatRate(s.net_up),
    s.disks.map((d) => [d.mount, diskLabel(d), formatGiB(d.free), drawnFill(usedPercent(d.total - d.free, d.total))]),
  ]);
}
