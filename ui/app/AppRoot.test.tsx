import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTOSTART_FAILURE, useAutostart } from "../core/autostart";
import { normalizeData } from "../core/data";
import { BusContext } from "../core/events";
import { PageContext, readPage } from "../core/page";
import { defaultSettings } from "../core/settings";
import { EventNet, installFakeShell, removeFakeShell, type FakeShellScript } from "../core/testing/fakeShell";
import { AppRoot, useAppRoot, type AppRootProps } from "./AppRoot";

let alert: ReturnType<typeof vi.fn<(message?: unknown) => void>>;
beforeEach(() => {
  alert = vi.fn<(message?: unknown) => void>();
  window.alert = alert;
});
afterEach(() => {
  cleanup();
  removeFakeShell();
});

const initial = normalizeData({
  groups: ["Bureau"],
  settings: { palette: "ocean", ancienneCle: 3 },
  inconnu: { garde: true },
});

function mountRoot(script: FakeShellScript = {}, props: Partial<AppRootProps> = {}) {
  const fake = installFakeShell({
    ...script,
    ops: { "autostart.is_enabled": false, ...script.ops },
  });
  const saves: unknown[] = [];
  const page = readPage("");
  const bus = new EventNet().endpoint("main");
  const wrapper = ({ children }: { children: ReactNode }) => (
    <PageContext.Provider value={page}>
      <BusContext.Provider value={bus}>{children}</BusContext.Provider>
    </PageContext.Provider>
  );
  const hook = renderHook(() => useAppRoot({ initial, save: (d) => saves.push(d), ...props }), { wrapper });
  return { fake, hook, saves, root: () => hook.result.current };
}

describe("patchSettings", () => {
  it("stores every settings key, the stored ones, then the patch", () => {
    const { root } = mountRoot();
    act(() => root().patchSettings({ accent: "#d6336c" }));
    const stored = root().data.settings as Record<string, unknown>;
    expect(Object.keys(stored).length).toBe(Object.keys(defaultSettings).length + 1);
    expect(stored).toEqual({ ...defaultSettings, palette: "ocean", ancienneCle: 3, accent: "#d6336c" });
    expect(root().settings.accent).toBe("#d6336c");
    expect(root().data.inconnu).toEqual({ garde: true });
  });

  it("reads the effective settings as the defaults overlaid by the stored ones", () => {
    const { root } = mountRoot();
    expect(root().settings).toEqual({ ...defaultSettings, palette: "ocean", ancienneCle: 3 });
  });

  it("applies two patches in a row without losing the first", () => {
    const { root } = mountRoot();
    act(() => {
      root().patchSettings({ tileSize: 120 });
      root().patchSettings({ gap: 4 });
    });
    expect(root().data.settings).toMatchObject({ tileSize: 120, gap: 4 });
  });
});

describe("openSettings", () => {
  it.each([
    ["apparence", "apparence"],
    [undefined, null],
    [{ type: "click" }, null],
  ])("asks the host with the tab %j", async (tab, expected) => {
    const { fake, root } = mountRoot({ commands: { open_settings: null } });
    act(() => root().openSettings(tab));
    await waitFor(() => expect(fake.calls("open_settings").map((c) => c.args)).toEqual([{ tab: expected }]));
    expect(root().settingsOverlay).toBe(false);
  });

  it("draws the settings inside the window when the window cannot open", async () => {
    const { root } = mountRoot({
      commands: {
        open_settings: () => {
          throw "fenêtre impossible";
        },
      },
    });
    act(() => root().openSettings());
    await waitFor(() => expect(root().settingsOverlay).toBe(true));
    act(() => root().closeSettingsOverlay());
    expect(root().settingsOverlay).toBe(false);
  });
});

describe("export and import through the root", () => {
  it("keeps the board it replaces as a backup, then replaces the whole document and says how to get it back", async () => {
    const kept = "/conf/sauvegardes/nusk-data-2000000000-avant-import.json";
    const { fake, root } = mountRoot({
      ops: { "dialog.open": ["/tmp/nusk-sauvegarde.json"] },
      commands: { read_text_file: '{"tiles": [], "groups": ["A"], "neuve": 1}', backup_data: kept },
    });
    act(() => root().setData((d) => ({ ...d, notes: "avant l'import" })));
    const before = root().data;
    await act(() => root().importFromDialog());
    expect(fake.calls("backup_data").map((c) => JSON.parse(c.args.json as string))).toEqual([before]);
    expect(alert).toHaveBeenCalledWith(
      `Tableau importé. Ton tableau d'avant est gardé dans ${kept} : pour le retrouver, choisis « Importer » et ce fichier.`,
    );
    expect(root().data.groups).toEqual(["A"]);
    expect(root().data.neuve).toBe(1);
    expect(root().data.inconnu).toBeUndefined();
    expect(root().data.layouts.map((l) => l.name)).toEqual(["Principale"]);
  });

  it.each([
    ['{"tiles": []}'],
    ["pas du json"],
  ])("leaves the state untouched and says Fichier invalide for %j", async (text) => {
    const { root } = mountRoot({ commands: { read_text_file: text } });
    const before = root().data;
    await act(() => root().importData("/tmp/x.json"));
    expect(root().data).toBe(before);
    expect(alert).toHaveBeenCalledWith("Fichier invalide");
  });

  it("imports nothing when the board it would replace cannot be kept", async () => {
    const { root } = mountRoot({
      commands: {
        read_text_file: '{"tiles": [], "groups": ["A"]}',
        backup_data: () => {
          throw "No space left on device (os error 28)";
        },
      },
    });
    const before = root().data;
    await act(() => root().importData("/tmp/x.json"));
    expect(root().data).toBe(before);
    expect(alert).toHaveBeenCalledWith(
      "Import annulé : ton tableau actuel n'a pas pu être mis de côté avant d'être remplacé. Détail : No space left on device (os error 28)",
    );
  });

  it("does nothing when the open dialog is cancelled", async () => {
    const { fake, root } = mountRoot({ ops: { "dialog.open": null } });
    const before = root().data;
    await act(() => root().importFromDialog());
    expect(root().data).toBe(before);
    expect(fake.invokes.filter((c) => c.name === "read_text_file")).toEqual([]);
    expect(alert).not.toHaveBeenCalled();
  });

  it("exports the current document", async () => {
    const { fake, root } = mountRoot({ ops: { "dialog.save": "/tmp/out.json" }, commands: { write_text_file: null } });
    act(() => root().setData((d) => ({ ...d, notes: "écrit" })));
    await act(() => root().exportData());
    const content = fake.calls("write_text_file")[0].args.content as string;
    expect(JSON.parse(content)).toEqual(root().data);
    expect(content.split("\n")[1]).toMatch(/^ {2}"/);
  });
});

describe("the root after a failed load", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["failed", 0],
    ["absent", 1],
    ["file", 1],
  ])("after a load that %s, saves %i time(s) on the first render alone", async (loadSource, count) => {
    const { saves } = mountRoot({}, { loadSource: loadSource as AppRootProps["loadSource"] });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5000);
    });
    expect(saves).toHaveLength(count);
  });
});

describe("start with the session", () => {
  it("reads the entry at start and switches it", async () => {
    let on = true;
    const fake = installFakeShell({
      ops: {
        "autostart.is_enabled": () => on,
        "autostart.disable": () => {
          on = false;
          return null;
        },
        "autostart.enable": () => {
          on = true;
          return null;
        },
      },
    });
    const { result } = renderHook(() => useAutostart());
    expect(result.current.enabled).toBe(false);
    await waitFor(() => expect(result.current.enabled).toBe(true));
    await act(() => result.current.toggle());
    expect(result.current.enabled).toBe(false);
    await act(() => result.current.toggle());
    expect(result.current.enabled).toBe(true);
    expect(fake.ops.map((o) => o.name)).toEqual([
      "autostart.is_enabled",
      "autostart.disable",
      "autostart.is_enabled",
      "autostart.enable",
      "autostart.is_enabled",
    ]);
  });

  it("stays off when the first query fails", async () => {
    const fake = installFakeShell({ ops: {} });
    const { result } = renderHook(() => useAutostart());
    await waitFor(() => expect(fake.ops).toHaveLength(1));
    expect(result.current.enabled).toBe(false);
    expect(alert).not.toHaveBeenCalled();
  });

  it("shows why a switch failed and keeps the state", async () => {
    installFakeShell({
      ops: {
        "autostart.is_enabled": false,
        "autostart.enable": () => {
          throw "dossier autostart illisible";
        },
      },
    });
    const { result } = renderHook(() => useAutostart());
    await act(() => result.current.toggle());
    expect(alert).toHaveBeenCalledWith(AUTOSTART_FAILURE + "dossier autostart illisible");
    expect(AUTOSTART_FAILURE).toBe("Démarrage automatique impossible : ");
    expect(result.current.enabled).toBe(false);
  });
});

describe("the frame stand-in", () => {
  it("shows the groups and offers the root's own operations", async () => {
    const fake = installFakeShell({
      ops: { "autostart.is_enabled": true, "dialog.save": null },
      commands: { save_data: null },
    });
    render(
      <PageContext.Provider value={readPage("")}>
        <BusContext.Provider value={new EventNet().endpoint("main")}>
          <AppRoot initial={initial} />
        </BusContext.Provider>
      </PageContext.Provider>,
    );
    expect(screen.getByText("Bureau")).toBeTruthy();
    const autostart = screen.getByText("Lancer avec Windows").closest("button") as HTMLElement;
    await waitFor(() => expect(autostart.getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(screen.getByText("Exporter"));
    await waitFor(() => expect(fake.ops.map((o) => o.name)).toContain("dialog.save"));
  });
});

describe("the application root keeps the theme in step with the stored settings", () => {
  afterEach(() => {
    cleanup();
    removeFakeShell();
  });

  it("applies the theme after the first render and after each settings change, not on other changes", async () => {
    const fake = installFakeShell({ commands: { set_titlebar: null }, ops: { "autostart.is_enabled": false } });
    const root = document.documentElement;
    root.removeAttribute("data-titlebar");
    root.style.removeProperty("--bg");
    const page = readPage("");
    const bus = new EventNet().endpoint("main");
    const wrapper = ({ children }: { children: ReactNode }) => (
      <PageContext.Provider value={page}>
        <BusContext.Provider value={bus}>{children}</BusContext.Provider>
      </PageContext.Provider>
    );
    const initial = normalizeData({ settings: { palette: "ocean" } });
    const hook = renderHook(() => useAppRoot({ initial, save: () => {} }), { wrapper });
    expect(root.style.getPropertyValue("--bg")).toBe("#0b1c2c");
    expect(root.getAttribute("data-scheme")).toBe("dark");

    act(() => hook.result.current.patchSettings({ palette: "sable", tileStyle: "verre" }));
    expect(root.style.getPropertyValue("--bg")).toBe("#f3efe6");
    expect(root.getAttribute("data-tilestyle")).toBe("verre");

    // A change elsewhere in the document leaves the root as the last theme wrote it.
    root.style.setProperty("--bg", "marque");
    act(() => hook.result.current.setData((doc) => ({ ...doc, groups: [...doc.groups, "Autre"] })));
    expect(root.style.getPropertyValue("--bg")).toBe("marque");

    await waitFor(() =>
      expect(fake.calls("set_titlebar").map((c) => c.args.caption)).toEqual(["#0b1c2c", "#f3efe6"]),
    );
  });
});
