import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ClockWidget } from "./ClockWidget";
import { clockAttributes, clockDate, clockTime, type ClockOptions } from "./clock";
import { panelNotes, panelTodos } from "./content";
import { TodoWidget } from "./TodoWidget";
import type { Todo } from "./todos";
import type { DataDocument, Panel } from "../core/types";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// Local time: the same texts under any time zone.
const AFTERNOON = new Date(2026, 5, 1, 14, 5, 9);
const MIDNIGHT = new Date(2026, 10, 2, 0, 7, 3);

describe("clock texts", () => {
  it.each<[string, ClockOptions, Date, string, string | null]>([
    ["the defaults", {}, AFTERNOON, "14:05", "lundi 1 juin"],
    ["seconds", { seconds: true }, AFTERNOON, "14:05:09", "lundi 1 juin"],
    ["12-hour", { h12: true }, AFTERNOON, "02:05 PM", "lundi 1 juin"],
    ["12-hour at midnight", { h12: true, seconds: true }, MIDNIGHT, "12:07:03 AM", "lundi 2 novembre"],
    ["the short date", { date: "short" }, MIDNIGHT, "00:07", "02/11/2026"],
    ["no date", { date: "none" }, AFTERNOON, "14:05", null],
  ])("%s", (_what, opts, at, time, date) => {
    expect(clockTime(at, opts)).toBe(time);
    expect(clockDate(at, opts)).toBe(date);
  });

  it.each<[ClockOptions, string[]]>([
    [{}, ["d", "left", "middle"]],
    [{ size: 0, align: "center", valign: "top" }, ["0", "center", "top"]],
    [{ size: 5, align: "right", valign: "bottom" }, ["5", "right", "bottom"]],
    [{ size: 9, align: "milieu" as never }, ["d", "left", "middle"]],
  ])("attributes of %j", (opts, [size, align, valign]) => {
    expect(clockAttributes(opts)).toEqual({ "data-size": size, "data-align": align, "data-valign": valign });
  });

  it("ticks every second, also while the page is hidden", () => {
    vi.useFakeTimers();
    vi.setSystemTime(AFTERNOON);
    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    const { container } = render(<ClockWidget opts={{ seconds: true }} />);
    const clock = container.querySelector(".widget.clock") as HTMLElement;
    expect([clock.dataset.size, clock.dataset.align, clock.dataset.valign]).toEqual(["d", "left", "middle"]);
    expect(clock.querySelector(".time")?.textContent).toBe("14:05:09");
    act(() => vi.advanceTimersByTime(2000));
    expect(clock.querySelector(".time")?.textContent).toBe("14:05:11");
    expect(clock.querySelector(".date")?.textContent).toBe("lundi 1 juin");
    hidden.mockRestore();
  });
});

function Tasks({ initial }: { initial: Todo[] }) {
  const [todos, setTodos] = useState(initial);
  return <TodoWidget todos={todos} onChange={setTodos} />;
}

describe("tasks", () => {
  const field = (c: HTMLElement) => c.querySelector("input[type=text]") as HTMLInputElement;
  const lines = (c: HTMLElement) => [...c.querySelectorAll("li")].map((li) => `${li.className === "done" ? "x" : "-"} ${li.textContent?.replace("×", "")}`);

  it("adds the trimmed text at the end on Enter; a blank text adds nothing and stays", () => {
    const { container } = render(<Tasks initial={[{ id: "a", text: "Pain", done: false }]} />);
    fireEvent.change(field(container), { target: { value: "   " } });
    fireEvent.keyDown(field(container), { key: "Enter" });
    expect(lines(container)).toEqual(["- Pain"]);
    expect(field(container).value).toBe("   ");
    fireEvent.change(field(container), { target: { value: "  Lait  " } });
    fireEvent.keyDown(field(container), { key: "Enter" });
    expect(lines(container)).toEqual(["- Pain", "- Lait"]);
    expect(field(container).value).toBe("");
    expect(container.querySelector(".wtitle")?.textContent).toBe("À faire 2");
  });

  it("« nettoyer » shows only while a task is done and keeps the others' order", () => {
    const { container, queryByText, getByText } = render(
      <Tasks
        initial={[
          { id: "a", text: "Un", done: false },
          { id: "b", text: "Deux", done: false },
          { id: "c", text: "Trois", done: false },
        ]}
      />,
    );
    expect(queryByText("nettoyer")).toBeNull();
    const boxes = container.querySelectorAll("input[type=checkbox]");
    fireEvent.click(boxes[1]);
    expect(lines(container)).toEqual(["- Un", "x Deux", "- Trois"]);
    expect(container.querySelector(".wtitle")?.textContent).toBe("À faire 2nettoyer");
    fireEvent.click(getByText("nettoyer"));
    expect(lines(container)).toEqual(["- Un", "- Trois"]);
    expect(queryByText("nettoyer")).toBeNull();
    fireEvent.click(container.querySelectorAll("li button")[0]);
    expect(lines(container)).toEqual(["- Trois"]);
  });
});

describe("a compartment's notes and tasks", () => {
  const doc = { notes: "du document", todos: [{ id: "d", text: "Document", done: false }, "pas une tâche"] } as unknown as DataDocument;
  const panel = (extra: Partial<Panel>): Panel => ({ id: "p", title: "", kind: "notes", x: 0, y: 0, w: 4, h: 4, ...extra });

  it("fall back to the document's until the compartment has its own, even an empty one", () => {
    expect(panelNotes(panel({}), doc)).toBe("du document");
    expect(panelNotes(panel({ notes: "" }), doc)).toBe("");
    expect(panelNotes(panel({}), {} as DataDocument)).toBe("");
    expect(panelTodos(panel({}), doc)).toEqual([{ id: "d", text: "Document", done: false }]);
    expect(panelTodos(panel({ todos: [] }), doc)).toEqual([]);
  });
});
