import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { CATCH_ALL_HINT, TYPES_HINT, ZoneRuleEditor, defaultZoneRule } from "./ZoneRuleEditor";

afterEach(cleanup);

/** The editor over a rule it keeps, as the compartment editor does; `rule()` is the last one stored. */
function mount(initial: Record<string, unknown>) {
  let last = initial;
  function Host() {
    const [rule, setRule] = useState(initial);
    return (
      <ZoneRuleEditor
        rule={rule}
        onChange={(next) => {
          last = next;
          setRule(next);
        }}
      />
    );
  }
  render(<Host />);
  return { rule: () => last };
}

describe("the zone rule editor", () => {
  it("appends a clicked category and takes it out again, with its hint", () => {
    const { rule } = mount({ ...defaultZoneRule, types: ["pdf"] });
    expect(screen.getByText(TYPES_HINT)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Images" }));
    expect(rule().types).toEqual(["pdf", "img"]);
    expect(screen.getByRole("button", { name: "Images" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "PDF" }));
    fireEvent.click(screen.getByRole("button", { name: "Images" }));
    expect(rule()).toEqual({ types: [], sort: "name", flow: "cols" });
    expect(screen.getByText(CATCH_ALL_HINT)).toBeTruthy();
  });

  it("stores the pins typed as a, an empty part and b as two names, keeping the typed text", () => {
    const { rule } = mount({ ...defaultZoneRule });
    const pins = screen.getByPlaceholderText("noms séparés par des virgules") as HTMLInputElement;
    fireEvent.change(pins, { target: { value: "a, ,b" } });
    expect(rule().pins).toEqual(["a", "b"]);
    fireEvent.change(pins, { target: { value: "a, ,b, " } });
    expect(pins.value).toBe("a, ,b, ");
  });

  it.each([
    ["Sens", "desc", { dir: "desc" }],
    ["Modifiés depuis", "30", { recent: 30 }],
    ["Alignement", "center", { align: "center" }],
  ])("writes the choice of %s over the rule", (label, value, fields) => {
    const { rule } = mount({ ...defaultZoneRule, text: "facture" });
    fireEvent.change(screen.getByLabelText(label), { target: { value } });
    expect(rule()).toEqual({ ...defaultZoneRule, text: "facture", ...fields });
  });

  it("removes the direction when Habituel is chosen", () => {
    const { rule } = mount({ ...defaultZoneRule, dir: "desc" });
    fireEvent.change(screen.getByLabelText("Sens"), { target: { value: "" } });
    expect(rule()).toEqual(defaultZoneRule);
    expect("dir" in rule()).toBe(false);
  });
});
