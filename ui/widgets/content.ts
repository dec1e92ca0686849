// What a notes or todo compartment shows: its own field, or the simple
// page's (the document's) while it has none of its own, as compartments of
// older documents do until their first edit.

import type { DataDocument, Panel } from "../core/types";
import { todoList, type Todo } from "./todos";

export function panelNotes(panel: Panel, doc: DataDocument): string {
  if (typeof panel.notes === "string") return panel.notes;
  return typeof doc.notes === "string" ? doc.notes : "";
}

export function panelTodos(panel: Panel, doc: DataDocument): Todo[] {
  return todoList(Array.isArray(panel.todos) ? panel.todos : doc.todos);
}
