// The timer compartment's rules: its settings with their bounds, the time
// texts, what each mode shows for an elapsed time, and the beeps.

export type TimerMode = "minuteur" | "chrono" | "intervalles";

export interface TimerConfig {
  mode?: TimerMode;
  minutes?: number;
  work?: number;
  rest?: number;
  rounds?: number;
  [key: string]: unknown;
}

export const timerTickMs = 100;

export type TimerNumberKey = "minutes" | "work" | "rest" | "rounds";

/** Bounds and default of each number setting. */
export const timerBounds: Readonly<Record<TimerNumberKey, { min: number; max: number; def: number }>> = {
  minutes: { min: 1, max: 600, def: 5 },
  work: { min: 3, max: 3600, def: 30 },
  rest: { min: 0, max: 3600, def: 10 },
  rounds: { min: 1, max: 99, def: 8 },
};

/** A number setting as stored: rounded to a whole number, then kept within its bounds. */
export function storedNumber(key: TimerNumberKey, n: number): number {
  const { min, max } = timerBounds[key];
  if (!Number.isFinite(n)) return min;
  return Math.max(min, Math.min(max, Math.round(n)));
}

export interface TimerSettings {
  mode: TimerMode;
  minutes: number;
  work: number;
  rest: number;
  rounds: number;
}

const modes: readonly TimerMode[] = ["minuteur", "chrono", "intervalles"];

/** The configuration with its defaults; a stored value out of bounds is brought within them. */
export function timerSettings(cfg: TimerConfig): TimerSettings {
  const num = (key: TimerNumberKey) => {
    const v = cfg[key];
    return typeof v === "number" && Number.isFinite(v) ? storedNumber(key, v) : timerBounds[key].def;
  };
  return {
    mode: modes.includes(cfg.mode as TimerMode) ? (cfg.mode as TimerMode) : "minuteur",
    minutes: num("minutes"),
    work: num("work"),
    rest: num("rest"),
    rounds: num("rounds"),
  };
}

const two = (n: number) => String(n).padStart(2, "0");

/** Minutes (at least two digits), ":", seconds; with tenths, "." and the tenth. */
export function formatTimer(ms: number, tenths = false): string {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor((t % 60000) / 1000);
  const text = `${two(minutes)}:${two(seconds)}`;
  return tenths ? `${text}.${Math.floor((t % 1000) / 100)}` : text;
}

export interface TimerView {
  phase?: string;
  main: string;
  sub?: string;
  /** 0 to 1; none for the stopwatch. */
  progress?: number;
  ended: boolean;
  rest: boolean;
  /** What the signals follow: they act when it changes. */
  signalKey: string;
}

/** What the timer shows after `elapsed` ms (laps: the elapsed times recorded by the stopwatch). */
export function timerView(s: TimerSettings, elapsed: number, laps: readonly number[]): TimerView {
  if (s.mode === "chrono") {
    const n = laps.length;
    const sub = n > 0 ? `Dernier tour : ${formatTimer(laps[n - 1] - (n > 1 ? laps[n - 2] : 0), true)}` : undefined;
    return { main: formatTimer(elapsed, true), sub, ended: false, rest: false, signalKey: "" };
  }
  if (s.mode === "minuteur") {
    const length = s.minutes * 60000;
    const ended = elapsed >= length;
    return {
      main: formatTimer(length - elapsed),
      sub: ended ? "Terminé" : undefined,
      progress: Math.min(1, elapsed / length),
      ended,
      rest: false,
      signalKey: ended ? "fin" : "",
    };
  }
  const workMs = s.work * 1000;
  const cycle = (s.work + s.rest) * 1000;
  const total = cycle * s.rounds;
  const position = elapsed % cycle;
  const round = Math.min(s.rounds, Math.floor(elapsed / cycle) + 1);
  const ended = elapsed >= total;
  const inWork = position < workMs;
  const phase = ended ? "Terminé" : inWork ? "Travail" : "Repos";
  const sub = ended ? `${s.rounds} séries faites` : `Série ${round} / ${s.rounds}`;
  return {
    phase,
    main: ended ? formatTimer(0) : formatTimer(inWork ? workMs - position : cycle - position),
    sub,
    progress: ended ? 1 : inWork ? position / workMs : (position - workMs) / (s.rest * 1000),
    ended,
    rest: !ended && !inWork,
    signalKey: `${phase}|${sub}`,
  };
}

let audio: AudioContext | null = null;

function tones(ctx: AudioContext, n: number, high: boolean): void {
  const now = ctx.currentTime;
  for (let i = 0; i < n; i++) {
    const start = now + 0.28 * i;
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.frequency.value = high ? 1320 : 880;
    gain.gain.setValueAtTime(0.0001, start);
    gain.gain.exponentialRampToValueAtTime(0.35, start + 0.02);
    gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.2);
    osc.connect(gain);
    gain.connect(ctx.destination);
    osc.start(start);
    osc.stop(start + 0.22);
  }
}

/**
 * `n` short tones, high (1320 Hz) or low (880 Hz), on the page's one audio
 * context. A context the engine left suspended is resumed first, or the tones
 * would be scheduled on a clock that does not run. Without audio nothing sounds.
 */
export function beep(n: number, high: boolean): void {
  try {
    audio ??= new AudioContext();
    const ctx = audio;
    if (ctx.state === "suspended") {
      ctx.resume().then(
        () => tones(ctx, n, high),
        () => {},
      );
    } else {
      tones(ctx, n, high);
    }
  } catch {
    // no audio device, or a refused context: silent
  }
}

/** Forgets the audio context (tests install a new fake one). */
export function resetBeepForTests(): void {
  audio = null;
}
