import { describe, expect, it } from "vitest";
import type { DataDocument, Tile } from "../../core/types";
import { groupRemoval, withGroupRemoved, withGroupRestored } from "./removal";

const tile = (id: string, group: string): Tile => ({ id, name: id, target: `/bin/${id}`, group, fav: false });

const doc = (extra: Partial<DataDocument> = {}): DataDocument =>
  ({
    v: 1,
    groups: ["Jeux", "Outils", "Photos"],
    groupMeta: { Outils: { emoji: "🛠" } },
    tiles: [tile("j1", "Jeux"), tile("o1", "Outils"), tile("p1", "Photos"), tile("o2", "Outils")],
    workspaces: [{ id: "r", name: "Matin", tiles: ["o2", "j1", "o1"] }],
    layouts: [],
    activeLayout: "",
    ...extra,
  }) as DataDocument;

const ids = new Set(["o1", "o2"]);

describe("a removed group", () => {
  it("goes with its icon, tiles and routine places, and comes back exactly", () => {
    const d = doc();
    const removed = groupRemoval(d, "Outils", ids);
    const gone = withGroupRemoved(d, removed);
    expect(gone.groups).toEqual(["Jeux", "Photos"]);
    expect(gone.groupMeta).toEqual({});
    expect(gone.tiles.map((t) => t.id)).toEqual(["j1", "p1"]);
    expect(gone.workspaces[0].tiles).toEqual(["j1"]);
    expect(withGroupRestored(gone, removed)).toEqual(d);
  });

  // What changed between the removal and its undo survives the undo.
  it.each([
    {
      what: "a tile added since keeps its place after the tiles that come back before it",
      change: (g: DataDocument) => ({ ...g, tiles: [...g.tiles, tile("n", "Jeux")] }),
      check: (b: DataDocument) => expect(b.tiles.map((t) => t.id)).toEqual(["j1", "o1", "p1", "o2", "n"]),
    },
    {
      what: "a routine deleted since stays deleted",
      change: (g: DataDocument) => ({ ...g, workspaces: [] }),
      check: (b: DataDocument) => expect(b.workspaces).toEqual([]),
    },
    {
      what: "a tile a routine gained since stays in it, after the old order",
      change: (g: DataDocument) => ({ ...g, workspaces: [{ ...g.workspaces[0], tiles: ["j1", "p1"] }] }),
      check: (b: DataDocument) => expect(b.workspaces[0].tiles).toEqual(["o2", "j1", "o1", "p1"]),
    },
    {
      what: "a group of that name made since is kept as it is, not doubled, with its own icon",
      change: (g: DataDocument) => ({ ...g, groups: [...g.groups, "Outils"], groupMeta: { Outils: { emoji: "🔧" } } }),
      check: (b: DataDocument) => {
        expect(b.groups).toEqual(["Jeux", "Photos", "Outils"]);
        expect(b.groupMeta).toEqual({ Outils: { emoji: "🔧" } });
      },
    },
  ])("$what", ({ change, check }) => {
    const d = doc();
    const removed = groupRemoval(d, "Outils", ids);
    check(withGroupRestored(change(withGroupRemoved(d, removed)), removed));
  });

  it("takes back the default group that stood in for an emptied list, unless tiles use it now", () => {
    const d = doc({ groups: ["Outils"], tiles: [tile("o1", "Outils")], workspaces: [] });
    const removed = groupRemoval(d, "Outils", new Set(["o1"]));
    const gone = withGroupRemoved(d, removed);
    expect(gone.groups).toEqual(["Général"]);
    expect(withGroupRestored(gone, removed).groups).toEqual(["Outils"]);
    const used = { ...gone, tiles: [tile("g", "Général")] };
    expect(withGroupRestored(used, removed).groups).toEqual(["Outils", "Général"]);
  });
});
