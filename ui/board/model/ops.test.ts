import { describe, expect, it } from "vitest";
import type { Panel } from "../../core/types";
import {
  bringToFront,
  defaultBoard,
  detachTab,
  mergePanels,
  movePanels,
  patchPanel,
  sendToBack,
  showTab,
} from "./ops";
import { groupOf, isDisplayed, normalizeTabs, stackRanks } from "./tabs";

const P = (id: string, extra: Partial<Panel> = {}): Panel => ({ id, title: id, kind: "notes", x: 0, y: 0, w: 4, h: 4, ...extra });
const ids = (ps: Panel[]) => ps.map((p) => p.id);
const counter = () => {
  let n = 0;
  return () => `n${++n}`;
};

describe("normalizeTabs", () => {
  it("gives the same array back when nothing changes", () => {
    const ps = [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g", tabOn: false }), P("c")];
    expect(normalizeTabs(ps)).toBe(ps);
  });

  it.each([
    {
      name: "lost tabOn: the first member (array order) is shown",
      in: [P("c"), P("b", { tab: "g", tabIdx: 1 }), P("a", { tab: "g", tabIdx: 0 })],
      on: { b: true, a: false },
    },
    {
      name: "two shown: the first shown one stays",
      in: [P("a", { tab: "g" }), P("b", { tab: "g", tabOn: true }), P("c", { tab: "g", tabOn: true })],
      on: { a: false, b: true, c: false },
    },
  ])("$name", ({ in: ps, on }) => {
    const out = normalizeTabs(ps);
    for (const [id, want] of Object.entries(on)) expect(out.find((p) => p.id === id)?.tabOn).toBe(want);
    expect(out.find((p) => p.id === "b")?.tabIdx).toBe(ps.find((p) => p.id === "b")?.tabIdx);
  });

  it("dissolves a one-member group", () => {
    const out = normalizeTabs([P("a", { tab: "g", tabOn: true, tabIdx: 3 }), P("b")]);
    expect(out[0]).toEqual(P("a"));
  });
});

describe("groups, display and stacking", () => {
  const ps = [P("a", { tab: "g", tabIdx: 1, tabOn: true }), P("x"), P("b", { tab: "g", tabIdx: 0 }), P("y")];
  it("a group sorts by tabIdx and shows its tabOn member", () => {
    expect(ids(groupOf(ps, ps[0]))).toEqual(["b", "a"]);
    expect(ps.filter(isDisplayed).map((p) => p.id)).toEqual(["a", "x", "y"]);
  });
  it("a group stands where its frontmost member stands", () => {
    const r = stackRanks(ps);
    expect([r.get("a"), r.get("x"), r.get("b"), r.get("y")]).toEqual([3, 2, 3, 4]);
  });
});

describe("patchPanel", () => {
  const group = [P("a", { tab: "g", tabOn: true, color: "#ff0000" }), P("b", { tab: "g", tabOn: false }), P("c")];
  it("moving a tabbed panel moves every member; colour stays with one", () => {
    const out = patchPanel(group, "a", { x: 5, collapsed: true, color: "#00ff00" });
    expect(out[1]).toMatchObject({ x: 5, collapsed: true });
    expect(out[1].color).toBeUndefined();
    expect(out[0].color).toBe("#00ff00");
    expect(out[2]).toBe(group[2]);
  });
  it.each([
    { name: "unknown id", id: "zz", patch: { x: 3 } },
    { name: "nothing different", id: "a", patch: { x: 0, color: "#ff0000" } },
  ])("$name gives the same array", ({ id, patch }) => expect(patchPanel(group, id, patch)).toBe(group));

  it.each([
    { name: "a key set to undefined leaves the panel", patch: { color: undefined }, gone: ["color"], kept: { tab: "g" } },
    {
      name: "a shared key set to undefined leaves every member",
      patch: { collapsed: undefined },
      gone: ["collapsed"],
      kept: { color: "#ff0000" },
    },
  ])("$name", ({ patch, gone, kept }) => {
    const rolled = [P("a", { tab: "g", tabOn: true, color: "#ff0000", collapsed: true }), P("b", { tab: "g", collapsed: true })];
    const out = patchPanel(rolled, "a", patch);
    for (const key of gone) expect(Object.hasOwn(out[0], key)).toBe(false);
    expect(out[0]).toMatchObject(kept);
    expect(Object.hasOwn(out[1], "collapsed")).toBe(!("collapsed" in patch));
  });

  it("a key set to undefined that the panel lacks changes nothing", () => {
    expect(patchPanel(group, "c", { color: undefined })).toBe(group);
  });

  it("keeps an outside __proto__ key a plain key", () => {
    const patch = JSON.parse('{"__proto__": {"polluted": true}}') as Partial<Panel>;
    const out = patchPanel([P("a")], "a", patch);
    expect(Object.getPrototypeOf(out[0])).toBe(Object.prototype);
    expect(Object.hasOwn(out[0], "__proto__")).toBe(true);
  });
});

describe("showTab", () => {
  it("shows one member and hides the others", () => {
    const ps = [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g", tabOn: false })];
    expect(showTab(ps, "b").map((p) => p.tabOn)).toEqual([false, true]);
    expect(showTab(ps, "a")).toBe(ps);
    expect(showTab([P("c")], "c")).toEqual([P("c")]);
  });
});

describe("mergePanels", () => {
  it("A into B, then C into the group", () => {
    const make = counter();
    const start = [P("a", { x: 10, y: 6 }), P("b", { x: 2, y: 1, w: 6, h: 5, collapsed: true }), P("c")];
    const one = normalizeTabs(mergePanels(start, "a", "b", make));
    expect(one.find((p) => p.id === "b")).toMatchObject({ tab: "n1", tabIdx: 0, tabOn: false });
    expect(one.find((p) => p.id === "a")).toMatchObject({ tab: "n1", tabIdx: 1, tabOn: true, x: 2, y: 1, w: 6, h: 5, collapsed: true });
    expect(ids(one)).toEqual(["a", "b", "c"]);
    const two = normalizeTabs(mergePanels(one, "c", "a", make));
    expect(two.find((p) => p.id === "c")).toMatchObject({ tab: "n1", tabIdx: 2, tabOn: true, x: 2 });
    expect(two.filter((p) => p.tabOn).map((p) => p.id)).toEqual(["c"]);
  });
  it("a whole group moves into the target's", () => {
    const ps = [P("a", { tab: "g", tabIdx: 0, tabOn: true }), P("b", { tab: "g", tabIdx: 1 }), P("t", { x: 9 })];
    const out = mergePanels(ps, "b", "t", () => "h");
    expect(out.map((p) => [p.id, p.tab, p.tabIdx, p.tabOn, p.x])).toEqual([
      ["a", "h", 1, false, 9],
      ["b", "h", 2, true, 9],
      ["t", "h", 0, false, 9],
    ]);
  });
  it.each([
    { name: "into itself", d: "a", t: "a" },
    { name: "into its own group", d: "a", t: "b" },
    { name: "missing target", d: "a", t: "zz" },
  ])("nothing when merging $name", ({ d, t }) => {
    const ps = [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g" })];
    expect(mergePanels(ps, d, t)).toBe(ps);
  });
});

describe("detachTab", () => {
  it("a group of two dissolves; the detached one moves two cells, never past the edge", () => {
    const ps = [P("a", { tab: "g", tabOn: true, x: 19, y: 1, w: 5 }), P("b", { tab: "g", x: 19, y: 1, w: 5 })];
    const out = normalizeTabs(detachTab(ps, "a"));
    expect(out[0]).toEqual(P("a", { x: 19, y: 3, w: 5 }));
    expect(out[1]).toEqual(P("b", { x: 19, y: 1, w: 5 }));
  });
  it("detaching the shown one of three shows the first remaining member", () => {
    const ps = [P("a", { tab: "g" }), P("b", { tab: "g", tabOn: true }), P("c", { tab: "g" })];
    const out = normalizeTabs(detachTab(ps, "b"));
    expect(out.map((p) => [p.id, p.tabOn])).toEqual([["a", true], ["b", undefined], ["c", false]]);
    expect(out[1]).toMatchObject({ x: 2, y: 2 });
  });
});

describe("front and back", () => {
  const ps = [P("a", { tab: "g", tabOn: true }), P("x"), P("b", { tab: "g" }), P("y")];
  it.each([
    { op: bringToFront, id: "a", want: ["x", "y", "a", "b"] },
    { op: sendToBack, id: "b", want: ["a", "b", "x", "y"] },
    { op: sendToBack, id: "y", want: ["y", "a", "x", "b"] },
  ])("$op.name($id)", ({ op, id, want }) => expect(ids(op(ps, id))).toEqual(want));
  it.each([
    { op: bringToFront, id: "y" },
    { op: bringToFront, id: "zz" },
    { op: sendToBack, id: "zz" },
  ])("$op.name($id) changes nothing", ({ op, id }) => expect(op(ps, id)).toBe(ps));
  it("the frontmost group stays as it is", () => {
    const front = [P("x"), P("a", { tab: "g", tabOn: true }), P("b", { tab: "g" })];
    expect(bringToFront(front, "b")).toBe(front);
  });
});

describe("movePanels to another layout", () => {
  it("moves the whole group to the front, at the cell", () => {
    const from = [P("a", { tab: "g", tabOn: true }), P("x"), P("b", { tab: "g" })];
    const to = [P("d")];
    const out = movePanels(from, to, "b", { x: 7, y: 2 })!;
    expect(ids(out.from)).toEqual(["x"]);
    expect(out.to.map((p) => [p.id, p.x, p.y, p.tab])).toEqual([
      ["d", 0, 0, undefined],
      ["a", 7, 2, "g"],
      ["b", 7, 2, "g"],
    ]);
  });
  it("a tab id already used there is replaced so the groups stay apart", () => {
    const from = [P("a", { tab: "g", tabOn: true }), P("b", { tab: "g" })];
    const to = [P("d", { tab: "g", tabOn: true }), P("e", { tab: "g" })];
    const out = movePanels(from, to, "a", undefined, () => "fresh")!;
    expect(out.to.map((p) => [p.id, p.tab, p.tabOn === true])).toEqual([
      ["d", "g", true],
      ["e", "g", false],
      ["a", "fresh", true],
      ["b", "fresh", false],
    ]);
  });
  it("an unknown id moves nothing", () => expect(movePanels([P("a")], [], "zz")).toBeNull());
});

describe("defaultBoard", () => {
  it("a clock, the favourites, one compartment per group", () => {
    const out = defaultBoard(["Travail", "Jeux", "Outils"], counter());
    expect(out.map((p) => [p.id, p.title, p.kind, p.source, p.x, p.y, p.w, p.h])).toEqual([
      ["n1", "", "clock", "", 0, 0, 6, 4],
      ["n2", "★ Favoris", "tiles", "★ Favoris", 6, 0, 18, 4],
      ["n3", "Travail", "tiles", "Travail", 0, 4, 12, 8],
      ["n4", "Jeux", "tiles", "Jeux", 12, 4, 12, 8],
      ["n5", "Outils", "tiles", "Outils", 0, 12, 12, 8],
    ]);
    expect(out.some((p) => "own" in p)).toBe(false);
  });
});
