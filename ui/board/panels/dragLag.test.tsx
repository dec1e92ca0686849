import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Panel } from "../../core/types";
import { PanelBoard } from "./PanelBoard";
import { DRAG_DRAW_LAG_MS } from "./useBoardDrag";

// Which document changes of a drag are drawn as a transition: startTransition
// is watched, and still runs what it is given.
const transitions = vi.hoisted(() => ({ count: 0 }));
vi.mock("react", async (original) => {
  const react = await original<typeof import("react")>();
  return {
    ...react,
    startTransition: (fn: () => void) => {
      transitions.count++;
      react.startTransition(fn);
    },
  };
});

const CW = 1000 / 24;
const P = (id: string, extra: Partial<Panel> = {}): Panel => ({ id, title: id, kind: "notes", x: 0, y: 0, w: 4, h: 4, ...extra });

afterEach(cleanup);

describe("a drag's document changes on a busy board", () => {
  it("are drawn as a transition until the lag has gone by without a new drawing of the compartment, then at once", () => {
    let clock = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    const onPatch = vi.fn();
    const panels = [P("a", { x: 2, y: 1 })];
    const board = (ps: Panel[]) => (
      <PanelBoard panels={ps} editing={false} onPatch={onPatch} onFront={() => {}} onBack={() => {}} onTab={() => {}} renderBody={() => null} />
    );
    const view = render(board(panels));
    const head = view.container.querySelector(".phead")!;
    const move = (cols: number, at: number) => {
      clock = at;
      const before = transitions.count;
      act(() => {
        window.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: cols * CW, clientY: 0 }));
      });
      return transitions.count - before;
    };
    const drawn = (x: number, at: number) => {
      clock = at;
      view.rerender(board([{ ...panels[0], x }]));
    };
    fireEvent.pointerDown(head, { button: 0, clientX: 0, clientY: 0 });
    // Nothing drawn since the press: the moves wait, up to the lag.
    expect(move(1, 1000)).toBe(1);
    expect(move(2, 1000 + DRAG_DRAW_LAG_MS - 1)).toBe(1);
    expect(move(3, 1000 + DRAG_DRAW_LAG_MS)).toBe(0);
    expect(onPatch.mock.calls.map((c) => c[1].x)).toEqual([3, 4, 5]);
    // The board draws the compartment somewhere new (an older move's cells): the lag starts again.
    drawn(4, 1200);
    expect(move(4, 1250)).toBe(1);
    // A drawing that leaves it where it was drawn last does not.
    drawn(4, 1290);
    expect(move(5, 1300)).toBe(0);
    drawn(8, 1400);
    expect(move(6, 1400 + DRAG_DRAW_LAG_MS - 1)).toBe(1);
    expect(onPatch).toHaveBeenCalledTimes(6);
  });
});
