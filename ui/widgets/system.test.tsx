import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DiskInfo, SysStats } from "../core/commands";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { diskLabel, formatGiB, formatRate, loadLevel, sysStatsPollMs } from "./system";
import { SystemStatsWidget } from "./SystemStatsWidget";

let hidden = false;
beforeEach(() => {
  hidden = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const GIB = 1024 ** 3;

describe("the system compartment's figures", () => {
  it.each<[string, () => string, string]>([
    ["5 368 709 120 bytes", () => formatGiB(5_368_709_120), "5,0 Go"],
    ["214 748 364 800 bytes", () => formatGiB(214_748_364_800), "200 Go"],
    ["just under 100 Go", () => formatGiB(99.94 * GIB), "99,9 Go"],
    ["0 bytes", () => formatGiB(0), "0,0 Go"],
    ["1 572 864 B/s", () => formatRate(1_572_864), "1,5 Mo/s"],
    ["1 500 B/s", () => formatRate(1_500), "1 Ko/s"],
    ["just under 1 Mo/s", () => formatRate(1024 * 1024 - 1), "1024 Ko/s"],
    ["0 B/s", () => formatRate(0), "0 Ko/s"],
    ["load 90", () => loadLevel(90), "hot"],
    ["load 89.9", () => loadLevel(89.9), "warm"],
    ["load 75", () => loadLevel(75), "warm"],
    ["load 74.9", () => loadLevel(74.9), ""],
    ["removable E:\\ named", () => diskLabel(disk({ mount: "E:\\", name: "CLE", removable: true })), "E: CLE (amovible)"],
    ["root folder keeps its slash", () => diskLabel(disk({ mount: "/", name: "" })), "/"],
  ])("%s", (_what, got, want) => expect(got()).toBe(want));
});

function disk(over: Partial<DiskInfo> = {}): DiskInfo {
  return { name: "", mount: "C:\\", total: 500 * GIB, free: 120 * GIB, removable: false, ...over };
}
function stats(disks: DiskInfo[], over: Partial<SysStats> = {}): SysStats {
  return { cpu: 12.4, mem_used: 6 * GIB, mem_total: 16 * GIB, disks, net_down: 1_572_864, net_up: 1_500, ...over };
}

describe("SystemStatsWidget", () => {
  it("draws the bars and opens a volume on a click", async () => {
    const fake = installFakeShell({
      commands: { sys_stats: stats([disk({ name: "Système" })], { cpu: 93.6 }), launch: null },
    });
    const view = render(<SystemStatsWidget />);
    expect(view.container.textContent).toBe("Mesure en cours…");
    await advance(0);
    const bars = [...view.container.querySelectorAll(".sbar")].map((b) => [
      b.querySelector(".sbar-head")?.textContent,
      b.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow"),
      b.querySelector(".sbar-track")?.className,
    ]);
    expect(bars).toEqual([
      [" Processeur94 %", "94", "sbar-track hot"],
      [" Mémoire6,0 Go / 16,0 Go", "38", "sbar-track"],
      [" C: Système120 Go libres", "76", "sbar-track warm"],
    ]);
    expect(view.container.querySelector(".snet")?.textContent).toBe(" 1,5 Mo/s 1 Ko/s");
    const button = view.container.querySelector(".sdisk") as HTMLButtonElement;
    expect(button.title).toBe("Ouvrir C:\\");
    fireEvent.click(button);
    expect(fake.calls("launch").map((c) => c.args)).toEqual([{ target: "C:\\" }]);
  });

  it("announces a removable volume that appears, not those there at the first poll, once per compartment", async () => {
    let answer = stats([disk(), disk({ mount: "F:\\", removable: true })]);
    const fake = installFakeShell({ commands: { sys_stats: () => answer, show_alert: () => Promise.reject("pas de fenêtre") } });
    render(
      <>
        <SystemStatsWidget />
        <SystemStatsWidget />
      </>,
    );
    await advance(0);
    await advance(sysStatsPollMs);
    expect(fake.calls("show_alert")).toEqual([]);

    answer = stats([disk(), disk({ mount: "F:\\", removable: true }), disk({ mount: "E:\\", removable: true, total: 32 * GIB, free: 30.5 * GIB })]);
    await advance(sysStatsPollMs);
    const alert = { title: "Carte ou clé détectée : E:\\", body: "Disque amovible · 32,0 Go (30,5 Go libres)" };
    expect(fake.calls("show_alert").map((c) => c.args)).toEqual([alert, alert]);

    // Still there: no second notice; out and back in: a new one, named by its label.
    await advance(sysStatsPollMs);
    answer = stats([disk()]);
    await advance(sysStatsPollMs);
    answer = stats([disk(), disk({ mount: "E:\\", name: "PHOTOS", removable: true, total: 200 * GIB, free: 0 })]);
    await advance(sysStatsPollMs);
    expect(fake.calls("show_alert").slice(2).map((c) => c.args)).toEqual([
      { title: "Carte ou clé détectée : E:\\", body: "PHOTOS · 200 Go (0,0 Go libres)" },
      { title: "Carte ou clé détectée : E:\\", body: "PHOTOS · 200 Go (0,0 Go libres)" },
    ]);
  });

  it("does not poll while the page is hidden, nor while its last call is unanswered", async () => {
    let answer: (value: SysStats) => void = () => {};
    const fake = installFakeShell({
      commands: { sys_stats: () => new Promise<SysStats>((resolve) => (answer = resolve)) },
    });
    render(<SystemStatsWidget />);
    await advance(sysStatsPollMs * 5);
    expect(fake.calls("sys_stats")).toHaveLength(1);
    await act(async () => answer(stats([])));
    await advance(sysStatsPollMs);
    expect(fake.calls("sys_stats")).toHaveLength(2);
    await act(async () => answer(stats([])));
    hidden = true;
    await advance(sysStatsPollMs * 5);
    expect(fake.calls("sys_stats")).toHaveLength(2);
  });

  it("renders again only when an answer would look different", async () => {
    const answers = [
      stats([disk()]),
      // Bytes and tenths that change no text and no bar by half a per cent.
      stats([disk({ free: 120 * GIB - 4096 })], { cpu: 12.3, mem_used: 6 * GIB + 65_536, net_down: 1_572_900 }),
      stats([disk()], { cpu: 20 }),
    ];
    let next = 0;
    installFakeShell({ commands: { sys_stats: () => answers[Math.min(next++, answers.length - 1)] } });
    let commits = 0;
    const view = render(
      <Profiler id="sys" onRender={() => void commits++}>
        <SystemStatsWidget />
      </Profiler>,
    );
    await advance(0);
    const afterFirst = commits;
    await advance(sysStatsPollMs);
    expect(commits).toBe(afterFirst);
    await advance(sysStatsPollMs);
    expect(commits).toBeGreaterThan(afterFirst);
    expect(view.container.querySelector(".sbar-head")?.textContent).toBe(" Processeur20 %");
  });

  it("says why before the first answer, and keeps the last answer after a failure", async () => {
    let fail = true;
    installFakeShell({ commands: { sys_stats: () => (fail ? Promise.reject("lecteur absent") : stats([])) } });
    const view = render(<SystemStatsWidget />);
    await advance(0);
    expect(view.container.textContent).toBe("Indisponible : lecteur absent");
    fail = false;
    await advance(sysStatsPollMs);
    fail = true;
    await advance(sysStatsPollMs);
    expect(view.container.querySelector(".sbar-head")?.textContent).toBe(" Processeur12 %");
  });
});
