// The agenda and month as the board's compartments and the simple page's
// block: the document's agendas, written back through the root in one update.
//
// They read the root, which changes with every change of the document (a
// drag on the board changes it at every move): the list of agendas is made
// again only when the document's agenda fields change, and the widgets are
// drawn again only when what they are given changes.

import { memo, useCallback, useMemo } from "react";
import { calendarsOf, setCalendars, type Calendar } from "../../core/calendars";
import { useRoot } from "../../core/root";
import type { DataDocument } from "../../core/types";
import { AgendaWidget } from "./AgendaWidget";
import { MonthWidget } from "./MonthWidget";

const Agenda = memo(AgendaWidget);
const Month = memo(MonthWidget);

/** The document's agendas; the same list as long as the fields they are read from stay the same. */
function useCalendars(data: DataDocument): Calendar[] {
  const { calendars, icsUrl } = data;
  return useMemo(() => calendarsOf({ calendars, icsUrl } as DataDocument), [calendars, icsUrl]);
}

export function AgendaPanel({ view, onView }: { view?: unknown; onView?: (view: string) => void }) {
  const { data, setData } = useRoot();
  const calendars = useCalendars(data);
  const onChange = useCallback((list: Calendar[]) => setCalendars(setData, list), [setData]);
  return <Agenda calendars={calendars} onChange={onChange} view={view} onView={onView} />;
}

export function MonthPanel() {
  const { data } = useRoot();
  return <Month calendars={useCalendars(data)} />;
}
