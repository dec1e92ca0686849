import { EighthNote, LayoutGrid } from "lucide-react";
import { describe, expect, it } from "vitest";
import { kindIcon, panelLabel } from "./kinds";

describe("compartment kinds as the sidebar names and draws them", () => {
  it.each([
    [{ title: "Mes notes", kind: "notes" }, "Mes notes"],
    [{ title: "", kind: "notes" }, "Notes"],
    [{ title: "", kind: "todo" }, "À faire"],
    [{ title: "", kind: "inconnu" }, "Compartiment"],
    [{ title: "", kind: "toString" }, "Compartiment"],
  ])("%j is named %j", (panel, label) => {
    expect(panelLabel(panel)).toBe(label);
  });

  it("draws an unknown kind with the grid icon", () => {
    expect(kindIcon("music")).toBe(EighthNote);
    expect(kindIcon("inconnu")).toBe(LayoutGrid);
    expect(kindIcon("constructor")).toBe(LayoutGrid);
  });
});
