import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RootProvider, type RootApi } from "../../core/root";
import { defaultSettings } from "../../core/settings";
import type { Tile } from "../../core/types";
import { TileGrid } from "./TileGrid";
import { TilesContext, type TilesApi } from "./useTiles";

afterEach(cleanup);

// The grid as a tiles compartment uses it: only the root's settings and the
// tile operations around it.
function mountGrid(props: Parameters<typeof TileGrid>[0], showLabels = true) {
  const api = { selecting: false, selection: [], dragging: null, overTile: null, activateTile: vi.fn(), pressTile: vi.fn(), patchTile: vi.fn(), removeTile: vi.fn() };
  const root = { settings: { ...defaultSettings, showLabels } } as unknown as RootApi;
  const view = render(
    <RootProvider value={root}>
      <TilesContext.Provider value={api as unknown as TilesApi}>
        <TileGrid {...props} />
      </TilesContext.Provider>
    </RootProvider>,
  );
  return { api, view };
}

const tiles: Tile[] = [
  { id: "b", name: "Bloc", target: "C:\\Bloc.exe", group: "Outils" },
  { id: "a", name: "Atelier", target: "C:\\Atelier.exe", group: "Outils" },
];

describe("TileGrid", () => {
  it("shows the given tiles in order, marks its group and offers the add tile", () => {
    const onAdd = vi.fn();
    const { view, api } = mountGrid({ tiles, group: "Outils", onAdd });
    const grid = view.container.querySelector(".grid") as HTMLElement;
    expect(grid.dataset.pgroup).toBe("Outils");
    expect([...grid.querySelectorAll("[data-tile]")].map((t) => t.getAttribute("data-tile"))).toEqual(["b", "a"]);
    expect([...grid.querySelectorAll(".nm")].map((n) => n.textContent)).toEqual(["Bloc", "Atelier", "Ajouter"]);
    const add = screen.getByTitle("Ajouter un programme, un fichier, un dossier ou un lien");
    expect(add.className).toBe("tile addtile");
    fireEvent.click(add);
    fireEvent.keyDown(add, { key: "Enter" });
    expect(onAdd).toHaveBeenCalledTimes(2);
    expect(api.activateTile).not.toHaveBeenCalled();
  });

  it("leaves out the add tile, the group mark and the names when not asked for", () => {
    const { view } = mountGrid({ tiles }, false);
    const grid = view.container.querySelector(".grid") as HTMLElement;
    expect(grid.hasAttribute("data-pgroup")).toBe(false);
    expect(grid.querySelector(".addtile")).toBeNull();
    expect(grid.querySelector(".nm")).toBeNull();
  });
});
