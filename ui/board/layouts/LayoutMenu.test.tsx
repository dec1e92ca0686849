import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Layout } from "../../core/types";
import { LayoutMenu, layoutButtonLabel } from "./LayoutMenu";
import type { LayoutsApi } from "./useLayouts";

afterEach(cleanup);

const layout = (id: string, name: string, fields: Partial<Layout> = {}): Layout => ({ id, name, panels: [], ...fields });

function Menu({ layouts, currentId = "a", saveAsTemplate }: { layouts: Layout[]; currentId?: string; saveAsTemplate?: () => void }) {
  const [menuOpen, setMenuOpen] = useState(true);
  const api = { currentId, menuOpen, setMenuOpen, chooseLayout: vi.fn(), toggleLayoutLook: vi.fn(), addLayout: vi.fn(), renameLayout: vi.fn(), deleteLayout: vi.fn() } as unknown as LayoutsApi;
  return (
    <>
      <p>dehors</p>
      <LayoutMenu layouts={layouts} api={api} screenName={null} saveAsTemplate={saveAsTemplate} />
    </>
  );
}

describe("the layout menu", () => {
  it("offers no deletion with a single layout", () => {
    render(<Menu layouts={[layout("a", "Travail")]} />);
    expect(screen.queryByTitle("Supprimer cette disposition")).toBeNull();
    expect(screen.getByRole("menuitem", { name: "Supprimer celle-ci" })).toHaveProperty("disabled", true);
  });

  it("marks the current layout, offers each a deletion and the look entry that fits", () => {
    render(<Menu layouts={[layout("a", "Travail", { look: { s: {} } }), layout("b", "Travail")]} />);
    expect(screen.getAllByRole("menuitemradio").map((b) => b.getAttribute("aria-checked"))).toEqual(["true", "false"]);
    expect(screen.getAllByTitle("Supprimer cette disposition")).toHaveLength(2);
    expect(screen.getByRole("menuitem", { name: "Délier l'apparence" })).toBeTruthy();
    // Without the templates' action, saving as a template is not offered.
    expect(screen.getByRole("menuitem", { name: "Enregistrer comme modèle…" })).toHaveProperty("disabled", true);
  });

  it("draws one lrow per layout holding its own delete button, the current one checked, the others an empty gap; the operations apart", () => {
    render(<Menu layouts={[layout("a", "Travail"), layout("b", "Soir")]} />);
    const rows = [...screen.getByRole("menu").querySelectorAll(".lrow")];
    expect(rows.map((r) => [r.className, r.textContent, r.querySelector(".lx")?.getAttribute("aria-label"), r.querySelector(".ico-gap") !== null])).toEqual([
      ["lrow cur", "Travail", "Supprimer Travail", false],
      ["lrow", "Soir", "Supprimer Soir", true],
    ]);
    expect(screen.getAllByRole("menuitem").some((b) => b.closest(".lrow") !== null)).toBe(false);
  });

  it("has its button's tooltip only while the menu is closed, where it covers no entry", () => {
    render(<Menu layouts={[layout("a", "Travail")]} />);
    const button = screen.getByRole("button", { name: /Travail/, expanded: true });
    expect(button.getAttribute("title")).toBeNull();
    fireEvent.click(button);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(button.getAttribute("title")).toBe("Changer de disposition");
  });

  it("saves the layout as a template through the templates' action and closes", () => {
    const save = vi.fn();
    render(<Menu layouts={[layout("a", "Travail")]} saveAsTemplate={save} />);
    fireEvent.click(screen.getByRole("menuitem", { name: "Enregistrer comme modèle…" }));
    expect(save).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("closes on a press outside it, not on one inside", () => {
    render(<Menu layouts={[layout("a", "Travail")]} />);
    fireEvent.pointerDown(screen.getByRole("menu"));
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.pointerDown(screen.getByText("dehors"));
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    [null, "Travail", "Travail"],
    ["Écran 2", "Travail", "Écran 2 · Travail"],
    ["Travail", "Travail", "Travail"],
    [null, undefined, "Disposition"],
  ])("labels its button for screen %j and layout %j", (screenName, layoutName, label) => {
    expect(layoutButtonLabel(screenName, layoutName)).toBe(label);
  });
});
