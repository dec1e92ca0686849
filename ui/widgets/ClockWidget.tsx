// The clock: the time (also while the page is hidden) and the date below it,
// drawn again every second when it shows seconds, at each new minute otherwise.

import { clockAttributes, clockDate, clockTime, type ClockOptions } from "./clock";
import { useNow } from "./useNow";
import "./widgets.css";

export function ClockWidget({ opts = {} }: { opts?: ClockOptions }) {
  const now = useNow(opts.seconds === true);
  const date = clockDate(now, opts);
  return (
    <div className="widget clock" {...clockAttributes(opts)}>
      <div className="time">{clockTime(now, opts)}</div>
      {date !== null && <div className="date">{date}</div>}
    </div>
  );
}
