import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppRoot } from "../../app/AppRoot";
import { normalizeData } from "../../core/data";
import { BusContext } from "../../core/events";
import { PageContext, readPage } from "../../core/page";
import { EventNet, installFakeShell, removeFakeShell } from "../../core/testing/fakeShell";
import type { DataDocument, Panel } from "../../core/types";
import { RESET_QUESTION } from "./useBoard";

const P = (id: string, extra: Partial<Panel> = {}): Panel => ({ id, title: id, kind: "notes", x: 0, y: 0, w: 4, h: 4, ...extra });

function mount(doc: Record<string, unknown>) {
  installFakeShell({ ops: { "autostart.is_enabled": false } });
  const net = new EventNet();
  const bus = net.endpoint("main");
  const other = net.endpoint("other");
  const wrapper = ({ children }: { children: ReactNode }) => (
    <PageContext.Provider value={readPage("")}>
      <BusContext.Provider value={bus}>{children}</BusContext.Provider>
    </PageContext.Provider>
  );
  const initial = normalizeData({ groups: ["Travail"], ...doc });
  const hook = renderHook(() => useAppRoot({ initial, save: () => {} }), { wrapper });
  const root = () => hook.result.current;
  const board = () => root().board;
  const layout = (id: string) => root().data.layouts.find((l) => l.id === id)!;
  return { root, board, layout, other, hook };
}

const twoLayouts = {
  activeLayout: "L1",
  layouts: [
    { id: "L1", name: "Un", panels: [P("a"), P("b", { x: 8 })] },
    { id: "L2", name: "Deux", panels: [P("z")] },
  ],
};

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.useRealTimers();
});

describe("operations on the shown layout", () => {
  it("change only the shown layout and keep unknown keys", () => {
    const t = mount({ ...twoLayouts, layouts: [{ ...twoLayouts.layouts[0], garde: 1 }, twoLayouts.layouts[1]] });
    act(() => t.board().patchPanel("a", { x: 5, inconnu: "oui" }));
    act(() => t.board().bringToFront("a"));
    expect(t.layout("L1").panels.map((p) => [p.id, p.x, p.inconnu])).toEqual([
      ["b", 8, undefined],
      ["a", 5, "oui"],
    ]);
    expect(t.layout("L1").garde).toBe(1);
    expect(t.layout("L2").panels).toEqual([P("z")]);
  });

  it("an id that is not there changes nothing, not even the document", () => {
    const t = mount(twoLayouts);
    const before = t.root().data;
    act(() => t.board().patchPanel("zz", { x: 5 }));
    act(() => t.board().sendToBack("a"));
    expect(t.root().data).toBe(before);
  });

  it("turning the board on with an empty layout fills it; turning it off ends organising", () => {
    const t = mount({ layouts: [{ id: "L", name: "L", panels: [] }], activeLayout: "L" });
    act(() => t.board().toggleBoard());
    expect(t.root().data.boardOn).toBe(true);
    expect(t.layout("L").panels.map((p) => [p.kind, p.source])).toEqual([
      ["clock", ""],
      ["tiles", "★ Favoris"],
      ["tiles", "Travail"],
    ]);
    act(() => t.board().setEditing(true));
    act(() => t.board().toggleBoard());
    expect([t.root().data.boardOn, t.board().editing]).toEqual([false, false]);
  });

  it.each([
    { ok: false, kinds: ["notes", "notes"] },
    { ok: true, kinds: ["clock", "tiles", "tiles"] },
  ])("resetBoard asks first (answer $ok)", async ({ ok, kinds }) => {
    const t = mount(twoLayouts);
    const confirm = vi.fn(() => ok);
    window.confirm = confirm;
    await act(() => t.board().resetBoard());
    expect(confirm).toHaveBeenCalledWith(RESET_QUESTION);
    expect(t.layout("L1").panels.map((p) => p.kind)).toEqual(kinds);
  });

  it("sending to a screen moves the group into that screen's layout, fresh tab ids on a clash", () => {
    const t = mount({
      ...twoLayouts,
      layouts: [
        { id: "L1", name: "Un", panels: [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g" }), P("c")] },
        { id: "L2", name: "Deux", panels: [P("y", { tab: "g", tabOn: true }), P("z", { tab: "g" })] },
      ],
      screenLayout: { "0,0": "L1", "1920,0": "L2" },
    });
    act(() => t.board().movePanelToScreen("b", "0,0"));
    expect(t.layout("L1").panels).toHaveLength(3);
    act(() => t.board().movePanelToScreen("b", "1920,0", { x: 3, y: 2 }));
    expect(t.layout("L1").panels.map((p) => p.id)).toEqual(["c"]);
    const dest = t.layout("L2").panels;
    expect(dest.map((p) => [p.id, p.x, p.y])).toEqual([["y", 0, 0], ["z", 0, 0], ["a", 3, 2], ["b", 3, 2]]);
    expect(new Set(dest.map((p) => p.tab)).size).toBe(2);
    expect(dest.filter((p) => p.tabOn).map((p) => p.id)).toEqual(["y", "a"]);
  });
});

describe("undo and redo", () => {
  const ctrl = (key: string, extra: KeyboardEventInit = {}, target: EventTarget = window) =>
    act(() => {
      target.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true, ...extra }));
    });

  it("Ctrl+Z undoes a drag of many patches in one step, Ctrl+Y redoes it", () => {
    const t = mount(twoLayouts);
    for (let x = 1; x <= 6; x++) {
      act(() => t.board().patchPanel("a", { x }));
      act(() => vi.advanceTimersByTime(100));
    }
    act(() => vi.advanceTimersByTime(600));
    ctrl("z");
    expect(t.layout("L1").panels[0].x).toBe(0);
    ctrl("y");
    expect(t.layout("L1").panels[0].x).toBe(6);
    ctrl("Z", { shiftKey: true });
    expect(t.layout("L1").panels[0].x).toBe(6);
    expect(t.board().canRedo()).toBe(false);
  });

  it("Ctrl+Z inside a text field is left to the field", () => {
    const t = mount(twoLayouts);
    act(() => t.board().patchPanel("a", { x: 3 }));
    const input = document.createElement("input");
    document.body.append(input);
    ctrl("z", {}, input);
    expect(t.layout("L1").panels[0].x).toBe(3);
    input.remove();
  });

  it("the same contents received again (another window's copy) make no step", () => {
    const t = mount(twoLayouts);
    act(() => t.root().setData((doc) => JSON.parse(JSON.stringify(doc)) as DataDocument));
    act(() => vi.advanceTimersByTime(600));
    expect(t.board().canUndo()).toBe(false);
  });

  it("showing another layout forgets the history", () => {
    const t = mount(twoLayouts);
    act(() => t.board().patchPanel("a", { x: 3 }));
    act(() => t.root().setData((doc) => ({ ...doc, activeLayout: "L2" })));
    act(() => t.root().setData((doc) => ({ ...doc, activeLayout: "L1" })));
    act(() => vi.advanceTimersByTime(600));
    expect(t.board().canUndo()).toBe(false);
  });
});

describe("the preview of another window's drag", () => {
  it.each([
    { name: "for this screen", msg: { screen: "0,0", ghost: { x: 2, y: 1, w: 4, h: 3 } }, want: { x: 2, y: 1, w: 4, h: 3 } },
    { name: "for another screen", msg: { screen: "1920,0", ghost: { x: 2, y: 1, w: 4, h: 3 } }, want: null },
    { name: "malformed", msg: { screen: "0,0", ghost: { x: "2", y: 1, w: 4, h: 3 } }, want: null },
  ])("$name", async ({ msg, want }) => {
    const t = mount({ ...twoLayouts, screen: "0,0" });
    await act(async () => {
      await t.other.emit("panel-ghost", msg);
      await Promise.resolve();
    });
    expect(t.board().ghost).toEqual(want);
  });

  it("clears after 5000 ms without news, and on a null preview", async () => {
    const t = mount({ ...twoLayouts, screen: "0,0" });
    const send = (ghost: unknown) =>
      act(async () => {
        await t.other.emit("panel-ghost", { screen: "0,0", ghost });
        await Promise.resolve();
      });
    await send({ x: 0, y: 0, w: 3, h: 3 });
    act(() => vi.advanceTimersByTime(4999));
    expect(t.board().ghost).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(t.board().ghost).toBeNull();
    await send({ x: 0, y: 0, w: 3, h: 3 });
    await send(null);
    expect(t.board().ghost).toBeNull();
  });
});
