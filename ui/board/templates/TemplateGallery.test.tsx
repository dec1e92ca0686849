import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../../core/settings";
import { TemplateCatalogue, type Template } from "./catalogue";
import { LOOK_NAME_QUESTION, TemplateGallery, type GalleryControls } from "./TemplateGallery";
import { NO_LOOK_TITLE } from "./TemplatePicker";
import type { TemplateSettingsProps } from "./useTemplates";

afterEach(cleanup);

const mine: Template = { id: "m1", name: "Le mien", desc: "Ton modèle.", icon: "sparkles", mine: true, panels: [] };

const controls: GalleryControls = {
  Field: ({ label, children }: { label: string; children?: ReactNode }) => (
    <div className="s-field" aria-label={label}>
      {children}
    </div>
  ),
  Select: ({ label, value, options, onChange }) => (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.currentTarget.value)}>
      {options.map(([v, t]) => (
        <option key={v} value={v}>
          {t}
        </option>
      ))}
    </select>
  ),
};

function props(fields: Partial<TemplateSettingsProps> = {}): TemplateSettingsProps {
  return {
    tpls: [...TemplateCatalogue, mine],
    onApplyTpl: vi.fn(async () => {}),
    onDeleteTpl: vi.fn(),
    tplMode: "all",
    onTplMode: vi.fn(),
    onExportTpls: vi.fn(async () => {}),
    onImportTpls: vi.fn(async () => {}),
    onSaveProfile: vi.fn(),
    tplScreens: [],
    tplScreen: "A",
    onTplScreen: vi.fn(),
    ...fields,
  };
}

const mount = (tp: TemplateSettingsProps) => render(<TemplateGallery tp={tp} current={defaultSettings} controls={controls} />);
const card = (name: string) =>
  [...document.querySelectorAll<HTMLButtonElement>(".tcard-b")].find((b) => b.querySelector("b")!.textContent!.trim() === name)!;

describe("the settings page's template gallery", () => {
  it("lists every template as a card titled by its description, and applies the one clicked", async () => {
    const tp = props();
    mount(tp);
    expect([...document.querySelectorAll(".tcard-b b")].map((b) => b.textContent!.trim())).toEqual(tp.tpls.map((t) => t.name));
    expect(card("Simple").title).toBe("Un seul compartiment pour tes applications, et l'heure.");
    expect(document.querySelectorAll(".tcard.dim")).toHaveLength(0);
    expect(document.querySelectorAll(".tcard .tpl-tag")).toHaveLength(2);
    expect(document.querySelectorAll(".tcard-b .thumb")).toHaveLength(tp.tpls.length);
    await act(async () => fireEvent.click(card("Forêt")));
    expect(tp.onApplyTpl).toHaveBeenCalledWith(TemplateCatalogue.find((t) => t.id === "foret"));
  });

  it("dims the templates without a look of their own in the look mode", async () => {
    const tp = props({ tplMode: "look" });
    mount(tp);
    const dimmed = [...document.querySelectorAll(".tcard.dim b")].map((b) => b.textContent!.trim());
    expect(dimmed).toEqual(["Bureau de travail", "Simple", "Bureau trié", "Le mien"]);
    expect(card("Simple").title).toBe(NO_LOOK_TITLE);
    expect(card("Papier").title).toBe("Clair et doux, comme un carnet : notes, tâches, agenda et mois.");
    expect(screen.getByRole("radio", { name: /Apparence seule/ }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("radio", { name: /Disposition seule/ }));
    expect(tp.onTplMode).toHaveBeenCalledWith("layout");
  });

  it.each([
    [false, 0],
    [true, 1],
  ])("deletes a user template only after OK (%s), with the gallery's own wording", async (ok, removed) => {
    window.confirm = vi.fn(() => ok);
    const tp = props();
    mount(tp);
    expect(document.querySelectorAll(".tpl-x")).toHaveLength(1);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Supprimer Le mien" })));
    expect(window.confirm).toHaveBeenCalledWith("Supprimer «Le mien» ?");
    expect(tp.onDeleteTpl).toHaveBeenCalledTimes(removed);
    if (removed) expect(tp.onDeleteTpl).toHaveBeenCalledWith("m1");
    expect(tp.onApplyTpl).not.toHaveBeenCalled();
  });

  it.each([
    ["  Maison ", ["Maison"]],
    ["   ", null],
    [null, null],
  ])("saves the current look under the name typed (%j)", async (answer, saved) => {
    window.prompt = vi.fn(() => answer);
    const tp = props();
    mount(tp);
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: /Enregistrer mon apparence actuelle \(sans les compartiments\)/ })),
    );
    expect(window.prompt).toHaveBeenCalledWith(LOOK_NAME_QUESTION, "");
    expect((tp.onSaveProfile as ReturnType<typeof vi.fn>).mock.calls).toEqual(saved === null ? [] : [saved]);
  });

  it("offers the screens only when there are several, and exports and imports from its row", async () => {
    const one = props({ tplScreens: [{ key: "A", name: "Écran 1" }] });
    const { unmount } = mount(one);
    expect(screen.queryByLabelText("Appliquer sur l'écran")).toBeNull();
    unmount();

    const tp = props({ tplScreens: [{ key: "A", name: "Écran 1" }, { key: "B", name: "Écran 2" }], tplScreen: "B" });
    mount(tp);
    const list = screen.getByRole("combobox", { name: "Appliquer sur l'écran" }) as HTMLSelectElement;
    expect(list.value).toBe("B");
    expect([...list.options].map((o) => o.textContent)).toEqual(["Écran 1", "Écran 2"]);
    fireEvent.change(list, { target: { value: "A" } });
    expect(tp.onTplScreen).toHaveBeenCalledWith("A");

    const share = document.querySelector(".tshare") as HTMLElement;
    await act(async () => fireEvent.click(within(share).getByRole("button", { name: /Exporter mes modèles…/ })));
    await act(async () => fireEvent.click(within(share).getByRole("button", { name: /Importer des modèles…/ })));
    expect(tp.onExportTpls).toHaveBeenCalledTimes(1);
    expect(tp.onImportTpls).toHaveBeenCalledTimes(1);
  });
});
