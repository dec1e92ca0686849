import { describe, expect, it } from "vitest";
import { categoryOf, categoryOrder, extensionOf, fileCategories, fileCategory, knownExtensions } from "./categories";

describe("extensionOf and categoryOf", () => {
  it.each([
    ["archive.tar.gz", "gz", "zip"],
    [".profile", "profile", "other"],
    ["LISEZMOI", "", "other"],
    ["nom.", "", "other"],
    ["Rapport.PDF", "pdf", "pdf"],
    ["photo.HEIC", "heic", "img"],
    ["IMG_0001.CR3", "cr3", "raw"],
    ["notes.md", "md", "doc"],
    ["budget.csv", "csv", "xls"],
    ["exposé.key", "key", "ppt"],
    ["film.webm", "webm", "vid"],
    ["chanson.m4a", "m4a", "aud"],
    ["paquet.7z", "7z", "zip"],
    ["Site.url", "url", "lnk"],
    ["Outil.appref-ms", "appref-ms", "app"],
    ["script.ps1", "ps1", "other"],
    ["v1.2.exe", "exe", "app"],
  ])("%s: extension %j, category %s", (name, ext, cat) => {
    expect(extensionOf(name)).toBe(ext);
    expect(categoryOf({ name, is_dir: false })).toBe(cat);
  });

  it.each(["Images", "photo.jpg", ".config", "archive.tar.gz"])("a folder named %s is dir", (name) => {
    expect(categoryOf({ name, is_dir: true })).toBe("dir");
  });
});

describe("the category tables", () => {
  it("holds the fourteen categories in table order with their labels", () => {
    expect(fileCategories.map((c) => [c.id, c.label])).toEqual([
      ["all", "Tous les types"],
      ["dir", "Dossiers"],
      ["img", "Images"],
      ["raw", "RAW photo"],
      ["pdf", "PDF"],
      ["doc", "Documents"],
      ["xls", "Tableurs"],
      ["ppt", "Présentations"],
      ["vid", "Vidéos"],
      ["aud", "Audio"],
      ["zip", "Archives"],
      ["lnk", "Raccourcis"],
      ["app", "Programmes"],
      ["other", "Autres"],
    ]);
    expect(fileCategory("dir")?.dirs).toBe(true);
    expect(fileCategory("other")?.other).toBe(true);
    expect(fileCategory("constructor")).toBeUndefined();
  });

  it("orders sections with folders first and the rest last, without all", () => {
    expect(categoryOrder).toEqual(["dir", "lnk", "app", "img", "raw", "pdf", "doc", "xls", "ppt", "vid", "aud", "zip", "other"]);
  });

  it("knows exactly the union of the listed extensions, each listed once", () => {
    const listed = fileCategories.flatMap((c) => c.exts);
    expect(new Set(listed).size).toBe(listed.length);
    expect([...knownExtensions].sort()).toEqual([...listed].sort());
    expect(knownExtensions.size).toBe(59);
    for (const ext of listed) expect(ext).toBe(ext.toLowerCase());
  });
});
