// Automatic layout rules as plain functions: reading the stored list, the
// hour test, a rule's specificity and the pick among the rules that hold.

import { isPlainObject } from "../../core/json";
import type { DataDocument } from "../../core/types";

export interface LayoutRule {
  id: string;
  layoutId: string;
  on: boolean;
  /** Days of the week, 0 = Sunday … 6 = Saturday; empty = every day. */
  days: number[];
  /** "HH:MM" or "". */
  from: string;
  to: string;
  /** Part of an executable name, any case; "" = any application. */
  app: string;
  [key: string]: unknown;
}

export const rulesTickMs = 3000;
export const ruleDetectDelayMs = 4000;
/** The program's own executable: never counted as the application in front. */
export const OWN_EXECUTABLE = "ombrelune.exe";

export const weekdayLetters = ["D", "L", "M", "M", "J", "V", "S"] as const;
export const weekdayOrder = [1, 2, 3, 4, 5, 6, 0] as const;

/**
 * The stored rules: a value that is not a list, and elements that are not
 * records, count as no rule; missing fields read as their empty values.
 */
export function rulesOf(doc: Pick<DataDocument, "rules">): LayoutRule[] {
  if (!Array.isArray(doc.rules)) return [];
  return doc.rules.filter(isPlainObject).map((r) => ({
    ...r,
    id: typeof r.id === "string" ? r.id : "",
    layoutId: typeof r.layoutId === "string" ? r.layoutId : "",
    on: r.on === true,
    days: Array.isArray(r.days) ? r.days.filter((d): d is number => typeof d === "number") : [],
    from: typeof r.from === "string" ? r.from : "",
    to: typeof r.to === "string" ? r.to : "",
    app: typeof r.app === "string" ? r.app : "",
  }));
}

/** Minutes since midnight of "HH:MM"; missing or invalid minutes count 0. */
export function parseHhmm(text: string): number {
  const [h, m] = text.split(":");
  const hours = Number.parseInt(h ?? "", 10);
  const minutes = Number.parseInt(m ?? "", 10);
  return (Number.isFinite(hours) ? hours : 0) * 60 + (Number.isFinite(minutes) ? minutes : 0);
}

/** Whether `rule` holds at `date` (local time) with `app` in front (null: none seen yet). */
export function matchLayoutRule(rule: LayoutRule, date: Date, app: string | null): boolean {
  if (rule.days.length > 0 && !rule.days.includes(date.getDay())) return false;
  if (rule.from !== "" && rule.to !== "") {
    const m = date.getHours() * 60 + date.getMinutes();
    const f = parseHhmm(rule.from);
    const t = parseHhmm(rule.to);
    const inside = f <= t ? f <= m && m < t : m >= f || m < t;
    if (!inside) return false;
  }
  const wanted = rule.app.trim().toLowerCase();
  if (wanted !== "") return (app ?? "").includes(wanted);
  return true;
}

/** A rule's specificity: an application 4, hours 2, days 1. */
export function ruleScore(rule: LayoutRule): number {
  return (rule.app.trim() !== "" ? 4 : 0) + (rule.from !== "" && rule.to !== "" ? 2 : 0) + (rule.days.length > 0 ? 1 : 0);
}

/** The most specific rule that is on and holds; the earlier one between equals. */
export function pickLayoutRule(rules: readonly LayoutRule[], date: Date, app: string | null): LayoutRule | undefined {
  let pick: LayoutRule | undefined;
  for (const rule of rules) {
    if (!rule.on || !matchLayoutRule(rule, date, app)) continue;
    if (pick === undefined || ruleScore(rule) > ruleScore(pick)) pick = rule;
  }
  return pick;
}
