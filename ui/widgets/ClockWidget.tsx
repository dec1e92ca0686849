// The clock: the time every second (also while the page is hidden) and the
// date below it.

import { useEffect, useState } from "react";
import { clockAttributes, clockDate, clockTickMs, clockTime, type ClockOptions } from "./clock";
import "./widgets.css";

export function ClockWidget({ opts = {} }: { opts?: ClockOptions }) {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), clockTickMs);
    return () => clearInterval(timer);
  }, []);
  const date = clockDate(now, opts);
  return (
    <div className="widget clock" {...clockAttributes(opts)}>
      <div className="time">{clockTime(now, opts)}</div>
      {date !== null && <div className="date">{date}</div>}
    </div>
  );
}
