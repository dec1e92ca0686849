// The time a clock draws, taken again only when what it shows can change: a
// clock showing seconds every second, one showing minutes at each new minute
// of local time.

import { useEffect, useRef, useState } from "react";

/** How often a clock showing seconds takes the time again. */
export const secondTickMs = 1000;

/**
 * The longest a clock showing minutes sleeps before it looks at the time
 * again. The page's timers run on a clock that stops while the computer
 * sleeps and ignores changes of the system time: after either, the clock is
 * right again within this delay rather than at the next expected minute.
 */
export const minuteRecheckMs = 10_000;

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
 * the minute changes, and the timer sleeps until then (at most
 * minuteRecheckMs at a time).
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
    const look = () => {
      const current = new Date();
      if (!sameMinute(shown.current, current)) show(current);
      return current;
    };
    let timer: ReturnType<typeof setTimeout>;
    const wait = (from: Date) => {
      timer = setTimeout(() => wait(look()), Math.min(untilNextMinute(from), minuteRecheckMs));
    };
    wait(look());
    return () => clearTimeout(timer);
  }, [seconds]);
  return now;
}
