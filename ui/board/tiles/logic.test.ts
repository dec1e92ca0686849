import { describe, expect, it } from "vitest";
import { normalizeData } from "../../core/data";
import type { DataDocument, Tile } from "../../core/types";
import {
  faviconUrl,
  filterTiles,
  hashColor,
  isGroupNameTaken,
  nameFromTarget,
  routinePlan,
  tilesToInspect,
  withGroupAdded,
  withGroupDeleted,
  withGroupRenamed,
  withInspections,
  withPathsAdded,
  withRoutineSaved,
  panelSource,
  tilesBySource,
  tilesOfSource,
  withTileDropped,
  withTilePatched,
  withTileRemoved,
} from "./logic";

function ids(): () => string {
  let n = 0;
  return () => `id${++n}`;
}

function tile(id: string, group: string, extra: Partial<Tile> = {}): Tile {
  return { id, name: id, target: `C:\\${id}.exe`, group, fav: false, ...extra };
}

function doc(fields: Partial<DataDocument>): DataDocument {
  return { ...normalizeData({}), groups: [], tiles: [], workspaces: [], ...fields } as DataDocument;
}

describe("nameFromTarget", () => {
  it.each([
    ["https://www.example.org/page", "example.org"],
    ["HTTP://WWW.Example.org", "example.org"],
    ["https://docs.example.org/a?b=c", "docs.example.org"],
    ["https://", "https://"],
    ["C:\\Program Files\\Bloc\\Bloc.exe", "Bloc"],
    ["C:\\Users\\moi\\Jeux\\", "Jeux"],
    ["C:\\Users\\moi\\Raccourci.LNK", "Raccourci"],
    ["D:\\liens\\site.url", "site"],
    ["/usr/bin/gedit", "gedit"],
    ["/home/moi/Documents///", "Documents"],
    ["/home/moi/notes.txt", "notes.txt"],
    ["C:/mixte\\dossier/fichier.exe", "fichier"],
    ["\\\\", "\\\\"],
    ["/", "/"],
    ["programme.exe.exe", "programme.exe"],
  ])("%s → %s", (target, name) => {
    expect(nameFromTarget(target)).toBe(name);
  });
});

describe("hashColor", () => {
  it.each([
    ["", "hsl(0 55% 45%)"],
    ["A", "hsl(65 55% 45%)"],
    ["ab", `hsl(${(97 * 31 + 98) % 360} 55% 45%)`],
    // 66 → (66·31+108) mod 360 = 354 → 285 → 294
    ["Bloc", "hsl(294 55% 45%)"],
    // A character outside the basic plane counts once, by its first UTF-16 unit.
    ["😀", `hsl(${0xd83d % 360} 55% 45%)`],
    ["é", `hsl(${0xe9 % 360} 55% 45%)`],
  ])("%j → %s", (name, color) => {
    expect(hashColor(name)).toBe(color);
  });
});

describe("faviconUrl", () => {
  it("puts the host in an encoded query on the configured service", () => {
    expect(faviconUrl("https://icons.example/s2/favicons", "example.org")).toBe(
      "https://icons.example/s2/favicons?domain=example.org&sz=64",
    );
  });
  it("keeps a hostile host inside its query value and drops the service's own query", () => {
    const url = new URL(faviconUrl("https://icons.example/f?old=1#x", "a&sz=1#b/../c") ?? "");
    expect(url.pathname).toBe("/f");
    expect([...url.searchParams.entries()]).toEqual([
      ["domain", "a&sz=1#b/../c"],
      ["sz", "64"],
    ]);
    expect(url.hash).toBe("");
  });
  it.each(["", "pas une adresse", "javascript:alert(1)", "file:///etc/passwd"])("refuses the service %j", (service) => {
    expect(faviconUrl(service, "example.org")).toBeNull();
  });
});

describe("adding paths", () => {
  const base = doc({ groups: ["Outils", "Jeux"], tiles: [tile("a", "Outils", { target: "C:\\Bloc.exe" })] });
  it.each([
    { what: "a real target group", current: "Jeux", target: "Outils", group: "Outils", added: ["x"] },
    { what: "a pseudo current group gives the first group", current: "Tout", target: null, group: "Outils", added: ["x"] },
    { what: "favourites too", current: "★ Favoris", target: "Nope", group: "Outils", added: ["x"] },
    { what: "a real current group", current: "Jeux", target: undefined, group: "Jeux", added: ["C:\\Bloc.exe", "x"] },
  ])("$what", ({ current, target, group, added }) => {
    const next = withPathsAdded(base, ["C:\\Bloc.exe", "x"], current, target, ids());
    const fresh = next.tiles.slice(1);
    expect(fresh.map((t) => t.target)).toEqual(added);
    expect(fresh.every((t) => t.group === group && t.fav === false && t.kind === undefined)).toBe(true);
  });
  it("names the new tile and adds nothing the second time", () => {
    const once = withPathsAdded(base, ["C:\\Apps\\Bloc.exe"], "Tout", "Jeux", ids());
    expect(once.tiles[1]).toEqual({ id: "id1", name: "Bloc", target: "C:\\Apps\\Bloc.exe", group: "Jeux", fav: false });
    expect(withPathsAdded(once, ["C:\\Apps\\Bloc.exe"], "Tout", "Jeux")).toBe(once);
  });
  it("keeps two equal paths of one call, and creates Général when there is no group", () => {
    const next = withPathsAdded(doc({}), ["/a", "/a"], "Tout", null, ids());
    expect(next.tiles.map((t) => [t.id, t.group])).toEqual([
      ["id1", "Général"],
      ["id2", "Général"],
    ]);
    expect(next.groups).toEqual(["Général"]);
  });
});

describe("groups", () => {
  const base = doc({
    groups: ["Jeux", "Outils"],
    groupMeta: { Jeux: { emoji: "🎮" } },
    tiles: [tile("a", "Jeux"), tile("b", "Outils")],
    layouts: [
      {
        id: "L",
        name: "L",
        panels: [
          { id: "p1", kind: "tiles", title: "Jeux", source: "Jeux", x: 0, y: 0, w: 4, h: 4 },
          { id: "p2", kind: "tiles", title: "Mes jeux", source: "Jeux", x: 0, y: 0, w: 4, h: 4 },
          { id: "p3", kind: "tiles", title: "Outils", source: "Outils", x: 0, y: 0, w: 4, h: 4 },
        ],
      },
    ],
  });

  it.each(["Tout", "★ Favoris", "__nouveau_groupe__", "Jeux"])("counts %s as taken", (name) => {
    expect(isGroupNameTaken(base, name)).toBe(true);
    expect(withGroupAdded(base, `  ${name} `)).toBeNull();
    expect(withGroupRenamed(base, "Outils", { name })).toBe("taken");
  });

  it("adds a trimmed new group at the end and refuses a blank one", () => {
    expect(withGroupAdded(base, "  Travail ")?.doc.groups).toEqual(["Jeux", "Outils", "Travail"]);
    expect(withGroupAdded(base, "   ")).toBeNull();
  });

  it("renames a group with its tiles, meta and compartments", () => {
    const next = withGroupRenamed(base, "Jeux", { name: " Loisirs ", emoji: "🎲", color: "#112233" });
    if (next === "taken") throw new Error("taken");
    expect(next.groups).toEqual(["Loisirs", "Outils"]);
    expect(next.groupMeta).toEqual({ Loisirs: { emoji: "🎲", color: "#112233" } });
    expect(next.tiles.map((t) => t.group)).toEqual(["Loisirs", "Outils"]);
    expect(next.layouts[0].panels.map((p) => [p.title, p.source])).toEqual([
      ["Loisirs", "Loisirs"],
      ["Mes jeux", "Loisirs"],
      ["Outils", "Outils"],
    ]);
    // Saving under the same name only changes the meta.
    const same = withGroupRenamed(base, "Jeux", { name: "Jeux" });
    if (same === "taken") throw new Error("taken");
    expect(same.groups).toEqual(base.groups);
  });

  it("deletes a group into the first remaining one, or into Général", () => {
    const next = withGroupDeleted(base, "Jeux");
    expect(next.groups).toEqual(["Outils"]);
    expect(next.tiles.map((t) => t.group)).toEqual(["Outils", "Outils"]);
    expect(next.layouts[0].panels.map((p) => [p.title, p.source])).toEqual([
      ["Jeux", "Outils"],
      ["Mes jeux", "Outils"],
      ["Outils", "Outils"],
    ]);
    expect(next.groupMeta).toEqual({});
    const only = withGroupDeleted(doc({ groups: ["Seul"], tiles: [tile("a", "Seul")] }), "Seul");
    expect(only.groups).toEqual(["Général"]);
    expect(only.tiles[0].group).toBe("Général");
  });

  it("leaves the compartments re-pointed to the receiving group owning nothing", () => {
    const owned = doc({
      groups: ["Jeux", "Outils"],
      layouts: [
        {
          id: "L",
          name: "L",
          panels: [
            { id: "p1", kind: "tiles", title: "Jeux", source: "Jeux", own: true, x: 0, y: 0, w: 4, h: 4 },
            { id: "p2", kind: "tiles", title: "Outils", source: "Outils", own: true, x: 0, y: 0, w: 4, h: 4 },
          ],
        },
      ],
    });
    const next = withGroupDeleted(owned, "Jeux");
    expect(next.layouts[0].panels.map((p) => [p.id, p.source, p.own])).toEqual([
      ["p1", "Outils", false],
      ["p2", "Outils", true],
    ]);
  });
});

describe("patching a tile", () => {
  const base = doc({ groups: ["Outils"], tiles: [tile("a", "Outils", { args: "-x", kind: "file", icon: "AAAA" })] });
  it.each([
    { name: "removes the keys set to undefined", patch: { args: undefined, kind: undefined }, gone: ["args", "kind"], kept: ["icon"] },
    { name: "merges the others", patch: { name: "Bloc" }, gone: [], kept: ["args", "kind", "icon"] },
  ])("$name", ({ patch, gone, kept }) => {
    const t = withTilePatched(base, "a", patch).tiles[0];
    for (const key of gone) expect(Object.hasOwn(t, key)).toBe(false);
    for (const key of kept) expect(Object.hasOwn(t, key)).toBe(true);
  });
  it("gives the same document when nothing changes", () => {
    expect(withTilePatched(base, "a", { name: "a", emoji: undefined })).toBe(base);
    expect(withTilePatched(base, "zz", { name: "x" })).toBe(base);
  });
});

describe("tile drag", () => {
  const five = doc({
    groups: ["A", "B"],
    tiles: [tile("t0", "A"), tile("t1", "A"), tile("t2", "A"), tile("t3", "A"), tile("t4", "A", { fav: true, icon: "PNG" })],
  });
  const order = (d: DataDocument) => d.tiles.map((t) => t.id);

  it("reorders after a later target and before an earlier one", () => {
    const after = withTileDropped(five, { id: "t1", group: null, over: "t4", copy: false });
    expect(order(after)).toEqual(["t0", "t2", "t3", "t4", "t1"]);
    const back = withTileDropped(after, { id: "t1", group: null, over: "t2", copy: false });
    expect(order(back)).toEqual(["t0", "t1", "t2", "t3", "t4"]);
  });

  it("moves to another group, or copies once with Ctrl", () => {
    const moved = withTileDropped(five, { id: "t4", group: "B", over: null, copy: false });
    expect(moved.tiles[4].group).toBe("B");
    const copied = withTileDropped(five, { id: "t4", group: "B", over: null, copy: true }, ids());
    expect(copied.tiles[5]).toEqual({ ...five.tiles[4], id: "id1", group: "B" });
    expect(withTileDropped(copied, { id: "t4", group: "B", over: null, copy: true })).toBe(copied);
  });

  it.each([
    { what: "its own group", drop: { id: "t1", group: "A", over: null, copy: false } },
    { what: "an unknown group", drop: { id: "t1", group: "Tout", over: null, copy: false } },
    { what: "itself", drop: { id: "t1", group: null, over: "t1", copy: false } },
    { what: "nothing", drop: { id: "t1", group: null, over: null, copy: false } },
    { what: "a missing tile", drop: { id: "zz", group: "B", over: "t1", copy: false } },
  ])("changes nothing when dropped on $what", ({ drop }) => {
    expect(withTileDropped(five, drop)).toBe(five);
  });
});

describe("removing tiles and routines", () => {
  const base = doc({
    groups: ["A"],
    tiles: [tile("a", "A"), tile("b", "A"), tile("c", "A")],
    workspaces: [{ id: "r", name: "Matin", tiles: ["a", "b", "c"] }],
  });

  it("takes a removed tile out of every routine, and the routine launches the others 350 ms apart", () => {
    const next = withTileRemoved(base, "b");
    expect(next.tiles.map((t) => t.id)).toEqual(["a", "c"]);
    expect(next.workspaces[0].tiles).toEqual(["a", "c"]);
    expect(routinePlan(next, next.workspaces[0]).map((p) => [p.tile.id, p.delayMs])).toEqual([
      ["a", 0],
      ["c", 350],
    ]);
  });

  it("keeps the slot of an id with no tile", () => {
    const stale = { ...base, tiles: base.tiles.filter((t) => t.id !== "b") };
    expect(routinePlan(stale, stale.workspaces[0]).map((p) => [p.tile.id, p.delayMs])).toEqual([
      ["a", 0],
      ["c", 700],
    ]);
  });

  it("saves a routine only with a name and a selection", () => {
    expect(withRoutineSaved(base, "  ", ["a"])).toBe(base);
    expect(withRoutineSaved(base, "Soir", [])).toBe(base);
    expect(withRoutineSaved(base, " Soir ", ["c", "a"], ids()).workspaces[1]).toEqual({ id: "id1", name: "Soir", tiles: ["c", "a"] });
  });
});

describe("search and sources", () => {
  const tiles = [
    tile("Bloc", "Outils", { target: "C:\\Bloc.exe" }),
    tile("Site", "Web", { target: "https://example.org", fav: true }),
  ];
  it.each([
    { group: "Tout", search: "", shown: ["Bloc", "Site"] },
    { group: "★ Favoris", search: "", shown: ["Site"] },
    { group: "Outils", search: "", shown: ["Bloc"] },
    { group: "Outils", search: "  EXAMPLE ", shown: ["Site"] },
    { group: "Web", search: "c:\\", shown: ["Bloc"] },
    { group: "Web", search: "zzz", shown: [] },
  ])("$group / $search", ({ group, search, shown }) => {
    expect(filterTiles(tiles, group, search).map((t) => t.id)).toEqual(shown);
  });

  it.each([
    { source: "__nouveau_groupe__", read: "" },
    { source: "Outils", read: "Outils" },
    { source: 3, read: "" },
    { source: undefined, read: "" },
  ])("reads the source $source as $read", ({ source, read }) => {
    expect(panelSource({ source })).toBe(read);
  });

  it("shows for the new-group request what the empty source shows", () => {
    const odd = [...tiles, tile("Vide", "")];
    expect(tilesOfSource(odd, "__nouveau_groupe__")).toEqual(tilesOfSource(odd, ""));
    expect(tilesOfSource(odd, "__nouveau_groupe__").map((t) => t.id)).toEqual(["Vide"]);
  });

  it("answers every source from one pass as the filter does, the same list each time", () => {
    const odd = [...tiles, tile("Vide", ""), { ...tile("Bizarre", ""), group: 7 as unknown as string }];
    const lookup = tilesBySource(odd);
    for (const source of ["Tout", "★ Favoris", "Outils", "", "__nouveau_groupe__", "Absent", "7"]) {
      expect(lookup(source), source).toEqual(tilesOfSource(odd, source));
      expect(lookup(source), source).toBe(lookup(source));
    }
  });
});

describe("inspection answers", () => {
  const base = doc({ groups: ["A"], tiles: [tile("a", "A", { icon: "OLD" }), tile("b", "A")] });

  it("applies to the tile that still has the inspected target, and drops a null icon", () => {
    const next = withInspections(base, [{ id: "a", target: "C:\\a.exe", kind: "file", icon: null }]);
    expect(next.tiles[0]).toEqual({ id: "a", name: "a", target: "C:\\a.exe", group: "A", fav: false, kind: "file" });
    const withIcon = withInspections(next, [{ id: "b", target: "C:\\b.exe", kind: "file", icon: "PNG" }]);
    expect(withIcon.tiles.map((t) => [t.kind, t.icon])).toEqual([
      ["file", undefined],
      ["file", "PNG"],
    ]);
  });

  it("ignores an answer for a changed target or a removed tile", () => {
    const retargeted = { ...base, tiles: [{ ...base.tiles[0], target: "D:\\autre" }, base.tiles[1]] };
    expect(withInspections(retargeted, [{ id: "a", target: "C:\\a.exe", kind: "file", icon: "X" }])).toBe(retargeted);
    expect(withInspections(base, [{ id: "zz", target: "C:\\a.exe", kind: "file", icon: "X" }])).toBe(base);
  });

  it("stores many answers in one pass, each on its own tile", () => {
    const three = { ...base, tiles: [...base.tiles, tile("c", "A")] };
    const next = withInspections(three, [
      { id: "c", target: "C:\\c.exe", kind: "dir", icon: null },
      { id: "a", target: "D:\\autre", kind: "missing", icon: null },
      { id: "b", target: "C:\\b.exe", kind: "file", icon: "PNG" },
      { id: "zz", target: "C:\\zz.exe", kind: "file", icon: null },
    ]);
    expect(next.tiles.map((t) => [t.id, t.kind, t.icon])).toEqual([
      ["a", undefined, "OLD"],
      ["b", "file", "PNG"],
      ["c", "dir", undefined],
    ]);
    expect(withInspections(three, [{ id: "a", target: "D:\\autre", kind: "file", icon: null }])).toBe(three);
    expect(withInspections(three, [])).toBe(three);
  });

  it("sends each tile without a kind once", () => {
    const tiles = [tile("a", "A"), tile("b", "A", { kind: "dir" }), tile("c", "A")];
    expect(tilesToInspect(tiles, new Set(["c"])).map((t) => t.id)).toEqual(["a"]);
  });
});
