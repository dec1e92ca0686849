import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { DesktopIcon, DirEntry, IconMove, ScreenInfo } from "../core/commands";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import {
  AUTO_ARRANGE_ON,
  DESK_UNDO_KEY,
  applyZoneMembers,
  arrangeZones,
  readDeskUndo,
  undoArrangement,
  zoneRuleMatches,
  type ArrangeMode,
  type ArrangeOptions,
  type ArrangeResult,
  type ZoneRect,
  type ZoneRule,
  type ZoneTarget,
} from "./arrange";

const screens: ScreenInfo[] = [
  { key: "pos:0,0", device: "", name: "Écran 1", width: 1920, height: 1080, x: 0, y: 0, scale: 1, primary: true },
];

// x0 = snapX(300 + 8) = 321 on a phase of 21; y0 = snapY(100 + 44) = 202;
// 2 columns, 3 rows of 75 × 100.
const px: ZoneRect = { x: 300, y: 100, w: 235, h: 410, hh: 44 };
const wide: ZoneRect = { x: 300, y: 100, w: 385, h: 410, hh: 44 }; // 4 columns

function file(name: string, extra: Partial<DirEntry> = {}): DirEntry {
  return { name, path: "/bureau/" + name, is_dir: false, modified: 1_700_000_000, size: 10, ...extra };
}
function folder(name: string): DirEntry {
  return file(name, { is_dir: true });
}
function zone(id: string, rule: Partial<ZoneRule> = {}, rect: ZoneRect = px, mem: string[] = []): ZoneTarget {
  return { id, name: id, px: rect, rule: { types: [], sort: "name", flow: "cols", ...rule }, mem };
}
// Icons on the grid of phase (21, 2), away from the zones.
function icons(...names: string[]): DesktopIcon[] {
  return names.map((name, i) => ({ name, x: 21 + (i % 3) * 75, y: 702 + Math.floor(i / 3) * 100 }));
}

interface Desk {
  icons: DesktopIcon[];
  entries: DirEntry[];
  autoArrange?: boolean;
  placeFails?: boolean;
}

let fake: FakeShell;
function install(desk: Desk) {
  fake = installFakeShell({
    commands: {
      desktop_icons: () => ({ icons: desk.icons, cell_w: 75, cell_h: 100, auto_arrange: desk.autoArrange === true, snap_grid: false }),
      desktop_dir: "/bureau",
      list_dir: () => ({ entries: desk.entries, folders: 0, files: desk.entries.length, counted_all: true }),
      list_screens: screens,
      desktop_icons_place: (args: Record<string, unknown>) => {
        if (desk.placeFails === true) throw "Accès à l'Explorateur refusé";
        return (args.moves as IconMove[]).length;
      },
    },
  });
}
function sentMoves(): IconMove[] | undefined {
  const calls = fake.calls("desktop_icons_place");
  return calls.length === 0 ? undefined : (calls[calls.length - 1].args.moves as IconMove[]);
}
const at = (label: string, col: number, row: number): IconMove => [label, 321 + col * 75, 202 + row * 100];

beforeEach(() => localStorage.clear());
afterEach(() => removeFakeShell());

describe("arrangeZones", () => {
  interface Row {
    name: string;
    desk: Desk;
    zones: ZoneTarget[];
    mode?: ArrangeMode;
    options?: ArrangeOptions;
    moves: IconMove[] | undefined;
    result?: Partial<ArrangeResult>;
  }
  const seven = ["a1", "a2", "a3", "a4", "a5", "a6", "a7"];
  const rows: Row[] = [
    {
      name: "the recycle bin has no file: skipped, never moved; phase 21 gives x0 321",
      desk: { icons: icons("Corbeille", "Rapport"), entries: [file("Rapport.docx")] },
      zones: [zone("z")],
      mode: "all",
      moves: [at("Rapport", 0, 0)],
      result: { moved: 1, skipped: 1, members: { z: ["Rapport"] }, need: {} },
    },
    {
      name: "flow cols: 3 rows then the next column; 7 items overflow 2 columns",
      desk: { icons: icons(...seven), entries: seven.map((n) => file(n + ".txt")) },
      zones: [zone("z")],
      mode: "all",
      moves: seven.map((n, i) => at(n, Math.floor(i / 3), i % 3)),
      result: { need: { z: { w: 3 * 75 + 20, h: 410 } } },
    },
    {
      name: "flow rows fills across first",
      desk: { icons: icons("a", "b", "c"), entries: [file("a.txt"), file("b.txt"), file("c.txt")] },
      zones: [zone("z", { flow: "rows" })],
      mode: "all",
      moves: [at("a", 0, 0), at("b", 1, 0), at("c", 0, 1)],
    },
    {
      name: "centred: 2 of 4 columns used shifts by 1",
      desk: { icons: icons(...seven.slice(0, 4)), entries: seven.slice(0, 4).map((n) => file(n + ".txt")) },
      zones: [zone("z", { align: "center" }, wide)],
      mode: "all",
      moves: [at("a1", 1, 0), at("a2", 1, 1), at("a3", 1, 2), at("a4", 2, 0)],
    },
    {
      name: "the label Budget finds the folder, not Budget.xlsx",
      desk: { icons: icons("Budget"), entries: [file("Budget.xlsx"), folder("Budget")] },
      zones: [zone("docs", { types: ["sheet"] }), zone("dirs", { types: ["dir"] })],
      mode: "all",
      moves: [at("Budget", 0, 0)],
      result: { members: { docs: [], dirs: ["Budget"] } },
    },
    {
      name: "French collation: numbers in order, case and accents ignored; folders first",
      desk: {
        icons: icons("photo 10", "Photo 2", "école", "Dossier", "Zèbre"),
        entries: [file("photo 10.jpg"), file("Photo 2.jpg"), file("école.txt"), folder("Dossier"), file("Zèbre.txt")],
      },
      zones: [zone("z", { flow: "rows" }, wide)],
      mode: "all",
      moves: [at("Dossier", 0, 0), at("école", 1, 0), at("Photo 2", 2, 0), at("photo 10", 3, 0), at("Zèbre", 0, 1)],
    },
    {
      name: "pins first, then size descending by nature, dir asc reverses it",
      desk: {
        icons: icons("petit", "grand", "moyen"),
        entries: [file("petit.txt", { size: 1 }), file("grand.txt", { size: 9 }), file("moyen.txt", { size: 5 })],
      },
      zones: [zone("z", { sort: "size", dir: "asc", pins: ["GRAND"] })],
      mode: "all",
      moves: [at("grand", 0, 0), at("petit", 0, 1), at("moyen", 0, 2)],
    },
    {
      name: "catch-all zones come last; the second catch-all gets nothing",
      desk: { icons: icons("x", "notes"), entries: [file("x.bin"), file("notes.txt")] },
      zones: [zone("all1"), zone("all2"), zone("words", { text: "NOTES" }, wide)],
      mode: "all",
      moves: [at("x", 0, 0), at("notes", 0, 0)],
      result: { members: { all1: ["x"], all2: [], words: ["notes"] } },
    },
    {
      name: "mode zone moves only what that zone takes, not what an earlier zone took",
      desk: { icons: icons("notes", "y"), entries: [file("notes.txt"), file("y.bin")] },
      zones: [zone("words", { text: "notes" }, wide), zone("rest")],
      mode: "zone",
      options: { only: "rest" },
      moves: [at("y", 0, 0)],
      result: { members: { rest: ["y"] } },
    },
    {
      name: "mode new: old members keep their cells, the new icon takes the first free one, never centred",
      desk: {
        icons: [
          { name: "vieux", x: 321, y: 202 },
          { name: "neuf", x: 21, y: 702 },
        ],
        entries: [file("vieux.txt"), file("neuf.txt")],
      },
      zones: [zone("z", { align: "center" }, wide, ["vieux"])],
      mode: "new",
      options: { known: new Set(["vieux"]) },
      moves: [at("neuf", 0, 1)],
      result: { members: { z: ["vieux", "neuf"] } },
    },
    {
      name: "relayout places the members still on the desktop, in their order",
      desk: { icons: icons("b", "a", "seul"), entries: [file("a.txt"), file("b.txt"), file("seul.txt")] },
      zones: [zone("z", {}, px, ["b", "parti", "a"])],
      mode: "relayout",
      options: { only: "z" },
      moves: [at("a", 0, 0), at("b", 0, 1)],
      result: { members: { z: ["a", "b"] } },
    },
    {
      name: "nothing to move: no host call",
      desk: { icons: icons("Corbeille"), entries: [] },
      zones: [zone("z")],
      mode: "all",
      moves: undefined,
      result: { moved: 0, skipped: 1, members: { z: [] } },
    },
  ];
  for (const row of rows) {
    it(row.name, async () => {
      install(row.desk);
      const result = await arrangeZones(row.zones, screens, row.mode ?? "all", row.options);
      expect(sentMoves()).toEqual(row.moves);
      if (row.result !== undefined) expect(result).toMatchObject(row.result);
    });
  }

  it("refuses while the desktop arranges its icons itself, moving nothing", async () => {
    install({ icons: icons("a"), entries: [file("a.txt")], autoArrange: true });
    await expect(arrangeZones([zone("z")], screens, "all")).rejects.toBe(AUTO_ARRANGE_ON);
    expect(sentMoves()).toBeUndefined();
  });
});

describe("zoneRuleMatches", () => {
  const now = 1_700_000_000;
  it.each([
    ["any type", { types: [] }, "Photo", file("Photo.jpg"), true],
    ["a type it lacks", { types: ["doc"] }, "Photo", file("Photo.jpg"), false],
    ["every word, any case", { types: [], text: "  RAP   mars " }, "Rapport de mars", file("r.txt"), true],
    ["a missing word", { types: [], text: "rapport avril" }, "Rapport de mars", file("r.txt"), false],
    ["recent enough", { types: [], recent: 7 }, "r", file("r.txt", { modified: now - 6 * 86400 }), true],
    ["too old", { types: [], recent: 7 }, "r", file("r.txt", { modified: now - 8 * 86400 }), false],
  ] as const)("%s", (_name, rule, label, entry, expected) => {
    expect(zoneRuleMatches({ sort: "name", flow: "cols", ...rule, types: [...rule.types] }, label, entry, now)).toBe(expected);
  });
});

describe("undo", () => {
  it("keeps the last five arrangements and puts each back in turn", async () => {
    const desk: Desk = { icons: icons("a"), entries: [file("a.txt")] };
    install(desk);
    for (let n = 0; n < 6; n++) {
      desk.icons = [{ name: "a", x: 21 + n * 75, y: 702 }];
      await arrangeZones([zone("z")], screens, "all");
    }
    expect(readDeskUndo().map((s) => s.icons[0].x)).toEqual([96, 171, 246, 321, 396]);
    const answers: number[] = [];
    for (let n = 0; n < 6; n++) answers.push(await undoArrangement());
    expect(answers).toEqual([1, 1, 1, 1, 1, 0]);
    expect(sentMoves()).toEqual([["a", 96, 702]]);
  });

  it("stores nothing when the moves fail, and a failed undo keeps its snapshot", async () => {
    const desk: Desk = { icons: icons("a"), entries: [file("a.txt")] };
    install(desk);
    await arrangeZones([zone("z")], screens, "all");
    desk.placeFails = true;
    await expect(arrangeZones([zone("z")], screens, "zone", { only: "z" })).rejects.toBe("Accès à l'Explorateur refusé");
    expect(readDeskUndo()).toHaveLength(1);
    await expect(undoArrangement()).rejects.toBe("Accès à l'Explorateur refusé");
    expect(readDeskUndo()).toHaveLength(1);
  });

  it("reads a broken stack as empty", () => {
    localStorage.setItem(DESK_UNDO_KEY, "{pas du json");
    expect(readDeskUndo()).toEqual([]);
  });
});

describe("applyZoneMembers", () => {
  it("writes the members and takes their labels out of the other zones", () => {
    const patches: [string, unknown][] = [];
    applyZoneMembers(
      [
        { id: "a", zmem: ["x", "y"] },
        { id: "b", zmem: ["z"] },
        { id: "c", zmem: ["y", "w"] },
      ],
      { a: ["x"], b: ["y", "z"] },
      (id, patch) => patches.push([id, patch.zmem]),
    );
    expect(patches).toEqual([
      ["a", ["x"]],
      ["b", ["y", "z"]],
      ["c", ["w"]],
    ]);
  });
});
