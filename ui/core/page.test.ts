import { describe, expect, it } from "vitest";
import { readPage } from "./page";
import { routePage } from "./routing";

describe("routePage", () => {
  it.each([
    ["?identify=2&view=tint", "identify"],
    ["?view=tint&identify=3", "identify"],
    ["?identify=&view=alert", "alert"],
    ["?identify&view=tint", "tint"],
    ["?view=tint&screen=pos%3A0%2C0", "tint"],
    ["?view=tint&c=%23ff0000&a=0.2&r=12", "tint"],
    ["?view=alert&title=Rappel&body=", "alert"],
    ["?view=foo", "root"],
    ["?view=settings&tab=apparence", "root"],
    ["?screen=pos%3A1920%2C0", "root"],
    ["", "root"],
    ["?", "root"],
  ])("routes %j to the %s page", (search, kind) => {
    expect(routePage(search).kind).toBe(kind);
  });
});

describe("readPage", () => {
  it.each([
    ["", "main", false],
    ["?view=settings", "settings:", true],
    ["?view=settings&tab=aide", "settings:", true],
    ["?view=foo", "foo:", true],
    ["?screen=pos%3A-1920%2C0", "pos:-1920,0", true],
    ["?view=settings&screen=pos%3A0%2C0", "settings:pos:0,0", true],
    ["?screen=", "", true],
    ["?view=", "main", true],
    ["?other=1", "main", false],
  ])("gives %j the id %j (secondary: %s)", (search, id, secondary) => {
    const page = readPage(search);
    expect(page.windowId).toBe(id);
    expect(page.secondary).toBe(secondary);
  });

  it("decodes percent-encoded values", () => {
    expect(readPage("?screen=%C3%A9cran%202").screen).toBe("écran 2");
  });
});
