// The settings search over the help's real tables.
import { describe, expect, it } from "vitest";
import { helpTopics, settingsSearchIndex } from "../help";
import { allTabs, searchSettings } from "../settings/tabs";

describe("the settings search over the real tables", () => {
  it.each([
    {
      query: "ecran zone",
      settings: ["Réduire une zone pour masquer ses icônes"],
      help: ["Zones du bureau"],
    },
    {
      query: "zone",
      settings: ["Créer une zone du bureau", "Réduire une zone pour masquer ses icônes"],
      // The reminders' lead speaks of the notification area ("zone de notification").
      help: ["Zones du bureau", "Rappels d'agenda"],
    },
    { query: "xyzzy", settings: [], help: [] },
  ])("$query", ({ query, settings, help }) => {
    const r = searchSettings(query, settingsSearchIndex, helpTopics);
    expect(r.settings.map((e) => e.label)).toEqual(settings);
    expect(r.help.map((t) => t.title)).toEqual(help);
  });

  it("every entry opens a page of the window", () => {
    const ids = new Set(allTabs.map((t) => t.id));
    expect(settingsSearchIndex.filter((e) => !ids.has(e.tab))).toEqual([]);
  });
});
