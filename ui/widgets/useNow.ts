// The time a clock draws, taken again only when what it shows can change: a
// clock showing seconds every second, one showing minutes at each new minute
// of local time.

import { useEffect, useRef, useState } from "react";

/** How often a clock showing seconds takes the time again. */
export const secondTickMs = 1000;

/**
 * The window event the host sends when the system time is set and when the
 * computer wakes from sleep. The page's timers run on a clock that stops
 * while the computer sleeps and ignores a change of the system time, so a
 * clock sleeping until its next minute looks at the time again at this event.
 */
export const CLOCK_SET_EVENT = "ombrelune-clock-set";

/** Milliseconds from `now` to the start of the next minute of local time, 1 to 60 000. */
export function untilNextMinute(now: Date): number {
  return 60_000 - (now.getSeconds() * 1000 + now.getMilliseconds());
}

/** Whether `a` and `b` fall in the same minute of local time. */
export function sameMinute(a: Date, b: Date): boolean {
  return (
    a.getMinutes() === b.getMinutes() &&
    a.getHours() === b.getHours() &&
    a.getDate() === b.getDate() &&
    a.getMonth() === b.getMonth() &&
    a.getFullYear() === b.getFullYear()
  );
}

/**
 * The current time, for a clock that shows seconds when `seconds` is set and
 * only minutes otherwise. Without seconds the page is drawn again only when
 * the minute changes: the timer sleeps until the next minute, or until the
 * host says the system time jumped.
 */
export function useNow(seconds: boolean): Date {
  const [now, setNow] = useState(() => new Date());
  // What was last drawn, so that a look at the time inside the same minute
  // asks React for nothing (an updater returning the same value may still
  // draw once).
  const shown = useRef(now);
  useEffect(() => {
    const show = (next: Date) => {
      shown.current = next;
      setNow(next);
    };
    if (seconds) {
      const timer = setInterval(() => show(new Date()), secondTickMs);
      return () => clearInterval(timer);
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const look = () => {
      clearTimeout(timer);
      const current = new Date();
      if (!sameMinute(shown.current, current)) show(current);
      timer = setTimeout(look, untilNextMinute(current));
    };
    look();
    window.addEventListener(CLOCK_SET_EVENT, look);
    return () => {
      clearTimeout(timer);
      window.removeEventListener(CLOCK_SET_EVENT, look);
    };
  }, [seconds]);
  return now;
}
