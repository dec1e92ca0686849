// The agenda and month as the board's compartments and the simple page's
// block: the document's agendas, written back through the root in one update.

import { calendarsOf, setCalendars } from "../../core/calendars";
import { useRoot } from "../../core/root";
import { AgendaWidget } from "./AgendaWidget";
import { MonthWidget } from "./MonthWidget";

export function AgendaPanel({ view, onView }: { view?: unknown; onView?: (view: string) => void }) {
  const { data, setData } = useRoot();
  return <AgendaWidget calendars={calendarsOf(data)} onChange={(list) => setCalendars(setData, list)} view={view} onView={onView} />;
}

export function MonthPanel() {
  const { data } = useRoot();
  return <MonthWidget calendars={calendarsOf(data)} />;
}
