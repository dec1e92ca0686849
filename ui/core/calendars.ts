// The user's agendas (iCalendar addresses) as the document holds them, and
// the one update that stores them. Read by the agenda and month widgets, the
// reminders and the settings window.

import { isPlainObject } from "./json";
import type { DataDocument, DataUpdate } from "./types";

export interface Calendar {
  id: string;
  name: string;
  url: string;
  color: string;
  on: boolean;
  /** false: no reminders from this agenda; absent: reminders. */
  notify?: boolean;
  [key: string]: unknown;
}

function calendarOf(value: unknown): Calendar | null {
  if (!isPlainObject(value) || typeof value.id !== "string" || typeof value.url !== "string") return null;
  return {
    ...value,
    id: value.id,
    url: value.url,
    name: typeof value.name === "string" ? value.name : "",
    color: typeof value.color === "string" ? value.color : "#3b5bdb",
    on: value.on === true,
  };
}

/** The agendas: `calendars`, or while it is absent the old documents' single `icsUrl`. */
export function calendarsOf(doc: DataDocument): Calendar[] {
  if (Array.isArray(doc.calendars)) return doc.calendars.map(calendarOf).filter((c): c is Calendar => c !== null);
  if (typeof doc.icsUrl === "string" && doc.icsUrl !== "") {
    return [{ id: "ics1", name: "Agenda", url: doc.icsUrl, color: "#3b5bdb", on: true }];
  }
  return [];
}

/** Stores the list as `calendars` and drops the old `icsUrl`, in one update. */
export function setCalendars(setData: (update: DataUpdate) => void, list: Calendar[]): void {
  setData((doc) => {
    const next: DataDocument = { ...doc, calendars: list };
    delete next.icsUrl;
    return next;
  });
}
