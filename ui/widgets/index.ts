// The widgets as the composition (ui/app/) reaches them: the compartment
// bodies and views they hand to the board, the quick actions, the simple
// page's column, the agenda's expansion for the reminders, the reminders
// themselves and the alert card's page.

// The widgets' style sheets, in the order the page has always had them: the
// bodies that import them are loaded later, and the one sheet of the page
// keeps the rules' order whatever loads when.
import "./widgets.css";
import "./agenda/agenda.css";
import "./services.css";
import "./folder/folder.css";
import "./weather/weather.css";
import "./timers.css";
import "./system.css";

export { widgetBodies, type WidgetBody } from "./bodies";
export { viewVariants } from "./views";
export { quickActions } from "./quickActions";
export { WidgetColumn } from "./column";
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
