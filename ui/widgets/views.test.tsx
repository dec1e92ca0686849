import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resolveView, viewVariants, ViewSwitcher } from "./views";

afterEach(cleanup);

describe("resolveView", () => {
  it.each([
    ["weather", "dials", "now"],
    ["weather", "week", "week"],
    ["worldclock", "dials", "dials"],
    ["agenda", "d3", "d3"],
    ["agenda", undefined, "list"],
    ["countdown", 3, "list"],
    ["clock", "list", ""],
    ["toString", "x", ""],
  ])("%s with %j shows %j", (kind, vw, view) => {
    expect(resolveView(kind, vw)).toBe(view);
  });
});

describe("ViewSwitcher", () => {
  it("offers the kind's views in order, marks the one given and reports a click", () => {
    const onChange = vi.fn();
    const { getAllByRole, getByRole } = render(<ViewSwitcher kind="weather" value={resolveView("weather", "dials")} onChange={onChange} />);
    expect(getByRole("radiogroup").getAttribute("aria-label")).toBe("Affichage");
    const buttons = getAllByRole("radio");
    expect(buttons.map((b) => [b.textContent, b.title, b.getAttribute("aria-checked"), b.className])).toEqual([
      ["Aujourd'hui", "Aujourd'hui", "true", "on"],
      ["Heures", "Heures", "false", ""],
      ["Semaine", "Semaine", "false", ""],
    ]);
    fireEvent.click(buttons[2]);
    expect(onChange).toHaveBeenCalledWith("week");
  });

  it("writes the short texts given, keeping the labels as tooltips", () => {
    const { getAllByRole } = render(<ViewSwitcher kind="agenda" value="d3" onChange={() => {}} short={{ d3: "3j", week: "7j" }} />);
    expect(getAllByRole("radio").map((b) => [b.textContent, b.title])).toEqual([
      ["Liste", "Liste"],
      ["Jour", "Jour"],
      ["3j", "3 jours"],
      ["7j", "Semaine"],
    ]);
    expect(Object.keys(viewVariants)).toEqual(["countdown", "worldclock", "weather", "agenda"]);
  });
});
