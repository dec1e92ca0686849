import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { useCallback, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeData } from "../../core/data";
import type { DataDocument, DataUpdate } from "../../core/types";
import { LayoutRulesDialog } from "./LayoutRulesDialog";
import type { LayoutRule } from "./logic";
import { useLayoutRules } from "./useLayoutRules";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const layouts = [
  { id: "a", name: "A", panels: [] },
  { id: "b", name: "B", panels: [] },
  { id: "c", name: "C", panels: [] },
];
const rule = (fields: Partial<LayoutRule>): LayoutRule => ({ id: "r", layoutId: "b", on: true, days: [], from: "", to: "", app: "", ...fields });

/** The engine over a document in state; `apps` answers active_app in turn (a function for a late answer). */
function mount(fields: Record<string, unknown>, apps: (string | null | (() => Promise<string | null>))[] = []) {
  let writes = 0;
  const activeApp = vi.fn(() => {
    const next = apps.length > 1 ? apps.shift() : apps[0];
    return typeof next === "function" ? next() : Promise.resolve(next ?? null);
  });
  const hook = renderHook(() => {
    const [data, setDoc] = useState<DataDocument>(() => normalizeData({ layouts, activeLayout: "a", ...fields }));
    const setData = useCallback(
      (u: DataUpdate) =>
        setDoc((d) => {
          const next = typeof u === "function" ? u(d) : u;
          if (next !== d) writes++;
          return next;
        }),
      [],
    );
    const reset = useLayoutRules({ data, setData, enabled: true, now: () => new Date(2026, 11, 16, 10, 0), activeApp });
    return { data, setData, reset };
  });
  const tick = () => act(() => vi.advanceTimersByTimeAsync(3000));
  const now = () => hook.result.current;
  return { now, tick, activeApp, writes: () => writes, flush: () => act(() => vi.advanceTimersByTimeAsync(0)) };
}

describe("the rules engine", () => {
  it("acts when a rule becomes the pick, keeps a choice made by hand, and acts again after an edit", async () => {
    const engine = mount({ rules: [rule({})] });
    await engine.flush();
    expect(engine.now().data).toMatchObject({ activeLayout: "b", boardOn: true });
    act(() => engine.now().setData((d) => ({ ...d, activeLayout: "c" })));
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("c");
    act(() => engine.now().reset());
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("b");
  });

  it("changes nothing while off, and acts at once when turned on again", async () => {
    const engine = mount({ rules: [rule({})], autoOff: true });
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("a");
    act(() => engine.now().setData((d) => ({ ...d, autoOff: false })));
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("b");
    // Off then on again: the pick is forgotten meanwhile, so it acts once more.
    act(() => engine.now().setData((d) => ({ ...d, autoOff: true, activeLayout: "a" })));
    await engine.tick();
    act(() => engine.now().setData((d) => ({ ...d, autoOff: false })));
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("b");
  });

  it("keeps the last application while the program's own window is in front", async () => {
    const rules = [rule({ id: "lr", app: "lightroom", layoutId: "b" }), rule({ id: "any", layoutId: "c" })];
    const engine = mount({ rules }, ["lightroom.exe", "ombrelune.exe", null, "notepad.exe"]);
    await engine.flush();
    expect(engine.now().data.activeLayout).toBe("b");
    act(() => engine.now().setData((d) => ({ ...d, activeLayout: "a" })));
    await engine.tick();
    await engine.tick();
    // Lightroom still counts: its rule is still the pick, so nothing acted.
    expect(engine.now().data.activeLayout).toBe("a");
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("c");
  });

  it("does not call active_app when no rule names an application", async () => {
    const engine = mount({ rules: [rule({ days: [3] })] });
    await engine.tick();
    expect(engine.activeApp).not.toHaveBeenCalled();
  });

  it.each<[string, Record<string, unknown>, (d: DataDocument) => DataDocument]>([
    ["no rule", {}, (d) => ({ ...d, rules: [rule({})] })],
    ["a rule that is off", { rules: [rule({ on: false })] }, (d) => ({ ...d, rules: [rule({})] })],
    ["a rule for a missing layout", { rules: [rule({ layoutId: "z" })] }, (d) => ({ ...d, rules: [rule({})] })],
    ["the rules turned off", { rules: [rule({})], autoOff: true }, (d) => ({ ...d, autoOff: false })],
  ])("keeps no timer with %s, and acts at once when a rule can", async (_what, fields, edit) => {
    const engine = mount(fields);
    await engine.flush();
    expect(vi.getTimerCount()).toBe(0);
    act(() => engine.now().setData(edit));
    await engine.flush();
    expect(engine.now().data.activeLayout).toBe("b");
    expect(vi.getTimerCount()).toBe(1);
  });

  it("writes nothing when the layout is already shown that way", async () => {
    const engine = mount({ rules: [rule({})], activeLayout: "b", boardOn: true });
    await engine.tick();
    expect(engine.writes()).toBe(0);
  });

  it("skips the passes that come while a slow answer is awaited", async () => {
    const slow = () => new Promise<string | null>((res) => setTimeout(() => res("lightroom.exe"), 4000));
    const engine = mount({ rules: [rule({ app: "lightroom" })] }, [slow, "lightroom.exe"]);
    await engine.tick(); // 3 s: the first pass still waits
    expect(engine.activeApp).toHaveBeenCalledTimes(1);
    await engine.tick(); // 6 s: the answer came at 4 s, this pass runs
    expect(engine.activeApp).toHaveBeenCalledTimes(2);
    expect(engine.now().data.activeLayout).toBe("b");
  });

  it.each([
    ["not a list", { id: "r" }],
    ["elements that are not records", [null, 7, "x"]],
  ])("survives rules that are %s", async (_what, rules) => {
    const engine = mount({ rules });
    await engine.tick();
    expect(engine.now().data.activeLayout).toBe("a");
  });
});

describe("Détecter", () => {
  function Harness({ initial, answer }: { initial: LayoutRule[]; answer: () => Promise<string | null> }) {
    const [rules, setRules] = useState(initial);
    return (
      <>
        <output data-testid="rules">{JSON.stringify(rules)}</output>
        <LayoutRulesDialog
          rules={rules}
          layouts={[{ id: "b", name: "B" }]}
          enabled
          onToggle={() => {}}
          onChange={setRules}
          onClose={() => {}}
          activeApp={answer}
        />
      </>
    );
  }

  it("writes the application into the rule as the list stands when it answers", async () => {
    render(<Harness initial={[rule({ id: "r1" }), rule({ id: "r2" })]} answer={async () => "lightroom.exe"} />);
    fireEvent.click(screen.getAllByText("Détecter")[0]);
    expect(screen.getByText("Passe maintenant sur l'application voulue… (4 secondes)")).toBeTruthy();
    // An edit made during the wait survives.
    fireEvent.click(screen.getAllByTitle("Règle active")[1]);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    const rules = JSON.parse(screen.getByTestId("rules").textContent ?? "") as LayoutRule[];
    expect(rules.map((r) => [r.id, r.app, r.on])).toEqual([
      ["r1", "lightroom.exe", true],
      ["r2", "", false],
    ]);
    expect(screen.getByText("Détectée : lightroom.exe")).toBeTruthy();
  });

  it("writes nothing into a rule removed during the wait", async () => {
    render(<Harness initial={[rule({ id: "r1" }), rule({ id: "r2" })]} answer={async () => "lightroom.exe"} />);
    fireEvent.click(screen.getAllByText("Détecter")[0]);
    fireEvent.click(screen.getAllByTitle("Supprimer la règle")[0]);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(JSON.parse(screen.getByTestId("rules").textContent ?? "")).toEqual([rule({ id: "r2" })]);
  });

  it.each([["ombrelune.exe"], [null]])("asks to try again when the answer is %j", async (app) => {
    render(<Harness initial={[rule({ id: "r1" })]} answer={async () => app} />);
    fireEvent.click(screen.getByText("Détecter"));
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(screen.getByText("Aucune autre application détectée : réessaie.")).toBeTruthy();
    expect(JSON.parse(screen.getByTestId("rules").textContent ?? "")).toEqual([rule({ id: "r1" })]);
  });
});
