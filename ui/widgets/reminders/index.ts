// Agenda reminders: the scheduler the main window runs, their delivery, and
// the interface through which the agenda feature hands over its expansion.

export { calendarsOf, reminderExpansion, type AgendaOccurrence, type Calendar, type ExpandIcs, type OccurrenceWindow } from "./occurrences";
export { deliverReminder, defaultReminder, reminderSettingsOf, sendTestReminder, type ReminderMode, type ReminderSettings } from "./reminders";
export { useReminderScheduler } from "./useReminderScheduler";
