import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import { formatTimer, resetBeepForTests, type TimerConfig } from "./timer";
import { TimerWidget } from "./TimerWidget";

// A fake audio context: records each tone's frequency and start time; the
// context starts suspended, as the engine leaves it before a gesture.
let tones: { freq: number; at: number }[] = [];
class FakeAudioContext {
  state = "suspended";
  currentTime = 0;
  destination = {};
  resume() {
    this.state = "running";
    return Promise.resolve();
  }
  createOscillator() {
    const osc = {
      frequency: { value: 0 },
      connect: () => {},
      start: (at: number) => {
        if (this.state !== "running") throw new Error("scheduled on a suspended context");
        tones.push({ freq: osc.frequency.value, at });
      },
      stop: () => {},
    };
    return osc;
  }
  createGain() {
    return { gain: { setValueAtTime: () => {}, exponentialRampToValueAtTime: () => {} }, connect: () => {} };
  }
}

let fake: FakeShell;
beforeEach(() => {
  vi.useFakeTimers();
  tones = [];
  resetBeepForTests();
  vi.stubGlobal("AudioContext", FakeAudioContext);
  fake = installFakeShell({ commands: { show_alert: () => Promise.reject("pas de fenêtre") } });
});
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const beeps = () => tones.map((t) => t.freq);

function Harness({ initial }: { initial: TimerConfig }) {
  const [cfg, setCfg] = useState(initial);
  return (
    <>
      <TimerWidget cfg={cfg} onChange={setCfg} />
      <output>{JSON.stringify(cfg)}</output>
      {/* A save or a sync hands over an equal configuration in a new object. */}
      <button type="button" className="copy" onClick={() => setCfg({ ...cfg })} />
    </>
  );
}

function mount(initial: TimerConfig) {
  const view = render(<Harness initial={initial} />);
  const q = (sel: string) => view.container.querySelector(sel);
  return {
    text: (sel: string) => q(sel)?.textContent ?? null,
    play: () => fireEvent.click(q(".play")!),
    copy: () => fireEvent.click(q(".copy")!),
    cfg: () => JSON.parse(q("output")!.textContent!) as TimerConfig,
    field: (label: string) => view.getByLabelText(label) as HTMLInputElement,
    root: () => q(".widget.timer")!,
  };
}

describe("formatTimer", () => {
  it.each<[number, boolean, string]>([
    [0, false, "00:00"],
    [-500, true, "00:00.0"],
    [59_999, true, "00:59.9"],
    [125_000, false, "02:05"],
    [600 * 60_000, false, "600:00"],
  ])("%d ms, tenths %s → %s", (ms, tenths, text) => expect(formatTimer(ms, tenths)).toBe(text));
});

describe("TimerWidget", () => {
  it("a countdown paused at 2:00 left ends two minutes of running later, beeps and raises its alert", async () => {
    const t = mount({ minutes: 5 });
    t.play();
    await advance(3 * 60_000);
    expect(t.text(".tmain")).toBe("02:00");
    t.play();
    expect(t.text(".play")).toBe(" Démarrer");
    await advance(10 * 60_000);
    expect(t.text(".tmain")).toBe("02:00");
    // An equal configuration in a new object does not start over.
    t.copy();
    expect(t.text(".tmain")).toBe("02:00");
    t.play();
    await advance(119_900);
    expect(t.text(".tsub")).toBeNull();
    await advance(200);
    expect(t.text(".tsub")).toBe("Terminé");
    expect(t.text(".tmain")).toBe("00:00");
    expect(t.root().classList.contains("done")).toBe(true);
    await advance(0);
    expect(beeps()).toEqual([1320, 1320, 1320]);
    expect(fake.calls("show_alert").map((c) => c.args)).toEqual([{ title: "Minuteur terminé", body: "5 min écoulées", kind: "minuteur" }]);
    expect(t.text(".play")).toBe(" Recommencer");
    t.play();
    expect(t.text(".tmain")).toBe("05:00");
    expect(t.text(".play")).toBe(" Démarrer");
  });

  it("interval training beeps twice at a start from zero, then at each phase, and ends with its alert", async () => {
    const t = mount({ mode: "intervalles", work: 3, rest: 2, rounds: 2 });
    t.play();
    await advance(0);
    expect(beeps()).toEqual([1320, 1320]);
    expect([t.text(".tphase"), t.text(".tsub")]).toEqual(["Travail", "Série 1 / 2"]);
    await advance(3000);
    expect(t.text(".tphase")).toBe("Repos");
    expect(t.root().classList.contains("rest")).toBe(true);
    await advance(0);
    expect(beeps()).toEqual([1320, 1320, 880]);
    // Paused and started again: no start beeps, the phase goes on.
    t.play();
    t.play();
    await advance(2000);
    expect([t.text(".tphase"), t.text(".tsub")]).toEqual(["Travail", "Série 2 / 2"]);
    await advance(3000);
    expect(t.text(".tphase")).toBe("Repos");
    await advance(2000);
    expect([t.text(".tphase"), t.text(".tsub"), t.text(".tmain")]).toEqual(["Terminé", "2 séries faites", "00:00"]);
    expect(beeps()).toEqual([1320, 1320, 880, 1320, 1320, 880, 1320, 1320, 1320]);
    expect(fake.calls("show_alert").map((c) => c.args)).toEqual([{ title: "Séance terminée", body: "2 séries faites", kind: "minuteur" }]);
  });

  it("with rest 0 never shows Repos and beeps twice high at each new round", async () => {
    const t = mount({ mode: "intervalles", work: 3, rest: 0, rounds: 3 });
    t.play();
    const phases = new Set<string | null>();
    for (let i = 0; i < 85; i++) {
      await advance(100);
      phases.add(t.text(".tphase"));
    }
    expect([...phases]).toEqual(["Travail"]);
    expect(beeps()).toEqual([1320, 1320, 1320, 1320, 1320, 1320]);
  });

  it("the stopwatch records laps and shows the last one's length", async () => {
    const t = mount({ mode: "chrono" });
    expect(t.text(".tbar")).toBeNull();
    t.play();
    await advance(1500);
    fireEvent.click(document.querySelector('[title="Enregistrer un tour"]')!);
    await advance(2200);
    fireEvent.click(document.querySelector('[title="Enregistrer un tour"]')!);
    expect(t.text(".tsub")).toBe("Dernier tour : 00:02.2");
    expect(t.text(".tmain")).toBe("00:03.7");
  });

  it("number fields keep what is typed, store whole numbers within bounds, and a blank left takes the minimum", () => {
    const t = mount({ mode: "intervalles" });
    const work = t.field("Travail (s)");
    fireEvent.focus(work);
    fireEvent.change(work, { target: { value: "1" } });
    expect(work.value).toBe("1");
    expect(t.cfg().work).toBe(3);
    fireEvent.change(work, { target: { value: "12" } });
    expect(work.value).toBe("12");
    expect(t.cfg().work).toBe(12);
    fireEvent.change(work, { target: { value: "5000" } });
    expect(t.cfg().work).toBe(3600);
    fireEvent.change(work, { target: { value: "" } });
    fireEvent.blur(work);
    expect(t.cfg().work).toBe(3);
    expect(work.value).toBe("3");

    const rounds = t.field("Séries");
    fireEvent.focus(rounds);
    fireEvent.change(rounds, { target: { value: "0" } });
    expect(t.cfg().rounds).toBe(1);
    fireEvent.change(rounds, { target: { value: "2.5" } });
    expect(t.cfg().rounds).toBe(3);
    fireEvent.blur(rounds);
    expect(rounds.value).toBe("3");
    expect(t.text(".tsub")).toBe("Série 1 / 3");
  });

  it("a change of setting starts over and the fields are locked while running", async () => {
    const t = mount({ minutes: 3 });
    t.play();
    await advance(5000);
    expect(t.field("Autre").disabled).toBe(true);
    t.play();
    fireEvent.click(document.querySelector('[aria-pressed="false"]')!);   // the 1 min preset
    expect(t.cfg().minutes).toBe(1);
    expect(t.text(".tmain")).toBe("01:00");
    expect(t.text(".play")).toBe(" Démarrer");
  });
});
