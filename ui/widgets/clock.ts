// The clock's texts and attributes, as plain functions of its options and
// the time, in French formatting.

export interface ClockOptions {
  /** Absent: the usual size; 0: follows the compartment; 1 to 5: fixed sizes. */
  size?: number;
  align?: "left" | "center" | "right";
  valign?: "top" | "middle" | "bottom";
  date?: "long" | "short" | "none";
  seconds?: boolean;
  h12?: boolean;
}

const ALIGNS = ["left", "center", "right"];
const VALIGNS = ["top", "middle", "bottom"];

// One formatter per form; hourCycle rather than hour12, which in French
// writes midnight as "00:05 AM".
const timeFormats = new Map<string, Intl.DateTimeFormat>();
function timeFormat(seconds: boolean, h12: boolean): Intl.DateTimeFormat {
  const key = `${seconds}${h12}`;
  let format = timeFormats.get(key);
  if (format === undefined) {
    format = new Intl.DateTimeFormat("fr-FR", {
      hour: "2-digit",
      minute: "2-digit",
      ...(seconds ? { second: "2-digit" } : {}),
      hourCycle: h12 ? "h12" : "h23",
    });
    timeFormats.set(key, format);
  }
  return format;
}
const longDate = new Intl.DateTimeFormat("fr-FR", { weekday: "long", day: "numeric", month: "long" });
const shortDate = new Intl.DateTimeFormat("fr-FR", { day: "2-digit", month: "2-digit", year: "numeric" });

/** The time line: two-digit hours and minutes, seconds when asked, 12-hour when asked. */
export function clockTime(now: Date, opts: ClockOptions): string {
  return timeFormat(opts.seconds === true, opts.h12 === true).format(now);
}

/** The date line, or null when the options hide it. */
export function clockDate(now: Date, opts: ClockOptions): string | null {
  if (opts.date === "none") return null;
  return (opts.date === "short" ? shortDate : longDate).format(now);
}

/** The element's data attributes: the size ("d" for the usual one) and the alignments. */
export function clockAttributes(opts: ClockOptions): { "data-size": string; "data-align": string; "data-valign": string } {
  const size = typeof opts.size === "number" && Number.isInteger(opts.size) && opts.size >= 0 && opts.size <= 5 ? String(opts.size) : "d";
  return {
    "data-size": size,
    "data-align": typeof opts.align === "string" && ALIGNS.includes(opts.align) ? opts.align : "left",
    "data-valign": typeof opts.valign === "string" && VALIGNS.includes(opts.valign) ? opts.valign : "middle",
  };
}
