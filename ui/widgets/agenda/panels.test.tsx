import { act, cleanup, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RootContext, type RootApi } from "../../core/root";
import type { DataDocument } from "../../core/types";
import type { AgendaWidgetProps } from "./AgendaWidget";
import type { MonthWidgetProps } from "./MonthWidget";

// The widgets are replaced by recorders of what they are drawn with.
const drawn = vi.hoisted(() => ({ agenda: [] as AgendaWidgetProps[], month: [] as MonthWidgetProps[] }));
vi.mock("./AgendaWidget", () => ({
  AgendaWidget: (props: AgendaWidgetProps) => {
    drawn.agenda.push(props);
    return null;
  },
}));
vi.mock("./MonthWidget", () => ({
  MonthWidget: (props: MonthWidgetProps) => {
    drawn.month.push(props);
    return null;
  },
}));

const { AgendaPanel, MonthPanel } = await import("./panels");

afterEach(() => {
  cleanup();
  drawn.agenda.length = 0;
  drawn.month.length = 0;
});

const work = { id: "c1", name: "Travail", url: "https://example.org/travail.ics", color: "#3b5bdb", on: true };
const home = { id: "c2", name: "Maison", url: "https://example.org/maison.ics", color: "#2f9e44", on: false };
const panel = { id: "p1", title: "Mois", kind: "month", x: 0, y: 0, w: 6, h: 4 } as const;
const start: DataDocument = { v: 1, iconVer: 2, groups: [], workspaces: [], activeLayout: "L", calendars: [work], tiles: [], layouts: [{ id: "L", name: "L", panels: [panel] }] };

/** Mounts a panel under a root whose document the test replaces; `setDoc` changes it. */
function mount(panel: "agenda" | "month") {
  let setDoc: (doc: DataDocument) => void = () => {};
  const setData = vi.fn();
  function Root() {
    const [data, set] = useState(start);
    setDoc = set;
    const root = { data, setData } as unknown as RootApi;
    return <RootContext.Provider value={root}>{panel === "agenda" ? <AgendaPanel view="liste" /> : <MonthPanel />}</RootContext.Provider>;
  }
  render(<Root />);
  return { setDoc: (doc: DataDocument) => act(() => setDoc(doc)), setData };
}

describe.each(["agenda", "month"] as const)("the %s compartment", (kind) => {
  const draws = () => (kind === "agenda" ? drawn.agenda : drawn.month);

  it.each([
    { name: "a compartment moves", next: { ...start, layouts: [{ id: "L", name: "L", panels: [{ ...panel, x: 3 }] }] }, again: false },
    { name: "the tiles change", next: { ...start, tiles: [{ id: "t", name: "T", target: "/t" }] }, again: false },
    { name: "an agenda is added", next: { ...start, calendars: [work, home] }, again: true },
    { name: "the old single address is all there is", next: { ...start, calendars: undefined, icsUrl: "https://example.org/a.ics" }, again: true },
  ] as { name: string; next: DataDocument; again: boolean }[])("when $name: drawn again = $again, with the document's agendas", ({ next, again }) => {
    const t = mount(kind);
    expect(draws().map((p) => p.calendars.map((c) => c.id))).toEqual([["c1"]]);
    t.setDoc(next);
    expect(draws()).toHaveLength(again ? 2 : 1);
    const last = draws()[draws().length - 1];
    expect(last.calendars.map((c) => c.url)).toEqual(
      next.calendars === undefined ? ["https://example.org/a.ics"] : (next.calendars as { url: string }[]).map((c) => c.url),
    );
  });
});

describe("the agenda compartment", () => {
  it("keeps its view and writes a changed list back as the document's agendas", () => {
    const t = mount("agenda");
    const [props] = drawn.agenda;
    expect(props.view).toBe("liste");
    props.onChange([home]);
    expect(t.setData).toHaveBeenCalledTimes(1);
    const update = t.setData.mock.calls[0][0] as (doc: DataDocument) => DataDocument;
    expect(update({ ...start, icsUrl: "https://example.org/old.ics" })).toEqual({ ...start, calendars: [home] });
  });
});
