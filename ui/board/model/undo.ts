// The undo history of one window's current layout. It watches the panels
// array and folds changes less than 500 ms apart (the patches of one drag)
// into one step. Arrays are compared by content: a state that comes back
// from another window unchanged, or a click that moved nothing, makes no step.
// A step may also carry what it removed from the document outside the
// panels (a deleted compartment's group and tiles): its undo puts that back,
// its redo takes it away again.

import type { Panel } from "../../core/types";

export const UNDO_BURST_MS = 500;
export const UNDO_LIMIT = 50;

export interface UndoEntry<R = unknown> {
  id: string;
  panels: Panel[];
  /** What the step removed besides the panels, in the order it went. */
  removed?: R[];
}

/** Whether two panel arrays hold the same compartments, field by field. */
export function samePanels(a: readonly Panel[], b: readonly Panel[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i] && JSON.stringify(a[i]) !== JSON.stringify(b[i])) return false;
  }
  return true;
}

export class UndoHistory<R = unknown> {
  private layoutId: string | null = null;
  private last: Panel[] = [];
  private base: Panel[] | null = null;
  private past: UndoEntry<R>[] = [];
  private future: UndoEntry<R>[] = [];
  private removed: R[] = [];
  private skip = false;
  private timer: ReturnType<typeof setTimeout> | null = null;

  /** Called with the current layout's id and panels after every change. */
  observe(layoutId: string, panels: Panel[]): void {
    if (layoutId !== this.layoutId) {
      this.cancelTimer();
      this.layoutId = layoutId;
      this.last = panels;
      this.base = null;
      this.past = [];
      this.future = [];
      this.removed = [];
      this.skip = false;
      return;
    }
    if (this.skip) {
      this.skip = false;
      this.last = panels;
      return;
    }
    if (samePanels(panels, this.last)) {
      this.last = panels;
      return;
    }
    if (this.base === null) this.base = this.last;
    this.last = panels;
    this.cancelTimer();
    this.timer = setTimeout(() => this.commit(), UNDO_BURST_MS);
  }

  /** Ends the current burst: its starting state becomes one undo step. */
  commit(): void {
    this.cancelTimer();
    if (this.base === null || this.layoutId === null) return;
    const entry: UndoEntry<R> = { id: this.layoutId, panels: this.base };
    if (this.removed.length > 0) entry.removed = this.removed;
    this.removed = [];
    this.past.push(entry);
    if (this.past.length > UNDO_LIMIT) this.past.shift();
    this.future = [];
    this.base = null;
  }

  /**
   * The state to go back to, or null. `current` gives a layout's panels now,
   * or null when that layout no longer exists (its entry is then dropped).
   */
  undo(current: (layoutId: string) => Panel[] | null): UndoEntry<R> | null {
    this.commit();
    const entry = this.past.pop();
    if (!entry) return null;
    const now = current(entry.id);
    if (now === null) return null;
    this.future.push(entry.removed ? { id: entry.id, panels: now, removed: entry.removed } : { id: entry.id, panels: now });
    // The layout only changes, and so only reports back, when the contents differ.
    this.skip = !samePanels(entry.panels, now);
    return entry;
  }

  /** The state to go forward to, or null. A pending burst stays pending. */
  redo(current: (layoutId: string) => Panel[] | null): UndoEntry<R> | null {
    const entry = this.future.pop();
    if (!entry) return null;
    const now = current(entry.id);
    if (now === null) return null;
    this.past.push(entry.removed ? { id: entry.id, panels: now, removed: entry.removed } : { id: entry.id, panels: now });
    this.skip = !samePanels(entry.panels, now);
    return entry;
  }

  /**
   * Says that the next change of the panels (or the burst in progress) also
   * removed `what` from the document: it becomes part of that step.
   */
  noteRemoved(what: R): void {
    this.removed.push(what);
  }

  get canUndo(): boolean {
    return this.past.length > 0 || this.base !== null;
  }

  get canRedo(): boolean {
    return this.future.length > 0;
  }

  dispose(): void {
    this.cancelTimer();
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

/** Ctrl (or Command) + Z undoes, + Y or Shift+Z redoes; never inside a field. */
export function undoKey(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "target">,
): "undo" | "redo" | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  const t = event.target;
  if (t instanceof Element && t.closest("input, textarea, select, [contenteditable]:not([contenteditable='false'])")) return null;
  if (t instanceof HTMLElement && t.isContentEditable) return null;
  const key = event.key.toLowerCase();
  if (key === "z") return event.shiftKey ? "redo" : "undo";
  if (key === "y") return "redo";
  return null;
}
