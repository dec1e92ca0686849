// The simple page's column of widgets: the clock, the agenda, the notes and
// the tasks, each while its setting is on. Notes and tasks here are the
// document's own. The frame decides when the column shows.

import { useRoot } from "../core/root";
import { AgendaPanel } from "./agenda/panels";
import { ClockWidget } from "./ClockWidget";
import { NotesWidget } from "./NotesWidget";
import { TodoWidget } from "./TodoWidget";
import { todoList } from "./todos";
import "./widgets.css";


export function WidgetColumn() {
  const { data, setData, settings } = useRoot();
  return (
    <div className="widgets">
      {settings.widgetClock === true && <ClockWidget />}
      {settings.widgetAgenda === true && <AgendaPanel />}
      {settings.widgetNotes === true && (
        <NotesWidget value={typeof data.notes === "string" ? data.notes : ""} onChange={(notes) => setData((doc) => ({ ...doc, notes }))} />
      )}
      {settings.widgetTodo === true && <TodoWidget todos={todoList(data.todos)} onChange={(todos) => setData((doc) => ({ ...doc, todos }))} />}
    </div>
  );
}
