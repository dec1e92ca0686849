import { describe, expect, it } from "vitest";
import { kindChoices, panelKindOptions, panelKinds } from "../kinds";
import { contentChoiceOf, contentValues, slideEveryOptions, type ContentChoiceId } from "./choices";
import { NEW_GROUP, PSEUDO_ALL, PSEUDO_FAV } from "./constants";
import { fTypeIds, folderTitle, withFTypeToggled } from "./folderFields";
import { resolveVariant } from "./rowSources";

describe("pseudo-group names", () => {
  it("are the sidebar's own names", () => {
    expect([PSEUDO_FAV, PSEUDO_ALL, NEW_GROUP]).toEqual(["★ Favoris", "Tout", "__nouveau_groupe__"]);
  });
});

describe("contentValues", () => {
  const groups = ["Général", "Photos", "Jeux"];
  it.each<[string, ContentChoiceId, Record<string, unknown>, readonly string[], { own: boolean; source: string }]>([
    ["own, new compartment", "own", { own: true, source: NEW_GROUP }, groups, { own: true, source: NEW_GROUP }],
    ["own again keeps the owned group", "own", { own: true, source: "Photos" }, groups, { own: true, source: "Photos" }],
    ["own after showing a group asks a new one", "own", { own: false, source: "Photos" }, groups, { own: true, source: NEW_GROUP }],
    ["own after favourites asks a new one", "own", { own: true, source: PSEUDO_FAV }, groups, { own: true, source: NEW_GROUP }],
    ["own with an empty source asks a new one", "own", { own: true, source: "" }, groups, { own: true, source: NEW_GROUP }],
    ["favourites", "fav", { own: true, source: "Photos" }, groups, { own: false, source: PSEUDO_FAV }],
    ["all", "all", { own: false, source: "Jeux" }, groups, { own: false, source: PSEUDO_ALL }],
    ["group keeps the initial group", "group", { own: false, source: "Jeux" }, groups, { own: false, source: "Jeux" }],
    ["group from a pseudo-group takes the first", "group", { own: false, source: PSEUDO_ALL }, groups, { own: false, source: "Général" }],
    ["group from the marker takes the first", "group", { own: true, source: NEW_GROUP }, groups, { own: false, source: "Général" }],
    ["group with no group shows all", "group", { own: false, source: "Perdu" }, [], { own: false, source: PSEUDO_ALL }],
  ])("%s", (_name, choice, initial, list, expected) => {
    expect(contentValues(choice, initial, list)).toEqual(expected);
  });

  it.each<[Record<string, unknown>, ContentChoiceId]>([
    [{ own: true, source: "Photos" }, "own"],
    [{ own: true, source: PSEUDO_FAV }, "own"],
    [{ own: false, source: PSEUDO_FAV }, "fav"],
    [{ source: PSEUDO_ALL }, "all"],
    [{ own: false, source: "Photos" }, "group"],
    [{}, "group"],
  ])("the choice of %j is %s", (values, choice) => {
    expect(contentChoiceOf(values)).toBe(choice);
  });
});

describe("folder fields", () => {
  it.each([
    ["all", "img", "img"],
    [undefined, "pdf", "pdf"],
    ["img,raw", "pdf", "img,raw,pdf"],
    ["img,raw", "img", "raw"],
    ["dir", "dir", "all"],
    ["", "dir", "dir"],
  ])("fType %j toggled by %s gives %s", (fType, id, result) => {
    expect(withFTypeToggled(fType, id)).toBe(result);
  });

  it.each([
    ["all", []],
    [undefined, []],
    [42, []],
    ["pdf,doc", ["pdf", "doc"]],
    ["pdf,,all", ["pdf"]],
  ])("fType %j lists %j", (fType, ids) => {
    expect(fTypeIds(fType)).toEqual(ids);
  });

  it.each([
    ["C:\\Users\\moi\\Images", "Images"],
    ["C:\\Users\\moi\\Images\\", "Images"],
    ["/home/moi/Photos/", "Photos"],
    ["/home/moi/Photos//", "Photos"],
    ["D:/Partage\\Films", "Films"],
    ["/", "/"],
    ["C:\\", "C:"],
  ])("the folder %s is titled %s", (path, title) => {
    expect(folderTitle(path)).toBe(title);
  });
});

describe("editor tables", () => {
  it("offers every kind once in the content list, and every kind but zone in the pick step", () => {
    const kinds = Object.keys(panelKinds).sort();
    expect(panelKindOptions.map((o) => o.value).sort()).toEqual(kinds);
    expect(kindChoices.map((c) => c.kind).sort()).toEqual(kinds.filter((k) => k !== "zone"));
    expect(panelKindOptions[0]).toEqual({ value: "tiles", label: "Tuiles (applications, fichiers, liens)" });
    expect(panelKindOptions.at(-1)).toEqual({ value: "folder", label: "Dossier Windows" });
  });

  it("writes the slide intervals in seconds below a minute, in minutes from there", () => {
    expect(slideEveryOptions.map((o) => [o.value, o.label])).toEqual([
      [5, "5 s"],
      [10, "10 s"],
      [15, "15 s"],
      [30, "30 s"],
      [60, "1 min"],
      [300, "5 min"],
      [900, "15 min"],
    ]);
  });

  it.each([
    ["big", "big"],
    ["cards", "list"],
    [undefined, "list"],
  ])("resolveVariant of %j is %s", (vw, view) => {
    const variants = [
      { id: "list", label: "Liste" },
      { id: "big", label: "Grands chiffres" },
    ];
    expect(resolveVariant(variants, vw)).toBe(view);
    expect(resolveVariant([], vw)).toBe("");
  });
});
