import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataDocument, DataUpdate } from "../../core/types";
import { useLayoutRules } from "../rules/useLayoutRules";
import type { LayoutRule } from "../rules/logic";
import { LayoutOverlays } from "./LayoutOverlays";
import type { LayoutsApi } from "./useLayouts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const layouts = [
  { id: "a", name: "Travail", panels: [] },
  { id: "b", name: "Photo", panels: [] },
  { id: "c", name: "Soir", panels: [] },
];
const rule = (fields: Partial<LayoutRule> = {}): LayoutRule => ({ id: "r1", layoutId: "b", on: true, days: [], from: "", to: "", app: "", ...fields });

function fakeApi(fields: Partial<LayoutsApi>): LayoutsApi {
  return {
    currentId: "a",
    deleteDialogOpen: false,
    rulesOpen: false,
    deleteLayout: vi.fn(async () => {}),
    closeDeleteLayouts: vi.fn(),
    closeRules: vi.fn(),
    ...fields,
  } as unknown as LayoutsApi;
}

/**
 * The overlays over a document kept in state, as the application root keeps it;
 * every update handed to `setData` is kept too, and `engine` runs the rules
 * engine on the same document with the overlays' reset wired as in the root.
 */
function mount(fields: Record<string, unknown>, api: LayoutsApi, engine?: { now: () => Date }) {
  const updates: DataUpdate[] = [];
  const resetRulePick = vi.fn();
  let doc = {} as DataDocument;
  let write: (u: DataUpdate) => void = () => {};
  function Root() {
    const [data, setDoc] = useState(() => ({ layouts, activeLayout: "a", ...fields }) as unknown as DataDocument);
    const setData = (u: DataUpdate) => {
      updates.push(u);
      setDoc((d) => (typeof u === "function" ? u(d) : u));
    };
    doc = data;
    write = setData;
    const resetEngine = useLayoutRules({ data, setData, enabled: engine !== undefined, now: engine?.now, activeApp: async () => null });
    const reset = () => {
      resetRulePick();
      resetEngine();
    };
    return <LayoutOverlays api={api} data={data} setData={setData} resetRulePick={reset} />;
  }
  render(<Root />);
  return { doc: () => doc, updates, resetRulePick, write: (u: DataUpdate) => act(() => write(u)) };
}

const rulesApi = () => fakeApi({ rulesOpen: true });

describe("the overlays", () => {
  it("draw nothing while neither dialog is open", () => {
    mount({ rules: [rule()] }, fakeApi({}));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the rules dialog", () => {
  it.each<[string, () => void, LayoutRule[]]>([
    ["turning a rule off", () => fireEvent.click(screen.getByTitle("Règle active")), [rule({ on: false })]],
    ["pointing it at another layout", () => fireEvent.change(screen.getByLabelText("Disposition"), { target: { value: "c" } }), [rule({ layoutId: "c" })]],
    ["adding Monday", () => fireEvent.click(screen.getByRole("button", { name: "L" })), [rule({ days: [1] })]],
    ["setting the start hour", () => fireEvent.change(screen.getByLabelText("De"), { target: { value: "08:00" } }), [rule({ from: "08:00" })]],
    ["naming an application", () => fireEvent.change(screen.getByLabelText("Application"), { target: { value: "lightroom" } }), [rule({ app: "lightroom" })]],
    ["removing the rule", () => fireEvent.click(screen.getByTitle("Supprimer la règle")), []],
    [
      "adding a rule",
      () => fireEvent.click(screen.getByRole("button", { name: "+ Ajouter une règle" })),
      [rule(), { id: expect.any(String) as string, layoutId: "a", on: true, days: [], from: "", to: "", app: "" }],
    ],
  ])("stores the whole list after %s and forgets the engine's pick", (_what, edit, expected) => {
    const view = mount({ rules: [rule()], autoOff: false }, rulesApi());
    edit();
    expect(view.doc().rules).toEqual(expected);
    expect(view.resetRulePick).toHaveBeenCalledTimes(1);
    // The update starts from the document as it is then, so a change made meanwhile by another writer survives.
    const update = view.updates.at(-1);
    expect(typeof update).toBe("function");
    const latest = { ...view.doc(), rules: [rule()], activeLayout: "c", boardOn: true } as DataDocument;
    expect((update as (d: DataDocument) => DataDocument)(latest)).toEqual({ ...latest, rules: expected });
  });

  it.each([
    ["not a list", { id: "r9" }],
    ["a list of things that are not rules", [null, 7, "x"]],
  ])("shows no rule when the stored rules are %s, and a new rule replaces them with a clean list", (_what, stored) => {
    const view = mount({ rules: stored }, rulesApi());
    expect(screen.queryByTitle("Règle active")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "+ Ajouter une règle" }));
    expect(view.doc().rules).toEqual([expect.objectContaining({ layoutId: "a", on: true })]);
  });

  it("offers the layouts of the document by name, skipping entries that are not layouts", () => {
    mount({ layouts: [layouts[0], null, { id: "n", name: 42, panels: [] }], rules: [rule({ layoutId: "a" })] }, rulesApi());
    const options = within(screen.getByLabelText("Disposition")).getAllByRole("option");
    expect(options.map((o) => [o.getAttribute("value"), o.textContent])).toEqual([
      ["a", "Travail"],
      ["n", ""],
    ]);
  });

  it.each([
    [undefined, true, true],
    [false, true, true],
    [true, false, false],
    // Only `true` turns the engine off.
    ["oui", true, true],
  ])("with autoOff %j shows the switch on=%j; a click stores autoOff %j", (autoOff, shownOn, storedAfter) => {
    const view = mount({ rules: [rule()], autoOff }, rulesApi());
    const toggle = screen.getByRole("switch", { name: /Changer de disposition automatiquement/ });
    expect(toggle.getAttribute("aria-checked")).toBe(String(shownOn));
    fireEvent.click(toggle);
    expect(view.doc().autoOff).toBe(storedAfter);
    expect(view.doc().rules).toEqual([rule()]);
    expect(screen.getByRole("switch").getAttribute("aria-checked")).toBe(String(!shownOn));
  });

  it("drives the running engine: an edit makes the pick act again, the switch stops and restarts it", async () => {
    vi.useFakeTimers();
    const view = mount({ rules: [rule()] }, rulesApi(), { now: () => new Date(2026, 11, 16, 10, 0) });
    const pass = () => act(() => vi.advanceTimersByTimeAsync(3000));
    await pass();
    expect(view.doc().activeLayout).toBe("b");
    // Chosen by hand: the rule is still the pick, so it does not act again...
    view.write((d) => ({ ...d, activeLayout: "c" }));
    await pass();
    expect(view.doc().activeLayout).toBe("c");
    // ...until the rules are edited (a start hour alone leaves the rule holding).
    fireEvent.change(screen.getByLabelText("De"), { target: { value: "08:00" } });
    await pass();
    expect(view.doc().activeLayout).toBe("b");

    fireEvent.click(screen.getByRole("switch"));
    view.write((d) => ({ ...d, activeLayout: "a" }));
    await pass();
    expect(view.doc()).toMatchObject({ autoOff: true, activeLayout: "a" });
    fireEvent.click(screen.getByRole("switch"));
    await pass();
    expect(view.doc()).toMatchObject({ autoOff: false, activeLayout: "b" });
  });

  it("closes through the layouts' action", () => {
    const api = rulesApi();
    mount({ rules: [] }, api);
    fireEvent.click(screen.getByRole("button", { name: "Terminé" }));
    expect(api.closeRules).toHaveBeenCalledTimes(1);
  });
});

describe("the dialog that deletes layouts", () => {
  it("lists the document's layouts, marks the shown one and deletes the one asked for", () => {
    const api = fakeApi({ deleteDialogOpen: true, currentId: "b" });
    mount({ layouts: [...layouts, null] }, api);
    const rows = screen.getAllByRole("button", { name: "Supprimer" }).map((b) => b.closest(".lman-row")?.textContent);
    expect(rows).toEqual(["Travail Supprimer", "Photo · affichée Supprimer", "Soir Supprimer"]);
    fireEvent.click(screen.getAllByRole("button", { name: "Supprimer" })[2]);
    expect(api.deleteLayout).toHaveBeenCalledWith("c");
    // It stays open for another deletion; only its close button or an outside click closes it.
    expect(screen.getByRole("dialog", { name: "Supprimer des dispositions" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
    expect(api.closeDeleteLayouts).toHaveBeenCalledTimes(1);
  });

  it("offers no deletion of the last layout", () => {
    const api = fakeApi({ deleteDialogOpen: true });
    mount({ layouts: [layouts[0]] }, api);
    expect(screen.getByRole("button", { name: "Supprimer" })).toHaveProperty("disabled", true);
  });
});
