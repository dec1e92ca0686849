// What the benchmarks read of the program's processes in /proc: the
// program's own process (found by this run's configuration folder) and the
// tree below it (its web and network processes), with each one's CPU time
// and resident memory.
import { readdirSync, readFileSync } from "node:fs";
import { basename } from "node:path";

const TICK = 100; // clock ticks per second of /proc/<pid>/stat on Linux

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const comm = text.slice(text.indexOf("(") + 1, text.lastIndexOf(")"));
    const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
    // rss is in pages of 4 KiB
    return { comm, ppid: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]), rssKib: Number(fields[21]) * 4 };
  } catch {
    return null;
  }
}

/**
 * The program's process: the one whose environment carries this run's
 * configuration folder (its name is the executable's, cut as the kernel cuts it).
 */
export function programPid(configDir) {
  const comm = basename(process.env.OMBRELUNE_EXE ?? "ombrelune").slice(0, 15);
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/comm`, "utf8").trim() !== comm) continue;
      if (readFileSync(`/proc/${name}/environ`, "utf8").split("\0").includes(`XDG_CONFIG_HOME=${configDir}`)) return Number(name);
    } catch {}
  }
  return null;
}

/** The process and all its descendants: pid → {comm, cpuMs, rssKib}. */
export function processTree(root) {
  const all = new Map();
  for (const name of readdirSync("/proc")) if (/^\d+$/.test(name)) {
    const s = stat(name);
    if (s) all.set(Number(name), s);
  }
  const inTree = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, s] of all) if (!inTree.has(pid) && inTree.has(s.ppid)) {
      inTree.add(pid);
      grew = true;
    }
  }
  const tree = new Map();
  for (const pid of inTree) {
    const s = all.get(pid);
    if (s) tree.set(pid, { comm: s.comm, cpuMs: (s.cpu * 1000) / TICK, rssKib: s.rssKib });
  }
  return tree;
}

/** CPU ms of the process and all its descendants, in all and by process name. */
export function treeCpuMs(root) {
  const byName = {};
  let ms = 0;
  for (const p of processTree(root).values()) {
    ms += p.cpuMs;
    byName[p.comm] = (byName[p.comm] ?? 0) + p.cpuMs;
  }
  return { ms, byName };
}
