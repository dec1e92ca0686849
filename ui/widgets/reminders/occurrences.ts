// What the reminders read of the agendas: the agenda records, the
// occurrences an agenda's iCalendar text expands to, and the place where the
// agenda feature hands its expansion over (until it does, the reminders find
// no occurrence).

import type { Calendar } from "../../core/calendars";
export { calendarsOf, type Calendar } from "../../core/calendars";

import type { AgendaOccurrence, AgendaWindow as OccurrenceWindow } from "../agenda/expand";

export type { AgendaOccurrence, OccurrenceWindow };

/** An agenda's text expanded to its occurrences in a window (today 00:00 and 7 days when none); throws or rejects on a text that is not iCalendar. */
export type ExpandIcs = (text: string, calendar: Calendar, window?: OccurrenceWindow) => AgendaOccurrence[] | Promise<AgendaOccurrence[]>;

/** The expansion the reminders use; the widgets' installation hands it the agenda's. */
export const reminderExpansion: { expand: ExpandIcs | null } = { expand: null };

