// The task list's changes as plain functions: each gives the new list the
// widget reports upwards.

import { newId } from "../core/ids";
import { isPlainObject } from "../core/json";

export interface Todo {
  id: string;
  text: string;
  done: boolean;
}

/** The tasks of a stored list; entries that are not tasks are left out. */
export function todoList(value: unknown): Todo[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (t): t is Todo => isPlainObject(t) && typeof t.id === "string" && typeof t.text === "string",
  );
}

/** The list with a new task at its end, or null when the text is blank. */
export function withTaskAdded(list: readonly Todo[], text: string): Todo[] | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  return [...list, { id: newId(), text: trimmed, done: false }];
}

export function withTaskFlipped(list: readonly Todo[], id: string): Todo[] {
  return list.map((t) => (t.id === id ? { ...t, done: t.done !== true } : t));
}

export function withTaskRemoved(list: readonly Todo[], id: string): Todo[] {
  return list.filter((t) => t.id !== id);
}

/** "nettoyer": every done task goes, the others keep their order. */
export function withDoneCleared(list: readonly Todo[]): Todo[] {
  return list.filter((t) => t.done !== true);
}
