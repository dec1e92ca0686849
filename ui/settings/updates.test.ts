import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../core/testing/fakeShell";
import { detailedUpdateErrorText, isNetworkFailure, offersDownloadPage, UPDATE_SEEN_KEY, updateErrorText, useUpdateCheck } from "./updates";

const NO_SERVER = "Aucun serveur de mises à jour n'est encore configuré pour cette version.";
const NO_NETWORK =
  "Impossible de joindre le serveur de mises à jour. Si tu utilises un VPN (Surfshark, NordVPN…), un pare-feu ou un antivirus, désactive-le un instant ou autorise « ombrelune.exe » dans ses réglages, puis réessaie.";

describe("updateErrorText on the host's own failure texts", () => {
  it.each<[string, string, boolean]>([
    ["HTTP 404", NO_SERVER, false],
    ["the update server did not answer a valid release JSON: missing field `version`", NO_SERVER, false],
    ["error sending request: Could not resolve host: updates.ombrelune.example.com", NO_SERVER, true],
    // "not found" before the network words.
    ["error sending request: Could not connect: host not found", NO_SERVER, true],
    ["error sending request: Operation timed out after 30001 milliseconds with 0 bytes received", NO_NETWORK, true],
    // The built placeholder feed, asked by the host or by another way.
    ["aucun serveur de mises à jour configuré (https://updates.ombrelune.invalid/nusk/latest.json)", NO_SERVER, false],
    ["error sending request: Could not resolve host: updates.ombrelune.invalid", NO_SERVER, true],
    ["error sending request: Could not resolve host: updates.ombrelune.invalid.", NO_SERVER, true],
    ["error sending request: Could not resolve host: updates.invalidated.org", NO_NETWORK, true],
    ["error sending request: SSL certificate problem: unable to get local issuer certificate", NO_NETWORK, true],
    ["error sending request: Protocol \"http\" not supported or disabled in libcurl", NO_NETWORK, true],
    ["HTTP 503", "HTTP 503", false],
    ["Signature de la mise à jour refusée : la signature ne correspond pas au paquet", "Signature de la mise à jour refusée : la signature ne correspond pas au paquet", false],
    ["Installation impossible : Permission denied (os error 13)", "Installation impossible : Permission denied (os error 13)", false],
  ])("%s", (raw, text, network) => {
    expect(updateErrorText(raw)).toBe(text);
    expect(isNetworkFailure(raw)).toBe(network);
    // The download page only for a server that exists but cannot be reached.
    expect(offersDownloadPage(raw)).toBe(text === NO_NETWORK);
  });

  it("adds the first 160 characters of the raw text in the detailed form", () => {
    expect(detailedUpdateErrorText("HTTP 404")).toBe(`${NO_SERVER} (détail technique : HTTP 404)`);
    // A raw text is then shown twice.
    expect(detailedUpdateErrorText("HTTP 503")).toBe("HTTP 503 (détail technique : HTTP 503)");
    const long = `HTTP 500 ${"é".repeat(300)}`;
    expect(detailedUpdateErrorText(long)).toBe(`${long} (détail technique : ${long.slice(0, 160)})`);
  });
});

describe("useUpdateCheck", () => {
  let fake: FakeShell;
  let check: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    vi.useFakeTimers();
    check = vi.fn(() => ({ version: "0.6.0", body: "Des nouveautés.", date: null }));
    fake = installFakeShell({ ops: { "updater.check": check }, commands: { show_alert: null } });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    removeFakeShell();
    localStorage.clear();
  });

  const mount = (enabled: boolean) => renderHook(({ on }) => useUpdateCheck(on), { initialProps: { on: enabled } });
  const after = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  it("announces a new version once, 25 s after start", async () => {
    mount(true);
    await after(24_999);
    expect(check).not.toHaveBeenCalled();
    await after(1);
    expect(fake.calls("show_alert").map((c) => c.args)).toEqual([
      {
        title: "Mise à jour disponible : 0.6.0",
        body: "Ouvre Personnalisation, puis « À propos et mises à jour » pour l'installer.",
      },
    ]);
    expect(localStorage.getItem(UPDATE_SEEN_KEY)).toBe("0.6.0");
    await after(120_000);
    expect(check).toHaveBeenCalledTimes(1);
  });

  it("stays quiet about the version it announced before", async () => {
    localStorage.setItem(UPDATE_SEEN_KEY, "0.6.0");
    mount(true);
    await after(25_000);
    expect(check).toHaveBeenCalledTimes(1);
    expect(fake.calls("show_alert")).toEqual([]);
  });

  it("is cancelled when autoUpdate goes off within the 25 s, and waits 25 s again when it comes back", async () => {
    const hook = mount(true);
    await after(20_000);
    hook.rerender({ on: false });
    await after(60_000);
    expect(check).not.toHaveBeenCalled();
    hook.rerender({ on: true });
    await after(24_000);
    expect(check).not.toHaveBeenCalled();
    await after(1_000);
    expect(check).toHaveBeenCalledTimes(1);
  });

  it("never runs in a window that is not the main one", async () => {
    mount(false);
    await after(60_000);
    expect(check).not.toHaveBeenCalled();
  });

  it("ignores a failed check and does not retry", async () => {
    check.mockImplementation(() => {
      throw "error sending request: Could not resolve host: updates.ombrelune.invalid";
    });
    mount(true);
    await after(120_000);
    expect(check).toHaveBeenCalledTimes(1);
    expect(fake.calls("show_alert")).toEqual([]);
    expect(localStorage.getItem(UPDATE_SEEN_KEY)).toBeNull();
  });
});
