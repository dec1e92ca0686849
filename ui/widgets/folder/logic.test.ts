import { describe, expect, it } from "vitest";
import type { DirEntry } from "../../core/commands";
import {
  dateBucketOf,
  entryComparator,
  folderEntryMatches,
  folderFieldsOf,
  formatFileDate,
  formatFileSize,
  hintText,
  iconKeyOf,
  isAtRoot,
  listingFilter,
  moreText,
  pageSections,
  parentFolder,
  pinTest,
  relativeFolder,
  searchDirArgs,
  sectionsOf,
} from "./logic";
import { sameEntries } from "./useListing";

const NOW = Date.UTC(2026, 5, 15, 12, 0, 0) / 1000;
const DAY = 86400;

const file = (name: string, extra: Partial<DirEntry> = {}): DirEntry => ({
  name,
  path: `/d/${name}`,
  is_dir: false,
  modified: NOW - 10,
  size: 100,
  ...extra,
});
const dir = (name: string, extra: Partial<DirEntry> = {}): DirEntry => file(name, { is_dir: true, size: 0, ...extra });

describe("folderEntryMatches", () => {
  const all = { query: "", types: "all", exclude: false, recentDays: 0 };
  it.each([
    ["every word, case ignored", file("Rapport_Final_2024.pdf"), { query: "rapport 2024" }, true],
    ["a missing word", file("rapport.pdf"), { query: "rapport 2024" }, false],
    ["one category", file("a.PDF"), { types: "pdf" }, true],
    ["a folder is not a file category", dir("pdf"), { types: "pdf" }, false],
    ["dir takes folders", dir("Photos"), { types: "dir" }, true],
    ["dir refuses files", file("a.txt"), { types: "dir" }, false],
    ["other: an unknown extension", file("notes.xyz"), { types: "other" }, true],
    ["other: no extension", file("LISEZMOI"), { types: "other" }, true],
    ["other refuses a known extension", file("a.png"), { types: "other" }, false],
    ["other refuses folders", dir("x"), { types: "other" }, false],
    ["two categories", file("a.png"), { types: "img,pdf" }, true],
    ["unknown ids are dropped: no filter left", file("a.png"), { types: "all,nothing" }, true],
    ["exclude inverts", file("a.png"), { types: "img,pdf", exclude: true }, false],
    ["exclude keeps the rest", file("a.mp3"), { types: "img,pdf", exclude: true }, true],
    ["exclude keeps folders", dir("x"), { types: "img,pdf", exclude: true }, true],
    ["within the recent days", file("a", { modified: NOW - 6 * DAY }), { recentDays: 7 }, true],
    ["older than the recent days", file("a", { modified: NOW - 8 * DAY }), { recentDays: 7 }, false],
    ["modified 0 is older than any limit", file("a", { modified: 0 }), { recentDays: 365 }, false],
  ])("%s", (_what, entry, filter, expected) => {
    expect(folderEntryMatches(entry, { ...all, ...filter }, NOW)).toBe(expected);
  });
});

describe("the order of entries", () => {
  const names = (list: DirEntry[], sort: Parameters<typeof entryComparator>[0], dirOf?: "asc" | "desc", pins: string[] = []) =>
    [...list].sort(entryComparator(sort, dirOf, pinTest(pins))).map((e) => e.name);

  it("puts pins first ignoring case, then folders, then names in numeric order", () => {
    const list = [file("img10.png"), file("img9.png"), dir("Zeta"), file("Écran.png"), file("ecran2.png"), file("b.txt")];
    expect(names(list, "name")).toEqual(["Zeta", "b.txt", "Écran.png", "ecran2.png", "img9.png", "img10.png"]);
    expect(names(list, "name", undefined, ["IMG10.PNG"])).toEqual(["img10.png", "Zeta", "b.txt", "Écran.png", "ecran2.png", "img9.png"]);
    expect(names(list, "name", "desc")).toEqual(["Zeta", "img10.png", "img9.png", "ecran2.png", "Écran.png", "b.txt"]);
  });

  it("sorts dates newest first, oldest first in ascending order, ties by name ascending", () => {
    const list = [file("b", { modified: 50 }), file("a", { modified: 50 }), file("c", { modified: 90 }), file("d", { modified: 10 })];
    expect(names(list, "date")).toEqual(["c", "a", "b", "d"]);
    expect(names(list, "date", "asc")).toEqual(["d", "a", "b", "c"]);
    expect(names(list, "date", "desc")).toEqual(["c", "a", "b", "d"]);
  });

  it("sorts sizes largest first and types by extension, ties by name", () => {
    const list = [file("b.txt", { size: 5 }), file("a.zip", { size: 5 }), file("c.doc", { size: 9 })];
    expect(names(list, "size")).toEqual(["c.doc", "a.zip", "b.txt"]);
    expect(names(list, "type")).toEqual(["c.doc", "b.txt", "a.zip"]);
    expect(names(list, "type", "desc")).toEqual(["a.zip", "b.txt", "c.doc"]);
  });
});

describe("sections", () => {
  const sorted = [file("épinglé.png"), dir("Docs"), file("ancien.pdf", { modified: 0 }), file("🎵 chanson.mp3"), file("banane.png")];
  const pinned = pinTest(["ÉPINGLÉ.PNG"]);
  const view = (group: "type" | "date" | "alpha", pins = pinned) =>
    sectionsOf(sorted, group, pins, NOW).map((s) => [s.key, s.title, s.entries.map((e) => e.name)]);

  it("shows pins only under « Épinglés », first", () => {
    expect(view("type")).toEqual([
      ["__pins", "Épinglés", ["épinglé.png"]],
      ["dir", "Dossiers", ["Docs"]],
      ["img", "Images", ["banane.png"]],
      ["pdf", "PDF", ["ancien.pdf"]],
      ["aud", "Audio", ["🎵 chanson.mp3"]],
    ]);
  });

  it("puts modified 0 in « Plus ancien » and orders date sections by age", () => {
    expect(view("date", pinTest([]))).toEqual([
      ["today", "Aujourd'hui", ["épinglé.png", "Docs", "🎵 chanson.mp3", "banane.png"]],
      ["older", "Plus ancien", ["ancien.pdf"]],
    ]);
  });

  it("takes the first code point as the letter, so an emoji stays whole", () => {
    const alpha = view("alpha", pinTest([]));
    expect(alpha.map(([key]) => key)).toEqual(["#dossiers", "🎵", "A", "B", "É"]);
    expect(alpha.find(([key]) => key === "🎵")?.[1]).toBe("🎵");
    expect(alpha.find(([key]) => key === "#dossiers")?.[1]).toBe("Dossiers");
  });

  it.each([
    [NOW - 60, "today"],
    [NOW - 3 * DAY, "week"],
    [NOW - 20 * DAY, "month"],
    [NOW - 200 * DAY, "year"],
    [NOW - 400 * DAY, "older"],
    [0, "older"],
  ])("a file modified at %i is in %s", (modified, bucket) => {
    // Midday UTC is the same calendar day everywhere from UTC−11 to UTC+11.
    expect(dateBucketOf(modified, NOW)).toBe(bucket);
  });
});

describe("paging", () => {
  const many = Array.from({ length: 300 }, (_, i) => file(`f${i}`));

  it("draws 120 of 300 and offers the 180 others", () => {
    const { sections, more } = pageSections([{ key: "", title: "", entries: many }], new Set(), 120);
    expect(sections[0].drawn).toHaveLength(120);
    expect(moreText(more)).toBe("Afficher la suite (180 de plus)");
  });

  it("spends the count section by section; a collapsed section draws nothing and waits for no page", () => {
    const sections = [
      { key: "a", title: "A", entries: many.slice(0, 100) },
      { key: "b", title: "B", entries: many.slice(100, 200) },
      { key: "c", title: "C", entries: many.slice(200) },
    ];
    const open = pageSections(sections, new Set(), 150);
    expect(open.sections.map((s) => s.drawn.length)).toEqual([100, 50, 0]);
    expect(open.more).toBe(150);
    const folded = pageSections(sections, new Set(["a"]), 150);
    expect(folded.sections.map((s) => [s.collapsed, s.drawn.length, s.entries.length])).toEqual([
      [true, 0, 100],
      [false, 100, 100],
      [false, 50, 100],
    ]);
    expect(folded.more).toBe(50);
    expect(pageSections(sections, new Set(["a", "b", "c"]), 120).more).toBe(0);
  });
});

describe("what a listing asks and filters by", () => {
  const fields = folderFieldsOf({ path: "C:\\Users\\Ana\\", fType: "img,pdf", fExclude: true, fText: "vacances", fRecent: 30, fDeep: false });

  it("applies the compartment's filters at its own folder only, case and trailing separators ignored", () => {
    expect(isAtRoot(fields.path, "c:\\users\\ana")).toBe(true);
    expect(isAtRoot("", "")).toBe(false);
    const root = listingFilter(fields, true, "", "all");
    expect(root).toEqual({ query: "vacances", types: "img,pdf", exclude: true, recentDays: 30, deep: false, panelFilter: true, userFilter: false });
    const below = listingFilter(fields, false, "", "all");
    expect(below).toEqual({ query: "", types: "all", exclude: false, recentDays: 0, deep: false, panelFilter: false, userFilter: false });
  });

  it("a search goes deep and its type replaces the compartment's", () => {
    expect(listingFilter(fields, true, " plage ", "vid")).toMatchObject({ query: "vacances  plage", types: "vid", exclude: false, deep: true, userFilter: true });
    expect(listingFilter(folderFieldsOf({ path: "/d", fDeep: true }), true, "", "all").deep).toBe(true);
  });

  it.each([
    ["two types", "img,pdf", false, { exts: [], dirsOnly: false }],
    ["one type", "pdf", false, { exts: ["pdf"], dirsOnly: false }],
    ["folders", "dir", false, { exts: [], dirsOnly: true }],
    ["other", "other", false, { exts: [], dirsOnly: false }],
    ["exclude mode", "pdf", true, { exts: [], dirsOnly: false }],
    ["unknown ids dropped", "pdf,nothing", false, { exts: ["pdf"], dirsOnly: false }],
  ])("search_dir arguments for %s", (_what, types, exclude, expected) => {
    expect(searchDirArgs("/d", "q", types, exclude)).toEqual({ path: "/d", query: "q", ...expected });
  });

  it("the hint says whose filter it is, the subfolders and the search's bound", () => {
    const filter = listingFilter(fields, true, "", "all");
    expect(hintText(filter, 3)).toBe("Filtre du compartiment");
    const deep = listingFilter(fields, true, "x", "all");
    expect(hintText(deep, 499)).toBe("Résultats · sous-dossiers inclus");
    expect(hintText(deep, 500)).toBe("Résultats · sous-dossiers inclus · limité à 500");
    expect(hintText(listingFilter(folderFieldsOf({ path: "/d", fDeep: true }), true, "", "all"), 600)).toBeNull();
  });
});

describe("texts and paths", () => {
  it.each([
    [0, "0 o"],
    [1023, "1023 o"],
    [1024, "1 Ko"],
    [1536, "2 Ko"],
    [1024 ** 2 * 1.25, "1,3 Mo"],
    [1024 ** 3 * 2, "2,0 Go"],
  ])("formatFileSize(%d) is %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it("formatFileDate gives the short French date, nothing for 0", () => {
    expect(formatFileDate(new Date(2026, 1, 3, 12).getTime() / 1000)).toBe("03 févr. 2026");
    expect(formatFileDate(0)).toBe("");
  });

  it.each([
    ["C:\\Users", "C:\\"],
    ["C:\\Users\\Ana", "C:\\Users"],
    ["C:\\Users\\Ana\\", "C:\\Users"],
    ["C:/Users", "C:/"],
    ["C:\\", "C:\\"],
    ["/home", "/"],
    ["/home/ana/", "/home"],
    ["/", "/"],
    ["\\\\serveur\\partage\\dossier", "\\\\serveur\\partage"],
  ])("parentFolder(%s) is %s", (path, parent) => {
    expect(parentFolder(path)).toBe(parent);
  });

  it.each([
    ["/d/a/b/c.txt", "/d", "a/b"],
    ["/d/c.txt", "/d", ""],
    ["C:\\d\\sous\\x.pdf", "C:\\d", "sous"],
    ["/ailleurs/x", "/d", ""],
  ])("relativeFolder(%s, %s) is %j", (path, current, rel) => {
    expect(relativeFolder(path, current)).toBe(rel);
  });

  it("asks icons per extension, per file for own-icon types and names without extension", () => {
    expect(iconKeyOf(file("Rapport.PDF"))).toBe(".pdf");
    expect(iconKeyOf(file("setup.exe"))).toBe("/d/setup.exe");
    expect(iconKeyOf(file("LISEZMOI"))).toBe("/d/LISEZMOI");
    expect(iconKeyOf(dir("x"))).toBeNull();
  });
});

describe("sameEntries", () => {
  const a = [file("a.txt"), dir("b")];
  it.each<[string, DirEntry[], boolean]>([
    ["a copy", JSON.parse(JSON.stringify(a)), true],
    ["another order", [a[1], a[0]], false],
    ["one entry more", [...a, file("c")], false],
    ...(["name", "path", "modified", "size"] as const).map((k): [string, DirEntry[], boolean] => [
      `another ${k}`,
      [{ ...a[0], [k]: k === "modified" || k === "size" ? 7 : "x" }, a[1]],
      false,
    ]),
    ["a folder become a file", [a[0], { ...a[1], is_dir: false }], false],
  ])("%s", (_what, b, same) => {
    expect(sameEntries(a, b)).toBe(same);
  });
});
