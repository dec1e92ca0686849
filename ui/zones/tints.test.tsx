import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import type { Panel } from "../core/types";
import { useZoneTints, zoneTintList } from "./tints";

const zpx = { x: 100, y: 50, w: 300, h: 200, hh: 44 };

function zone(extra: Partial<Panel> = {}): Panel {
  return { id: "z", title: "Zone", kind: "zone", x: 0, y: 0, w: 6, h: 10, zpx, ztint: 18, ...extra };
}

describe("zoneTintList", () => {
  it.each([
    ["minimal", { zstyle: "minimal" }, { x: 103, y: 53, w: 294, h: 194 }],
    ["survol", { zstyle: "survol" }, { x: 103, y: 53, w: 294, h: 194 }],
    ["couleur", { zstyle: "couleur" }, { x: 103, y: 86, w: 294, h: 161 }],
    ["no style", {}, { x: 103, y: 86, w: 294, h: 161 }],
    ["tiny minimal", { zstyle: "minimal", zpx: { x: 0, y: 0, w: 8, h: 12, hh: 44 } }, { x: 3, y: 3, w: 10, h: 10 }],
    ["tiny framed", { zpx: { x: 0, y: 0, w: 20, h: 40, hh: 44 } }, { x: 3, y: 36, w: 14, h: 10 }],
  ])("places a %s zone's tint", (_name, extra, place) => {
    expect(zoneTintList([zone(extra as Partial<Panel>)], true)).toEqual([
      { id: "z", ...place, color: "#3b5bdb", alpha: 0.18, radius: 12 },
    ]);
  });

  it("keeps zone order, takes the zone's colour and leaves out rolled, untinted and unmeasured zones", () => {
    const zones = [
      zone({ id: "b", color: "#e03131", ztint: 28 }),
      zone({ id: "rolled", collapsed: true }),
      zone({ id: "clear", ztint: 0 }),
      zone({ id: "unset", ztint: undefined }),
      zone({ id: "unmeasured", zpx: undefined }),
      zone({ id: "half", zpx: { x: 1, y: 2, w: 3, h: 4 } }),
      zone({ id: "a", collapsed: false }),
    ];
    const tints = zoneTintList(zones, true);
    expect(tints.map((s) => [s.id, s.color, s.alpha])).toEqual([
      ["b", "#e03131", 0.28],
      ["a", "#3b5bdb", 0.18],
    ]);
    expect(zoneTintList(zones, false)).toEqual([]);
  });

  it("asks for the first 32 tinted zones only, as many as the host stands", () => {
    const zones = Array.from({ length: 40 }, (_, i) => zone({ id: `z${i}`, ztint: i === 0 ? 0 : 18 }));
    expect(zoneTintList(zones, true).map((s) => s.id)).toEqual(Array.from({ length: 32 }, (_, i) => `z${i + 1}`));
  });
});

describe("useZoneTints", () => {
  let fake: FakeShell;
  beforeEach(() => {
    fake = installFakeShell({ commands: { sync_zone_tints: null } });
  });
  afterEach(() => removeFakeShell());

  const sent = () => fake.calls("sync_zone_tints").map((c) => (c.args.specs as { id: string; x: number }[]).map((s) => [s.id, s.x]));

  it("sends the list at start and on each change of its text, and an empty one at the end", async () => {
    const { rerender, unmount } = renderHook(({ zones, on }) => useZoneTints(zones, on), {
      initialProps: { zones: [zone()], on: true },
    });
    await act(async () => {});
    expect(sent()).toEqual([[["z", 103]]]);

    rerender({ zones: [zone({ title: "Renommée" })], on: true });   // same tints: nothing sent
    await act(async () => {});
    expect(sent()).toHaveLength(1);

    rerender({ zones: [zone({ zpx: { ...zpx, x: 400 } })], on: true });
    rerender({ zones: [zone({ zpx: { ...zpx, x: 400 } })], on: false });   // desktop mode off
    await act(async () => {});
    expect(sent()).toEqual([[["z", 103]], [["z", 403]], []]);

    unmount();
    await act(async () => {});
    expect(sent()).toEqual([[["z", 103]], [["z", 403]], [], []]);
  });

  it("outlives a failing host, saying so on the console", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    removeFakeShell();
    fake = installFakeShell({ commands: { sync_zone_tints: () => { throw "fenêtre impossible"; } } });
    const { unmount } = renderHook(() => useZoneTints([zone()], true));
    await act(async () => {});
    unmount();
    await act(async () => {});
    expect(fake.calls("sync_zone_tints")).toHaveLength(2);
    expect(warn).toHaveBeenCalledWith("Teintes des zones : fenêtre impossible");
    warn.mockRestore();
  });
});
