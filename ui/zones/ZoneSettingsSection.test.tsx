import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ScreenInfo } from "../core/commands";
import { installFakeShell, removeFakeShell } from "../core/testing/fakeShell";
import { screenInfo } from "../core/testing/fixtures";
import type { Panel } from "../core/types";
import {
  LONG_SUFFIX,
  NOT_YET,
  ZoneSettingsSection,
  type ZoneSectionControls,
  type ZoneSettingsProps,
} from "./ZoneSettingsSection";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

// Plain stand-ins for the switch and the screen map the composition gives.
const controls: ZoneSectionControls = {
  Switch: ({ label, checked, onChange }) => (
    <button type="button" role="switch" aria-checked={checked} onClick={() => onChange(!checked)}>
      {label}
    </button>
  ),
  ScreensMap: ({ label, screens, selected, onPick, badge }) => (
    <div role="group" aria-label={label}>
      {screens.map((s) => (
        <button key={s.key} type="button" aria-pressed={selected.includes(s.key)} onClick={() => onPick(s.key)}>
          {s.key} {badge?.(s)}
        </button>
      ))}
    </div>
  ),
};

function props(fields: Partial<ZoneSettingsProps> = {}): ZoneSettingsProps {
  return {
    zonePanels: [],
    veilScreens: [],
    auto: false,
    onVeilScreens: vi.fn(),
    onAuto: vi.fn(),
    hideIcons: true,
    onHideIcons: vi.fn(),
    colorMatch: true,
    onColorMatch: vi.fn(),
    onZonePatch: vi.fn(),
    onNewZone: vi.fn(),
    ...fields,
  };
}

async function mount(zp: ZoneSettingsProps, screens: ScreenInfo[] | "fails", extra: Partial<ZoneSectionControls> = {}) {
  installFakeShell({ commands: { list_screens: screens === "fails" ? () => Promise.reject("refusé") : screens } });
  const view = render(<ZoneSettingsSection zp={zp} controls={{ ...controls, ...extra }} />);
  await act(async () => {});
  return view;
}

const three = [screenInfo({ key: "A", primary: true }), screenInfo({ key: "B", x: 1920 }), screenInfo({ key: "C", x: 3840 })];
const two = three.slice(0, 2);
const zone = (id: string, measured: boolean): Panel =>
  ({ id, kind: "zone", title: id, x: 0, y: 0, w: 4, h: 4, ...(measured ? { zpx: { x: 0, y: 0, w: 10, h: 10, hh: 4 } } : {}) }) as Panel;

describe("asking for a zone", () => {
  it.each([
    ["one screen", [three[0]], [], undefined, "Zone « Photos » créée." + LONG_SUFFIX],
    ["one screen, transparent", [three[0]], ["*"], undefined, "Zone « Photos » créée."],
    ["no screen listed", "fails", ["A"], undefined, "Zone « Photos » créée."],
    ["two screens, every one transparent", two, ["*"], "A", "Zone « Photos » créée."],
    ["two screens, none transparent", two, [], "A", "Zone « Photos » créée." + LONG_SUFFIX],
    ["two screens, the second transparent", two, ["*", "B"], "B", "Zone « Photos » créée."],
  ] as const)("%s", async (_name, screens, veilScreens, target, message) => {
    const zp = props({ veilScreens: [...veilScreens] });
    await mount(zp, screens === "fails" ? "fails" : [...screens]);
    expect(screen.queryByRole("group", { name: "Écran de la nouvelle zone" }) !== null).toBe(target !== undefined);
    fireEvent.click(screen.getByRole("button", { name: "Photos" }));
    expect(zp.onNewZone).toHaveBeenCalledWith("Photos", ["img", "raw"], target);
    expect(screen.getByText(message)).toBeTruthy();
  });

  it("sends the picked screen, and a catch-all zone for the rest", async () => {
    const zp = props({ veilScreens: ["A"] });
    await mount(zp, two);
    fireEvent.click(within(screen.getByRole("group", { name: "Écran de la nouvelle zone" })).getByText(/^B/));
    fireEvent.click(screen.getByRole("button", { name: "Tout le reste" }));
    expect(zp.onNewZone).toHaveBeenCalledWith("Le reste", [], "B");
    expect(screen.getByText("Zone « Le reste » créée." + LONG_SUFFIX)).toBeTruthy();
  });
});

describe("the transparent screens", () => {
  it("turns every screen into the listed ones but the picked one", async () => {
    const zp = props({ veilScreens: ["*"] });
    await mount(zp, three);
    const map = within(screen.getByRole("group", { name: "Écrans en mode transparent" }));
    expect(map.getAllByRole("button").map((b) => b.textContent)).toEqual(["A Transparent", "B Transparent", "C Transparent"]);
    fireEvent.click(map.getByText(/^B/));
    expect(zp.onVeilScreens).toHaveBeenCalledWith(["A", "C"]);
  });

  it("offers the wallpaper's new photograph between the colour switch and zone creation", async () => {
    await mount(props(), [three[0]]);
    const colours = screen.getByRole("switch", { name: "Couleurs de Ombrelune identiques à celles du bureau Windows" });
    const reshot = screen.getByRole("button", { name: "Refaire la photo du fond d'écran" });
    const create = screen.getByText(/^Créer une zone/);
    expect(colours.compareDocumentPosition(reshot) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(reshot.compareDocumentPosition(create) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("is one switch for every screen when the screens cannot be listed", async () => {
    const zp = props({ veilScreens: [] });
    await mount(zp, "fails");
    fireEvent.click(screen.getByRole("switch", { name: "Activer" }));
    expect(zp.onVeilScreens).toHaveBeenCalledWith(["*"]);
  });
});

describe("the arrangement", () => {
  it("counts the zones measured while the section is open", async () => {
    const zp = props({ zonePanels: [zone("a", false)] });
    const view = await mount(zp, [three[0]]);
    expect(screen.getByText("Aucune zone mesurée : crée-en une, passe en mode bureau, puis range.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Ranger tout le bureau maintenant" }) as HTMLButtonElement).disabled).toBe(true);
    view.rerender(<ZoneSettingsSection zp={{ ...zp, zonePanels: [zone("a", true), zone("b", true)] }} controls={controls} />);
    expect(screen.getByText("2 zone(s) mesurée(s) sur cette page.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Ranger tout le bureau maintenant" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("stores the members, words the result, and says so when the arrangement is not there", async () => {
    const arrangeAll = vi.fn(async (_zones: readonly Panel[]) => ({ moved: 4, skipped: 1, members: { a: ["x.txt"] }, need: { a: { w: 1, h: 1 } } }));
    // Zone b, unmeasured, still lists x.txt from an earlier arrangement: it gives it up.
    const zp = props({ zonePanels: [zone("a", true), { ...zone("b", false), zmem: ["x.txt", "y.txt"] } as Panel] });
    await mount(zp, [three[0]], { arrangeAll });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Ranger tout le bureau maintenant" })));
    expect(arrangeAll.mock.calls[0]?.[0].map((p) => p.id)).toEqual(["a"]);
    expect(vi.mocked(zp.onZonePatch).mock.calls).toEqual([
      ["a", { zmem: ["x.txt"] }],
      ["b", { zmem: ["y.txt"] }],
    ]);
    expect(
      screen.getByText("4 icône(s) rangée(s) (1 icône(s) système laissée(s) en place). Certaines zones sont trop petites : agrandis-les."),
    ).toBeTruthy();
    cleanup();

    await mount(props({ zonePanels: [zone("a", true)] }), [three[0]]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Ranger tout le bureau maintenant" })));
    expect(screen.getByText(NOT_YET).className).toBe("s-hint s-error");
  });
});
