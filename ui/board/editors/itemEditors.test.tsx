import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Tile } from "../../core/types";
import { GroupEditor } from "./GroupEditor";
import { TileEditor } from "./TileEditor";

afterEach(cleanup);

const tile: Tile = {
  id: "t1",
  name: "Éditeur",
  target: "C:\\Outils\\edit.exe",
  args: "--neuf",
  group: "Outils",
  emoji: "💻",
  color: "#7048e8",
  kind: "file",
  icon: "iVBORw0KGgo=",
};

function mountTile(initial: Tile = tile, groups = ["Général", "Outils", "★ Favoris", "Tout"]) {
  const onSave = vi.fn();
  const onClose = vi.fn();
  render(<TileEditor initial={initial} groups={groups} onSave={onSave} onClose={onClose} />);
  const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
  const save = () => screen.getByRole("button", { name: "Enregistrer" }) as HTMLButtonElement;
  return { onSave, onClose, field, save };
}

describe("TileEditor", () => {
  it("opens on the tile's values with the name focused and only real groups listed", () => {
    const { field } = mountTile();
    expect(screen.getByRole("dialog", { name: "Modifier la tuile" })).toBeTruthy();
    expect(field("Nom").value).toBe("Éditeur");
    expect(document.activeElement).toBe(field("Nom"));
    expect(field("Cible (chemin ou lien)").value).toBe("C:\\Outils\\edit.exe");
    expect(field("Arguments (facultatif)").placeholder).toBe('ex. "C:\\mon projet"');
    const group = screen.getByLabelText("Groupe") as HTMLSelectElement;
    expect([...group.options].map((o) => o.value)).toEqual(["Général", "Outils"]);
    expect(group.value).toBe("Outils");
  });

  it.each([
    ["", "C:\\a.exe", true],
    ["   ", "C:\\a.exe", true],
    ["Nom", "", true],
    ["Nom", "  \t", true],
    [" Nom ", " C:\\a.exe ", false],
  ])("name %j and target %j: save disabled %s", (name, target, disabled) => {
    const { field, save, onSave } = mountTile();
    fireEvent.change(field("Nom"), { target: { value: name } });
    fireEvent.change(field("Cible (chemin ou lien)"), { target: { value: target } });
    expect(save().disabled).toBe(disabled);
    fireEvent.click(save());
    expect(onSave).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });

  it("hands back trimmed values and keeps kind and icon when only the arguments changed", () => {
    const { field, save, onSave } = mountTile();
    fireEvent.change(field("Nom"), { target: { value: "  Mon éditeur " } });
    fireEvent.change(field("Arguments (facultatif)"), { target: { value: '  "D:\\projet" ' } });
    fireEvent.change(screen.getByLabelText("Groupe"), { target: { value: "Général" } });
    fireEvent.click(save());
    const result = onSave.mock.calls[0][0];
    expect(result).toEqual({
      name: "Mon éditeur",
      target: "C:\\Outils\\edit.exe",
      args: '"D:\\projet"',
      group: "Général",
      emoji: "💻",
      color: "#7048e8",
    });
    expect(Object.hasOwn(result, "kind")).toBe(false);
    expect(Object.hasOwn(result, "icon")).toBe(false);
  });

  it("carries cleared arguments, icon and colour as undefined keys, and drops kind and icon for a new target", () => {
    const { field, save, onSave } = mountTile();
    fireEvent.change(field("Cible (chemin ou lien)"), { target: { value: " https://exemple.fr " } });
    fireEvent.change(field("Arguments (facultatif)"), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Icône automatique" }));
    fireEvent.click(screen.getByRole("button", { name: "Couleur automatique" }));
    fireEvent.click(save());
    const result = onSave.mock.calls[0][0];
    expect(result.target).toBe("https://exemple.fr");
    for (const key of ["args", "emoji", "color", "kind", "icon"]) {
      expect(Object.hasOwn(result, key), key).toBe(true);
      expect(result[key], key).toBeUndefined();
    }
  });

  it("starts a tile without arguments from an empty field and saves no arguments", () => {
    const { field, save, onSave } = mountTile({ ...tile, args: undefined });
    expect(field("Arguments (facultatif)").value).toBe("");
    fireEvent.click(save());
    expect(onSave.mock.calls[0][0].args).toBeUndefined();
  });

  it("reads the initial values once: a new initial does not reset the edits", () => {
    const onSave = vi.fn();
    const { rerender } = render(<TileEditor initial={tile} groups={["Outils"]} onSave={onSave} onClose={() => {}} />);
    fireEvent.change(screen.getByLabelText("Nom"), { target: { value: "Changé" } });
    rerender(<TileEditor initial={{ ...tile, name: "Autre", target: "C:\\autre.exe" }} groups={["Outils"]} onSave={onSave} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    expect(onSave.mock.calls[0][0]).toMatchObject({ name: "Changé", target: "C:\\Outils\\edit.exe" });
    expect(Object.hasOwn(onSave.mock.calls[0][0], "kind")).toBe(false);
  });

  it("closes only through its buttons", () => {
    const { onClose, onSave } = mountTile();
    fireEvent.click(document.querySelector(".overlay")!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });
});

describe("GroupEditor", () => {
  function mountGroup() {
    const calls = { save: vi.fn(), remove: vi.fn(), close: vi.fn() };
    render(
      <GroupEditor
        initial={{ name: "Jeux", emoji: "🎮", color: "#f03e3e" }}
        onSave={calls.save}
        onDelete={calls.remove}
        onClose={calls.close}
      />,
    );
    return calls;
  }

  it.each([
    ["", true],
    ["  ", true],
    [" Loisirs ", false],
  ])("name %j: save disabled %s", (name, disabled) => {
    const calls = mountGroup();
    fireEvent.change(screen.getByLabelText("Nom"), { target: { value: name } });
    const save = screen.getByRole("button", { name: "Enregistrer" }) as HTMLButtonElement;
    expect(save.disabled).toBe(disabled);
    fireEvent.click(save);
    expect(calls.save.mock.calls).toEqual(disabled ? [] : [[{ name: "Loisirs", emoji: "🎮", color: "#f03e3e" }]]);
  });

  it("hands back cleared icon and colour as undefined keys", () => {
    const calls = mountGroup();
    expect(document.activeElement).toBe(screen.getByLabelText("Nom"));
    fireEvent.click(screen.getByRole("button", { name: "Icône automatique" }));
    fireEvent.click(screen.getByRole("button", { name: "Couleur automatique" }));
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    const result = calls.save.mock.calls[0][0];
    expect(result.name).toBe("Jeux");
    expect(Object.hasOwn(result, "emoji") && result.emoji === undefined).toBe(true);
    expect(Object.hasOwn(result, "color") && result.color === undefined).toBe(true);
  });

  it("asks for the deletion through its danger button and closes only through its buttons", () => {
    const calls = mountGroup();
    expect(screen.getByRole("dialog", { name: "Modifier le groupe" })).toBeTruthy();
    const danger = screen.getByRole("button", { name: "Supprimer le groupe" });
    expect(danger.className).toBe("danger");
    fireEvent.click(danger);
    expect(calls.remove).toHaveBeenCalledTimes(1);
    fireEvent.click(document.querySelector(".overlay")!);
    expect(calls.close).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Annuler" }));
    expect(calls.close).toHaveBeenCalledTimes(1);
    expect(calls.save).not.toHaveBeenCalled();
  });
});
