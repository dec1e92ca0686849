import { act, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import { unmountTrackedRoots } from "./testing/trackedRoots";
import { startPage } from "./entry";

// Every root a page mounts is unmounted after its test.
vi.mock("react-dom/client", async (importOriginal) =>
  (await import("./testing/trackedRoots")).trackedRootsModule(await importOriginal<typeof import("react-dom/client")>()),
);

let element: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  element = document.getElementById("root") as HTMLElement;
});
afterEach(() => {
  vi.useRealTimers();
  unmountTrackedRoots();
  removeFakeShell();
  document.body.innerHTML = "";
  document.body.removeAttribute("style");
  document.documentElement.removeAttribute("style");
  localStorage.clear();
});

const storedDoc = JSON.stringify({ groups: ["Bureau", "Jeux"], tiles: [], iconVer: 2 });

function host(): FakeShell {
  return installFakeShell({
    commands: { load_data: storedDoc, save_data: null, open_settings: null },
    ops: { "autostart.is_enabled": false, "window.close": null },
  });
}

/** No document load and no part in the sync. */
function expectNoRoot(fake: FakeShell) {
  expect(fake.invokes).toEqual([]);
  expect(fake.listenCalls("nusk-sync")).toBe(0);
  expect(fake.listenCalls("nusk-hello")).toBe(0);
}

describe("pages drawn from their query", () => {
  it("draws the identify number as text, even when it looks like markup", async () => {
    vi.useFakeTimers();
    const fake = host();
    const first = vi.fn();
    expect(startPage("?identify=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E2&view=tint", element, first)).toBe(
      "identify",
    );
    expect(element.textContent).toBe("<img src=x onerror=alert(1)>2");
    expect(element.children).toHaveLength(0);
    expect(element.style.borderRadius).toBe("36px");
    expect(element.style.fontSize).toBe("150px");
    expect(document.body.style.margin).toBe("0px");
    expect(first).toHaveBeenCalledTimes(1);
    await run(1000);
    expectNoRoot(fake);
  });

  it("draws the zone tint from its query values", async () => {
    vi.useFakeTimers();
    const fake = host();
    expect(startPage("?view=tint&c=%2312ab34&a=0.2&r=10", element)).toBe("tint");
    expect(element.style.borderRadius).toBe("0px 0px 10px 10px");
    expect(element.style.background).toContain("rgba(18, 171, 52, 0.23)");
    expect(document.body.style.overflow).toBe("hidden");
    await run(1000);
    expectNoRoot(fake);
  });

  it("mounts the alert card without loading the document", async () => {
    vi.useFakeTimers();
    const fake = host();
    let kind = "";
    act(() => {
      kind = startPage("?view=alert&title=R%C3%A9union%20%26%20caf%C3%A9%20%3F&body=Dans%2010%20min", element);
    });
    expect(kind).toBe("alert");
    expect(element.querySelector(".alerttitle")?.textContent).toBe("Réunion & café ?");
    await run(1000);
    expectNoRoot(fake);
  });
});

/** Runs the page's own clock: what a window does in its first seconds does not hang on the machine's speed. */
const run = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("the application root under StrictMode", () => {
  it("loads once, says hello once and listens once in a screen window", async () => {
    vi.useFakeTimers();
    const fake = host();
    const first = vi.fn();
    act(() => {
      startPage("?screen=pos%3A1920%2C0", element, first);
    });
    await run(50);
    expect(element.textContent).toContain("Jeux");
    expect(fake.calls("load_data")).toHaveLength(1);
    expect(fake.emitted.filter((m) => m.event === "nusk-hello")).toEqual([{ event: "nusk-hello", payload: { from: "pos:1920,0" } }]);
    expect(fake.activeListeners("nusk-sync")).toBe(1);
    expect(fake.activeListeners("nusk-hello")).toBe(1);
    expect(first).toHaveBeenCalledTimes(1);
    // A secondary window never saves, nor asks for zone tints.
    await run(5000);
    expect(fake.calls("save_data")).toHaveLength(0);
    expect(fake.calls("sync_zone_tints")).toHaveLength(0);
  });

  it("loads once, says hello once, answers a hello once and saves once in the main window", async () => {
    vi.useFakeTimers();
    const fake = host();
    act(() => {
      startPage("", element);
    });
    await run(50);
    expect(element.textContent).toContain("Bureau");
    expect(fake.calls("load_data")).toHaveLength(1);
    // A main page that loads again (after its web process ended) asks the open windows too.
    expect(fake.emitted.filter((m) => m.event === "nusk-hello")).toEqual([{ event: "nusk-hello", payload: { from: "main" } }]);
    expect(fake.activeListeners("nusk-hello")).toBe(1);
    await act(async () => {
      fake.deliver("nusk-hello", {});
    });
    const answers = fake.emitted.filter((m) => m.event === "nusk-sync");
    expect(answers).toHaveLength(1);
    expect(answers[0].payload).toMatchObject({ from: "main", data: { groups: ["Bureau", "Jeux"] } });

    await run(5000);
    expect(fake.calls("save_data")).toHaveLength(1);
    // Nothing changed: the only sync message is the answer to the hello.
    expect(fake.emitted.filter((m) => m.event === "nusk-sync")).toHaveLength(1);
    // Outside desktop mode the main window asks for no tint at all.
    expect(fake.calls("sync_zone_tints").map((c) => c.args)).toContainEqual({ specs: [] });
    expect(fake.calls("sync_zone_tints").every((c) => (c.args.specs as unknown[]).length === 0)).toBe(true);
  });

  it("draws the settings page for view=settings", async () => {
    const fake = host();
    act(() => {
      startPage("?view=settings&tab=apparence", element);
    });
    await waitFor(() =>
      expect(element.querySelector('.settings.standalone[role="dialog"]')?.getAttribute("aria-label")).toBe("Personnalisation"),
    );
    expect(fake.calls("sync_zone_tints")).toHaveLength(0);
  });

  it("gives the settings window's zones page the zone settings of the root", async () => {
    host();
    act(() => {
      startPage("?view=settings&tab=zones", element);
    });
    await waitFor(() => expect(element.textContent).toContain("Ranger tout le bureau maintenant"));
    expect(element.textContent).not.toContain("Les réglages des zones ne sont pas encore disponibles");
    // The section's two help buttons open the zones topic.
    const helps = [...element.querySelectorAll(".s-page .h-q")].map((b) => b.getAttribute("aria-label"));
    expect(helps).toEqual(expect.arrayContaining(["Mode transparent : ouvrir le mode d'emploi", "Zones du bureau : ouvrir le mode d'emploi"]));
  });

  it("gives the settings window's templates page the gallery, whose cards apply through the root", async () => {
    const fake = host();
    act(() => {
      startPage("?view=settings&tab=profils", element);
    });
    await waitFor(() => expect(element.querySelectorAll(".tgal .tcard")).toHaveLength(8));
    expect(element.textContent).not.toContain("pas encore disponible");
    // The main window's answer to the hello, once the window listens: from then on this window sends its changes.
    await waitFor(() => expect(fake.activeListeners("nusk-sync")).toBe(1));
    act(() => fake.deliver("nusk-sync", { from: "main", data: JSON.parse(storedDoc) }));
    const simple = [...element.querySelectorAll<HTMLButtonElement>(".tcard-b")].find((b) => b.textContent?.includes("Simple"))!;
    act(() => simple.click());
    // The settings window's copy goes to the other windows: the layout filled and renamed, its group made.
    await waitFor(() => {
      const sent = fake.emitted.filter((m) => m.event === "nusk-sync").map((m) => (m.payload as { data: Record<string, unknown> }).data);
      const last = sent.at(-1) as { layouts?: { name: string; panels: { kind: string }[] }[]; groups?: string[] } | undefined;
      expect(last?.layouts?.map((l) => [l.name, l.panels.map((p) => p.kind)])).toEqual([["Simple", ["clock", "tiles"]]]);
      expect(last?.groups).toContain("Mes applications");
    });
  });
});
