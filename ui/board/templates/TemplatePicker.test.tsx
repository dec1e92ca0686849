import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultSettings } from "../../core/settings";
import { TemplateCatalogue, type Template } from "./catalogue";
import { NO_LOOK_TITLE, TemplatePicker, previewBackground, previewSettings } from "./TemplatePicker";
import type { TemplatesApi } from "./useTemplates";

afterEach(cleanup);

const mine: Template = { id: "m1", name: "Le mien", desc: "Ton modèle.", icon: "sparkles", mine: true, panels: [] };

function api(fields: Partial<TemplatesApi> = {}): TemplatesApi {
  return {
    list: [...TemplateCatalogue, mine],
    mode: "all",
    setMode: vi.fn(),
    screens: [],
    screen: "A",
    chosenScreen: "",
    setScreen: vi.fn(),
    apply: vi.fn(async () => {}),
    saveLayout: vi.fn(async () => {}),
    saveLook: vi.fn(),
    remove: vi.fn(),
    exportAll: vi.fn(async () => {}),
    importFile: vi.fn(async () => {}),
    ...fields,
  };
}

const mount = (a: TemplatesApi) =>
  render(<TemplatePicker api={a} welcomed current={defaultSettings} screenKey="A" onClose={() => {}} />);

describe("the template picker", () => {
  it("dims the templates without a look in the look mode, and tags the look-only ones", () => {
    mount(api({ mode: "look" }));
    const dimmed = [...document.querySelectorAll(".tpl.dim")].map((b) => b.querySelector("b")!.textContent!.trim());
    expect(dimmed).toEqual(["Bureau de travail", "Simple", "Bureau trié", "Le mien"]);
    expect(document.querySelector(".tpl.dim")!.getAttribute("title")).toBe(NO_LOOK_TITLE);
    expect(document.querySelectorAll(".tpl-tag")).toHaveLength(2);
    expect(screen.getByRole("radio", { name: /Apparence seule/ }).className).toBe("choice on");
  });

  it("draws a user template of odd fields from someone else's file", () => {
    const odd = { ...mine, id: "odd", name: "Bizarre", icon: "constructor", desc: { texte: 1 } } as unknown as Template;
    mount(api({ list: [odd] }));
    expect(screen.getByText("Bizarre")).toBeTruthy();
  });

  it.each([
    [false, 0],
    [true, 1],
  ])("deletes a user template only after OK (%s)", async (ok, removed) => {
    window.confirm = vi.fn(() => ok);
    const a = api();
    mount(a);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Supprimer le modèle Le mien" })));
    expect(window.confirm).toHaveBeenCalledWith("Supprimer le modèle « Le mien » ?");
    expect(a.remove).toHaveBeenCalledTimes(removed);
  });

  it("offers the screens in per-screen mode, this one marked", () => {
    const a = api({ screens: [{ key: "A", name: "Écran 1" }, { key: "B", name: "Écran 2" }] });
    mount(a);
    const list = screen.getByRole("combobox");
    expect(within(list).getAllByRole("option").map((o) => o.textContent)).toEqual(["Écran 1 (celui-ci)", "Écran 2"]);
    fireEvent.change(list, { target: { value: "B" } });
    expect(a.setScreen).toHaveBeenCalledWith("B");
  });
});

describe("the thumbnail's background", () => {
  const current = { ...defaultSettings, background: "image", bgImage: "https://exemple.org/x.jpg\") , url(\"y" };
  it.each([
    ["a rendered wallpaper, quoted", TemplateCatalogue[3], 'url("data:image/jpeg;base64,AA==") center / cover'],
    ["the page photograph, in its small copy", TemplateCatalogue[7], 'url("/assets/thumbs/tempete.jpg") center / cover'],
    ["the palette colour for a foreign current image", TemplateCatalogue[0], "#14161c"],
  ])("%s", (_name, t, css) => {
    expect(previewBackground(t, previewSettings(t, current), () => "data:image/jpeg;base64,AA==")).toBe(css);
  });
});
