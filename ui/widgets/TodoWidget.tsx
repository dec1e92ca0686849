// The task list: a title with the number left to do, one line per task, and
// a field that adds a task on Enter. Only the draft in the field is kept
// here; every change of the list goes upwards at once.

import { useState } from "react";
import { withDoneCleared, withTaskAdded, withTaskFlipped, withTaskRemoved, type Todo } from "./todos";
import "./widgets.css";

export interface TodoWidgetProps {
  todos: readonly Todo[];
  onChange: (list: Todo[]) => void;
}

export function TodoWidget({ todos, onChange }: TodoWidgetProps) {
  const [draft, setDraft] = useState("");
  const left = todos.filter((t) => t.done !== true).length;
  const anyDone = left < todos.length;
  return (
    <div className="widget todo">
      <div className="wtitle">
        {"À faire "}
        {left}
        {anyDone && (
          <button type="button" className="mini" onClick={() => onChange(withDoneCleared(todos))}>
            nettoyer
          </button>
        )}
      </div>
      <ul>
        {todos.map((t) => (
          <li key={t.id} className={t.done === true ? "done" : undefined}>
            <label>
              <input type="checkbox" checked={t.done === true} onChange={() => onChange(withTaskFlipped(todos, t.id))} />
              <span>{t.text}</span>
            </label>
            <button type="button" aria-label="Supprimer la tâche" onClick={() => onChange(withTaskRemoved(todos, t.id))}>
              ×
            </button>
          </li>
        ))}
      </ul>
      <input
        type="text"
        value={draft}
        placeholder="Ajouter une tâche (Entrée)"
        aria-label="Ajouter une tâche"
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter") return;
          const next = withTaskAdded(todos, draft);
          if (next === null) return;
          onChange(next);
          setDraft("");
        }}
      />
    </div>
  );
}
