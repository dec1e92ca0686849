import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BusContext, type EventBus } from "../../core/events";
import type { Panel } from "../../core/types";
import { PanelBoard, type PanelBoardProps } from "./PanelBoard";
import { MERGE_HOVER_MS } from "./useBoardDrag";

// Before the board has measured itself it counts 1000 px: a column is 1000 / 24 px.
const CW = 1000 / 24;

const P = (id: string, extra: Partial<Panel> = {}): Panel => ({ id, title: id, kind: "notes", x: 0, y: 0, w: 4, h: 4, ...extra });

function setup(panels: Panel[], extra: Partial<PanelBoardProps> = {}) {
  const calls = {
    patch: vi.fn(),
    front: vi.fn(),
    merge: vi.fn(),
    move: vi.fn(),
  };
  const sent: [string, unknown][] = [];
  const bus: EventBus = {
    emit: async (event, payload) => {
      sent.push([event, payload]);
    },
    listen: async () => () => {},
  };
  const props: PanelBoardProps = {
    panels,
    editing: false,
    onPatch: calls.patch,
    onFront: calls.front,
    onBack: vi.fn(),
    onTab: vi.fn(),
    onMerge: calls.merge,
    onEdit: vi.fn(),
    onRemove: vi.fn(),
    renderBody: (p) => <span>{`corps ${p.id}`}</span>,
    ...extra,
  };
  const view = render(
    <BusContext.Provider value={bus}>
      <PanelBoard {...props} />
    </BusContext.Provider>,
  );
  const rerender = (next: Partial<PanelBoardProps>) =>
    view.rerender(
      <BusContext.Provider value={bus}>
        <PanelBoard {...props} {...next} />
      </BusContext.Provider>,
    );
  const el = (id: string) => view.container.querySelector(`.panel[data-panel="${id}"]`) as HTMLElement;
  const head = (id: string) => el(id).querySelector(".phead") as HTMLElement;
  // The style keeps six decimals: boxes are compared to the micro-pixel.
  const box = (id: string) => {
    const s = el(id).style;
    const r = (v: string) => Math.round(parseFloat(v) * 1e4) / 1e4;
    return { left: r(s.left), top: r(s.top), width: r(s.width), height: r(s.height) };
  };
  return { ...view, calls, sent, el, head, box, rerender };
}

const pointer = (type: string, init: PointerEventInit) =>
  act(() => {
    window.dispatchEvent(new PointerEvent(type, { bubbles: true, ...init }));
  });

afterEach(cleanup);

describe("move and resize by whole cells", () => {
  it.each([
    { name: "a 10-column panel dragged far right stops at x = 14", p: P("a", { x: 2, y: 1, w: 10 }), grab: ".phead", dx: 40 * CW, dy: 0, want: { x: 14, y: 1 } },
    { name: "never above row 0", p: P("a", { x: 2, y: 1 }), grab: ".phead", dx: 0, dy: -300, want: { x: 2, y: 0 } },
    { name: "half a cell rounds up", p: P("a", { x: 2, y: 1 }), grab: ".phead", dx: CW / 2, dy: 20, want: { x: 3, y: 2 } },
    { name: "a resize at x = 20 stops at w = 4", p: P("a", { x: 20, w: 3, h: 3 }), grab: ".presize", dx: 10 * CW, dy: 0, want: { w: 4, h: 3 } },
    { name: "nothing under 3 x 3", p: P("a", { x: 5, w: 6, h: 6 }), grab: ".presize", dx: -10 * CW, dy: -400, want: { w: 3, h: 3 } },
  ])("$name", ({ p, grab, dx, dy, want }) => {
    const t = setup([p]);
    fireEvent.pointerDown(t.el("a").querySelector(grab)!, { button: 0, clientX: 0, clientY: 0 });
    expect(t.container.querySelector(".board")!.classList.contains("moving")).toBe(true);
    pointer("pointermove", { clientX: dx, clientY: dy });
    expect(t.calls.patch).toHaveBeenLastCalledWith("a", want);
    pointer("pointerup", {});
    expect(t.container.querySelector(".board")!.classList.contains("moving")).toBe(false);
  });

  it.each([
    { name: "a secondary button", panels: [P("a")], extra: {}, button: 2 },
    { name: "a locked panel", panels: [P("a", { locked: true })], extra: {}, button: 0 },
    { name: "a group with a locked member", panels: [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g", locked: true })], extra: {}, button: 0 },
    { name: "lockAll", panels: [P("a")], extra: { lockAll: true }, button: 0 },
  ])("a press with $name starts nothing but still brings to front", ({ panels, extra, button }) => {
    const t = setup(panels, extra);
    fireEvent.pointerDown(t.head("a"), { button, clientX: 10, clientY: 10 });
    pointer("pointermove", { clientX: 300, clientY: 300 });
    expect(t.calls.patch).not.toHaveBeenCalled();
    expect(t.calls.front).toHaveBeenCalledWith("a");
  });

  it("shows guides where edges line up", () => {
    const t = setup([P("a", { x: 0, y: 0, w: 4, h: 4 }), P("b", { x: 8, y: 0, w: 4, h: 4 })]);
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: 0, clientY: 0 });
    pointer("pointermove", { clientX: 4 * CW, clientY: 0 });
    t.rerender({ panels: [P("a", { x: 4, y: 0, w: 4, h: 4 }), P("b", { x: 8, y: 0, w: 4, h: 4 })] });
    const v = [...t.container.querySelectorAll(".pguide.v")].map((g) => parseFloat((g as HTMLElement).style.left));
    expect(v).toHaveLength(1);
    expect(v[0]).toBeCloseTo(8 * CW, 3);
    expect(t.container.querySelectorAll(".pguide.h")).toHaveLength(2);
    pointer("pointerup", {});
    expect(t.container.querySelectorAll(".pguide")).toHaveLength(0);
  });
});

describe("merging into tabs", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // Target b's header spans x 8..12 cells, y 4..40 px; a is dragged from its own header.
  const panels = () => [P("a", { x: 0, y: 4 }), P("b", { x: 8, y: 0 })];
  const overB = { clientX: 9 * CW, clientY: 20 };

  it.each([
    { wait: MERGE_HOVER_MS - 50, merges: false },
    { wait: MERGE_HOVER_MS, merges: true },
  ])("resting $wait ms on a header then releasing merges: $merges", ({ wait, merges }) => {
    const t = setup(panels());
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: CW, clientY: 4 * 40 + 20 });
    pointer("pointermove", overB);
    expect(t.el("b").classList.contains("mergewait")).toBe(true);
    act(() => vi.advanceTimersByTime(wait));
    expect(t.el("b").classList.contains("mergeable")).toBe(merges);
    pointer("pointerup", {});
    expect(t.calls.merge.mock.calls).toEqual(merges ? [["a", "b"]] : []);
  });

  it("leaving the header before the delay cancels the arming", () => {
    const t = setup(panels());
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: CW, clientY: 180 });
    pointer("pointermove", overB);
    act(() => vi.advanceTimersByTime(300));
    pointer("pointermove", { clientX: 20 * CW, clientY: 300 });
    act(() => vi.advanceTimersByTime(400));
    pointer("pointerup", {});
    expect(t.calls.merge).not.toHaveBeenCalled();
  });

  it("with Shift, any part of a compartment merges at once", () => {
    const t = setup(panels());
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: CW, clientY: 180 });
    pointer("pointermove", { clientX: 10 * CW, clientY: 120, shiftKey: true });
    expect(t.el("b").classList.contains("mergeable")).toBe(true);
    pointer("pointerup", {});
    expect(t.calls.merge.mock.calls).toEqual([["a", "b"]]);
    expect(t.el("a").classList.contains("merged")).toBe(true);
    act(() => vi.advanceTimersByTime(1800));
    expect(t.el("a").classList.contains("merged")).toBe(false);
  });

  it("never into one's own group", () => {
    // a and b are one group; only the shown member a is drawn, c elsewhere.
    const t = setup([P("a", { tab: "g", tabOn: true, x: 0 }), P("b", { tab: "g", x: 0 }), P("c", { x: 12, y: 10 })]);
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: CW, clientY: 20 });
    pointer("pointermove", { clientX: 2 * CW, clientY: 20, shiftKey: true });
    pointer("pointerup", {});
    expect(t.calls.merge).not.toHaveBeenCalled();
  });
});

describe("what is displayed", () => {
  it("keeps the DOM order of first sight while the stacking changes", () => {
    const t = setup([P("a"), P("b"), P("c")]);
    const first = t.el("a");
    t.rerender({ panels: [P("b"), P("c"), P("a")] });
    const order = [...t.container.querySelectorAll(".panel")].map((e) => e.getAttribute("data-panel"));
    expect(order).toEqual(["a", "b", "c"]);
    expect(t.el("a")).toBe(first);
    expect(t.el("a").style.getPropertyValue("--z")).toBe("3");
  });

  it("a group draws its shown member with one tab per member", () => {
    const t = setup([P("a", { tab: "g", tabIdx: 1, tabOn: true, title: "" }), P("b", { tab: "g", tabIdx: 0 }), P("c")]);
    expect(t.container.querySelectorAll(".panel")).toHaveLength(2);
    const tabs = [...t.el("a").querySelectorAll("[data-tabof]")];
    expect(tabs.map((b) => [b.getAttribute("data-tabof"), b.textContent, b.classList.contains("on")])).toEqual([
      ["b", "b", false],
      ["a", "Sans titre", true],
    ]);
    expect(t.el("a").style.getPropertyValue("--z")).toBe("2");
  });

  it.each([
    { editing: false, rows: 12 },
    { editing: true, rows: 16 },
  ])("an empty board is $rows rows high (editing $editing)", ({ editing, rows }) => {
    const t = setup([], { editing });
    expect((t.container.querySelector(".board") as HTMLElement).style.height).toBe(`${rows * 40}px`);
  });

  it("a collapsed panel is rolled; the roll button unrolls it", () => {
    const t = setup([P("a", { collapsed: true })]);
    expect(t.el("a").classList.contains("rolled")).toBe(true);
    expect(t.el("a").style.height).toBe("36px");
    fireEvent.click(t.el("a").querySelector('[aria-label="Dérouler"]')!);
    expect(t.calls.patch).toHaveBeenCalledWith("a", { collapsed: false });
  });

  it("a collapsed autoRoll panel peeks after 250 ms of hover", () => {
    vi.useFakeTimers();
    try {
      const t = setup([P("a", { collapsed: true, autoRoll: true })]);
      fireEvent.mouseEnter(t.el("a"));
      act(() => vi.advanceTimersByTime(249));
      expect(t.el("a").classList.contains("peek")).toBe(false);
      act(() => vi.advanceTimersByTime(1));
      expect(t.el("a").classList.contains("peek")).toBe(true);
      expect(t.el("a").classList.contains("rolled")).toBe(false);
      fireEvent.mouseLeave(t.el("a"));
      expect(t.el("a").classList.contains("peek")).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it("a panel without a header gets a grip and a floating delete; locked ones no delete", () => {
    const t = setup([P("a", { title: "" }), P("b", { title: "", locked: true })]);
    expect(t.el("a").querySelector(".phead")).toBeNull();
    expect(t.el("a").querySelector(".pgrip")?.getAttribute("title")).toBe("Déplacer");
    expect(t.el("a").querySelector(".pdel.floating")).not.toBeNull();
    expect(t.el("b").querySelector(".pdel.floating")).toBeNull();
  });

  it.each([
    ["the shown tab unlocked, another member locked", { locked: false }, { locked: true }, true],
    ["the shown tab locked", { locked: true }, { locked: false }, false],
  ])("in a tab group, the delete button follows the shown tab's own lock: %s", (_name, shown, other, deletable) => {
    const t = setup([P("a", { tab: "g", tabOn: true, ...shown }), P("b", { tab: "g", ...other })]);
    expect(t.el("a").classList.contains("locked")).toBe(true);
    expect(t.el("a").querySelector('.phead [aria-label="Supprimer le compartiment"]') !== null).toBe(deletable);
    t.rerender({ editing: true });
    expect(t.el("a").querySelector('.phead [aria-label="Supprimer le compartiment"]') !== null).toBe(deletable);
  });

  it("a tiles body carries its source for tile drops", () => {
    const t = setup([P("a", { kind: "tiles", source: "Jeux" })]);
    expect(t.el("a").querySelector(".pbody")?.getAttribute("data-pgroup")).toBe("Jeux");
  });
});

describe("dragging towards another screen", () => {
  const rects = [
    { key: "0,0", x: 0, y: 0, w: 1920, h: 1080, scale: 1 },
    { key: "1920,0", x: 1920, y: 0, w: 1920, h: 1080, scale: 1 },
    { key: "3840,0", x: 3840, y: 0, w: 1920, h: 1080, scale: 1 },
    { key: "5760,0", x: 5760, y: 0, w: 1920, h: 1080, scale: 1 },
  ];
  const targets = [
    { key: "1920,0", name: "Deux" },
    { key: "3840,0", name: "Trois" },
  ];
  const outside = (screenX: number, screenY = 200) => ({ clientX: window.innerWidth + 50, clientY: 100, screenX, screenY });

  it("previews on each target screen, clears the first before the next, moves on release", () => {
    const t = setup([P("a", { w: 4, h: 3 })], { moveTargets: targets, screenRects: rects, onMove: vi.fn() });
    const onMove = vi.fn();
    t.rerender({ onMove });
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: 10, clientY: 10 });
    pointer("pointermove", outside(1920 + 960));
    pointer("pointermove", outside(3840 + 960));
    pointer("pointerup", {});
    const ghosts = t.sent.filter(([e]) => e === "panel-ghost").map(([, p]) => p);
    expect(ghosts).toEqual([
      { screen: "1920,0", ghost: { x: 10, y: 5, w: 4, h: 3 } },
      { screen: "1920,0", ghost: null },
      { screen: "3840,0", ghost: { x: 10, y: 5, w: 4, h: 3 } },
      { screen: "3840,0", ghost: null },
    ]);
    expect(onMove).toHaveBeenCalledWith("a", "3840,0", { x: 10, y: 5 });
  });

  it("a screen that is not a move target shows no preview and moves nothing", () => {
    const onMove = vi.fn();
    const t = setup([P("a")], { moveTargets: targets, screenRects: rects, onMove });
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: 10, clientY: 10 });
    pointer("pointermove", outside(5760 + 100));
    pointer("pointerup", {});
    expect(t.sent).toEqual([]);
    expect(onMove).not.toHaveBeenCalled();
  });

  it("draws a received preview as a dashed box at its cells", () => {
    const t = setup([], { ghost: { x: 2, y: 1, w: 6, h: 3 } });
    const g = t.container.querySelector(".pghost") as HTMLElement;
    expect(parseFloat(g.style.left)).toBeCloseTo(2 * CW + 4, 3);
    expect([g.style.top, g.style.height]).toEqual(["44px", "112px"]);
  });
});

describe("focus", () => {
  it("a drag takes the focus out of a text field, so that Ctrl+Z then undoes the board", () => {
    const t = setup([P("a")]);
    const input = document.createElement("input");
    document.body.append(input);
    input.focus();
    expect(document.activeElement).toBe(input);
    fireEvent.pointerDown(t.head("a"), { button: 0, clientX: 0, clientY: 0 });
    expect(document.activeElement).not.toBe(input);
    pointer("pointerup", {});
    input.remove();
  });
});

describe("drawing again", () => {
  it("a move draws no body again, and redraws only the moved panel", () => {
    const renderBody = vi.fn((p: Panel) => <span>{p.id}</span>);
    const panels = [P("a"), P("b", { x: 8 }), P("c", { x: 16 })];
    const t = setup(panels, { renderBody });
    expect(renderBody).toHaveBeenCalledTimes(3);
    const bBefore = t.el("b");
    t.rerender({ panels: [{ ...panels[0], x: 2 }, panels[1], panels[2]], renderBody });
    expect(renderBody).toHaveBeenCalledTimes(4);
    expect(renderBody).toHaveBeenLastCalledWith(expect.objectContaining({ id: "a", x: 2 }));
    expect(t.el("b")).toBe(bBefore);
  });
});

describe("where compartments overlap", () => {
  it("underlays only the part of the upper compartment that covers another, and follows a move", () => {
    const panels = [P("a"), P("b", { x: 2, y: 2 }), P("c", { x: 12 })];
    const t = setup(panels);
    const cover = (id: string) => t.el(id).querySelector(":scope > .pcover") as HTMLElement | null;
    expect(cover("a")).toBeNull();
    expect(cover("c")).toBeNull();
    // b covers a's cells 2–3 × 2–3: from b's own corner to the edge of column 4 and row 4.
    const s = cover("b")!.style;
    expect([s.left, s.top, at(parseFloat(s.width)), s.height]).toEqual(["0px", "0px", at(2 * CW - 4), "76px"]);
    t.rerender({ panels: [panels[0], { ...panels[1], x: 6 }, panels[2]] });
    expect(cover("b")).toBeNull();
  });
});

// A panel at (2, 1), 4 x 4: its box is left 2·cw + 4, top 44, width 4·cw − 8, height 152.
const at = (v: number) => Math.round(v * 1e4) / 1e4;
const start = { left: at(2 * CW + 4), top: 44, width: at(4 * CW - 8), height: 152 };

describe("a drag places the compartment at once", () => {
  it.each([
    {
      name: "a move by 3 columns and 2 rows",
      grab: ".phead",
      dx: 3 * CW,
      dy: 80,
      patch: { x: 5, y: 3 },
      moved: { ...start, left: at(5 * CW + 4), top: 124 },
    },
    {
      name: "a resize by 2 columns and 1 row",
      grab: ".presize",
      dx: 2 * CW,
      dy: 40,
      patch: { w: 6, h: 5 },
      moved: { ...start, width: at(6 * CW - 8), height: 192 },
    },
  ])("$name: the element has its new box before the board is drawn again", ({ grab, dx, dy, patch, moved }) => {
    const t = setup([P("a", { x: 2, y: 1 })]);
    expect(t.box("a")).toEqual(start);
    fireEvent.pointerDown(t.el("a").querySelector(grab)!, { button: 0, clientX: 0, clientY: 0 });
    pointer("pointermove", { clientX: dx, clientY: dy });
    expect(t.calls.patch).toHaveBeenLastCalledWith("a", patch);
    expect(t.box("a")).toEqual(moved);
  });

  it.each([
    { name: "refused by the document (the panels stay as they were)", accepted: false },
    { name: "taken by the document", accepted: true },
  ])("on release, a move $name leaves the element where the board draws it", ({ accepted }) => {
    const panels = [P("a", { x: 2, y: 1 }), P("b", { x: 10 })];
    const t = setup(panels);
    fireEvent.pointerDown(t.el("a").querySelector(".phead")!, { button: 0, clientX: 0, clientY: 0 });
    pointer("pointermove", { clientX: 3 * CW, clientY: 80 });
    if (accepted) t.rerender({ panels: [{ ...panels[0], x: 5, y: 3 }, panels[1]] });
    pointer("pointerup", {});
    expect(t.box("a")).toEqual(accepted ? { ...start, left: at(5 * CW + 4), top: 124 } : start);
    expect(t.el("a").classList.contains("lifted")).toBe(false);
  });

  it("a drawing from an older move while the drag goes on leaves the element at the newest move's box", () => {
    const panels = [P("a", { x: 2, y: 1 })];
    const t = setup(panels);
    fireEvent.pointerDown(t.el("a").querySelector(".phead")!, { button: 0, clientX: 0, clientY: 0 });
    pointer("pointermove", { clientX: 3 * CW, clientY: 80 });
    pointer("pointermove", { clientX: 5 * CW, clientY: 0 });
    expect(t.calls.patch).toHaveBeenLastCalledWith("a", { x: 7, y: 1 });
    const newest = { ...start, left: at(7 * CW + 4) };
    expect(t.box("a")).toEqual(newest);
    // The document of the first move is drawn while the second one waits.
    t.rerender({ panels: [{ ...panels[0], x: 5, y: 3 }] });
    expect(t.box("a")).toEqual(newest);
    t.rerender({ panels: [{ ...panels[0], x: 7, y: 1 }] });
    pointer("pointerup", {});
    expect(t.box("a")).toEqual(newest);
  });

  it("a compartment that is not dragged keeps its box", () => {
    const t = setup([P("a", { x: 2, y: 1 }), P("b", { x: 10 })]);
    const before = t.box("b");
    fireEvent.pointerDown(t.el("a").querySelector(".phead")!, { button: 0, clientX: 0, clientY: 0 });
    pointer("pointermove", { clientX: 3 * CW, clientY: 80 });
    expect(t.box("b")).toEqual(before);
    pointer("pointerup", {});
  });
});

describe("stacking ranks", () => {
  const mask = { url: "app://localhost/fond.jpg", w: 1920, h: 1080, ox: 0, oy: 0 };

  it("are written on every compartment and on a rolled zone's mask layer, and follow the stacking", () => {
    const zone = P("z", { kind: "zone", collapsed: true });
    const t = setup([zone, P("a"), P("b")], { zoneMask: mask });
    const ranks = () =>
      [...t.container.querySelectorAll(".board > [data-panel]")].map((e) => [
        e.getAttribute("data-panel"),
        e.className.split(" ")[0],
        (e as HTMLElement).style.getPropertyValue("--z"),
      ]);
    expect(ranks()).toEqual([
      ["z", "zmask", "1"],
      ["z", "panel", "1"],
      ["a", "panel", "2"],
      ["b", "panel", "3"],
    ]);
    t.rerender({ panels: [P("a"), P("b"), zone] });
    expect(ranks()).toEqual([
      ["z", "zmask", "3"],
      ["z", "panel", "3"],
      ["a", "panel", "1"],
      ["b", "panel", "2"],
    ]);
  });
});
