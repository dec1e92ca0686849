// The widgets as the composition (ui/app/) reaches them: the compartment
// bodies and views they hand to the board, the quick actions, the simple
// page's column, the agenda's expansion for the reminders, the reminders
// themselves and the alert card's page.

export { widgetBodies, type WidgetBody } from "./bodies";
export { viewVariants } from "./views";
export { quickActions } from "./quickActions";
export { WidgetColumn } from "./WidgetColumn";
export { expandAgendaText } from "./agenda/load";
export {
  calendarsOf,
  defaultReminder,
  reminderExpansion,
  reminderSettingsOf,
  sendTestReminder,
  useReminderScheduler,
  type ReminderSettings,
} from "./reminders";
export { alertView } from "./AlertPage";
