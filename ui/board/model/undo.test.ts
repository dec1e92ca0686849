import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Panel } from "../../core/types";
import { samePanels, UNDO_LIMIT, UndoHistory, undoKey } from "./undo";

const P = (id: string, x = 0): Panel => ({ id, title: "", kind: "clock", x, y: 0, w: 4, h: 4 });

describe("UndoHistory", () => {
  let h: UndoHistory;
  let layouts: Record<string, Panel[]>;
  const now = (id: string) => layouts[id] ?? null;
  /** A change of the current layout, as the root reports it. */
  const set = (id: string, panels: Panel[]) => {
    layouts[id] = panels;
    h.observe(id, panels);
  };
  const undo = () => {
    const e = h.undo(now);
    if (e) set(e.id, e.panels);
    return e;
  };
  const redo = () => {
    const e = h.redo(now);
    if (e) set(e.id, e.panels);
    return e;
  };

  beforeEach(() => {
    vi.useFakeTimers();
    h = new UndoHistory();
    layouts = {};
    set("L", [P("a", 0)]);
  });
  afterEach(() => {
    h.dispose();
    vi.useRealTimers();
  });

  it("a drag of many small moves within 500 ms is one step", () => {
    for (let x = 1; x <= 10; x++) {
      set("L", [P("a", x)]);
      vi.advanceTimersByTime(300);
    }
    vi.advanceTimersByTime(500);
    undo();
    expect(layouts.L).toEqual([P("a", 0)]);
    expect(h.canUndo).toBe(false);
  });

  it("two changes more than 500 ms apart are two steps", () => {
    set("L", [P("a", 1)]);
    vi.advanceTimersByTime(501);
    set("L", [P("a", 2)]);
    vi.advanceTimersByTime(501);
    undo();
    expect(layouts.L[0].x).toBe(1);
    undo();
    expect(layouts.L[0].x).toBe(0);
  });

  it("undo commits a pending burst first; redo brings it back", () => {
    set("L", [P("a", 5)]);
    expect(h.canUndo).toBe(true);
    undo();
    expect(layouts.L[0].x).toBe(0);
    expect(h.canRedo).toBe(true);
    redo();
    expect(layouts.L[0].x).toBe(5);
    undo();
    expect(layouts.L[0].x).toBe(0);
  });

  it("the same contents in a new array make no step", () => {
    set("L", [P("a", 0)]);
    set("L", layouts.L.map((p) => ({ ...p })));
    vi.advanceTimersByTime(1000);
    expect(h.canUndo).toBe(false);
  });

  it("the 51st step pushes out the oldest", () => {
    for (let i = 1; i <= UNDO_LIMIT + 1; i++) {
      set("L", [P("a", i)]);
      vi.advanceTimersByTime(600);
    }
    let steps = 0;
    while (undo()) steps++;
    expect(steps).toBe(UNDO_LIMIT);
    expect(layouts.L[0].x).toBe(1);
  });

  it("a new change after an undo empties the redo stack at its commit", () => {
    set("L", [P("a", 1)]);
    vi.advanceTimersByTime(600);
    undo();
    set("L", [P("a", 9)]);
    expect(h.canRedo).toBe(true);
    vi.advanceTimersByTime(600);
    expect(h.canRedo).toBe(false);
  });

  it("switching to another layout and back leaves nothing to undo", () => {
    set("L", [P("a", 1)]);
    set("M", [P("m")]);
    set("L", layouts.L);
    vi.advanceTimersByTime(600);
    expect(h.canUndo).toBe(false);
    expect(undo()).toBeNull();
  });

  it("an entry whose layout is gone is dropped", () => {
    set("L", [P("a", 1)]);
    vi.advanceTimersByTime(600);
    delete layouts.L;
    expect(h.undo(now)).toBeNull();
    expect(h.canUndo).toBe(false);
  });

  it("undo and redo with empty stacks do nothing", () => {
    expect(undo()).toBeNull();
    expect(redo()).toBeNull();
    expect(layouts.L).toEqual([P("a", 0)]);
  });
});

describe("samePanels", () => {
  it.each([
    { a: [P("a")], b: [P("a")], want: true },
    { a: [P("a")], b: [P("a", 1)], want: false },
    { a: [P("a")], b: [P("a"), P("b")], want: false },
    { a: [P("a"), P("b")], b: [P("b"), P("a")], want: false },
  ])("%#", ({ a, b, want }) => expect(samePanels(a, b)).toBe(want));
});

describe("undoKey", () => {
  const key = (key: string, mods: Partial<KeyboardEvent> = {}, target: EventTarget | null = document.body) =>
    undoKey({ key, ctrlKey: false, metaKey: false, shiftKey: false, target, ...mods });
  it.each([
    { k: "z", m: { ctrlKey: true }, want: "undo" },
    { k: "Z", m: { ctrlKey: true, shiftKey: true }, want: "redo" },
    { k: "y", m: { ctrlKey: true }, want: "redo" },
    { k: "z", m: { metaKey: true }, want: "undo" },
    { k: "z", m: {}, want: null },
    { k: "x", m: { ctrlKey: true }, want: null },
  ])("$k $m", ({ k, m, want }) => expect(key(k, m)).toBe(want));
  it("is left to text fields", () => {
    for (const tag of ["input", "textarea", "select"]) {
      const el = document.createElement(tag);
      document.body.append(el);
      expect(key("z", { ctrlKey: true }, el)).toBeNull();
      el.remove();
    }
    const div = document.createElement("div");
    div.setAttribute("contenteditable", "true");
    document.body.append(div);
    expect(key("z", { ctrlKey: true }, div)).toBeNull();
    div.remove();
  });
});
