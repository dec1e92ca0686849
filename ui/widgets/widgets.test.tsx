import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { Profiler, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ClockWidget } from "./ClockWidget";
import { clockAttributes, clockDate, clockTime, type ClockOptions } from "./clock";
import { CLOCK_SET_EVENT, untilNextMinute } from "./useNow";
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

describe("clock timing", () => {
  // Renders the clock inside a profiler that counts its commits.
  function renderCounted(opts: ClockOptions) {
    const commits = { n: 0 };
    const view = render(
      <Profiler id="clock" onRender={() => commits.n++}>
        <ClockWidget opts={opts} />
      </Profiler>,
    );
    const text = () => [view.container.querySelector(".time")?.textContent, view.container.querySelector(".date")?.textContent ?? null];
    return { commits, text, view };
  }
  // Moves the fake time on by `ms`, a second at most per act, so that every
  // tick commits on its own.
  const pass = (ms: number) => {
    for (let left = ms; left > 0; left -= 1000) act(() => vi.advanceTimersByTime(Math.min(1000, left)));
  };

  it.each<[string, ClockOptions, Date, number, (string | null)[], (string | null)[]]>([
    ["minutes, just before and at the minute", {}, new Date(2026, 5, 1, 14, 5, 9), 50_999, ["14:05", "lundi 1 juin"], ["14:06", "lundi 1 juin"]],
    ["minutes, at midnight the date too", { date: "short" }, new Date(2026, 10, 1, 23, 59, 30, 250), 29_749, ["23:59", "01/11/2026"], ["00:00", "02/11/2026"]],
    ["12-hour, at noon", { h12: true, date: "none" }, new Date(2026, 5, 1, 11, 59, 58), 1_999, ["11:59 AM", null], ["12:00 PM", null]],
  ])("%s", (_what, opts, start, beforeMs, before, after) => {
    vi.useFakeTimers();
    vi.setSystemTime(start);
    const { commits, text } = renderCounted(opts);
    const first = commits.n;
    pass(beforeMs);
    expect(text()).toEqual(before);
    // Nothing is drawn again inside the minute.
    expect(commits.n).toBe(first);
    pass(1);
    expect(text()).toEqual(after);
    expect(commits.n).toBe(first + 1);
    pass(60_000);
    expect(commits.n).toBe(first + 2);
  });

  it("with seconds draws every second", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 14, 5, 9));
    const { commits, text } = renderCounted({ seconds: true, date: "none" });
    const first = commits.n;
    pass(5000);
    expect(text()).toEqual(["14:05:14", null]);
    expect(commits.n).toBe(first + 5);
  });

  it.each<[string, Date]>([
    ["wakes from sleep", new Date(2026, 5, 1, 16, 40, 3)],
    ["has its time set back", new Date(2026, 5, 1, 13, 2, 30)],
  ])("is right again at once when the host says the computer %s", (_what, after) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 14, 5, 0));
    const { text } = renderCounted({ date: "none" });
    // The wall clock moves while no timer runs.
    vi.setSystemTime(after);
    act(() => {
      window.dispatchEvent(new Event(CLOCK_SET_EVENT));
    });
    expect(text()).toEqual([clockTime(after, {}), null]);
    // And the next minute comes on time from there.
    pass(untilNextMinute(after));
    expect(text()).toEqual([clockTime(new Date(after.getTime() + untilNextMinute(after)), {}), null]);
  });

  it("taking seconds away shows the current minute at once", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 14, 5, 59, 500));
    const { text, view } = renderCounted({ seconds: true, date: "none" });
    vi.setSystemTime(new Date(2026, 5, 1, 14, 6, 0, 400));
    view.rerender(
      <Profiler id="clock" onRender={() => {}}>
        <ClockWidget opts={{ date: "none" }} />
      </Profiler>,
    );
    expect(text()).toEqual(["14:06", null]);
  });

  it.each<[Date, number]>([
    [new Date(2026, 5, 1, 14, 5, 0), 60_000],
    [new Date(2026, 5, 1, 14, 5, 59, 999), 1],
    [new Date(2026, 5, 1, 14, 5, 9, 250), 50_750],
  ])("from %s the next minute is %i ms away", (now, ms) => {
    expect(untilNextMinute(now)).toBe(ms);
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
