import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShellScript } from "../core/testing/fakeShell";
import { AboutSection, type SwitchControl } from "./AboutSection";
import { DOWNLOAD_PAGE } from "./updates";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

const TestSwitch: SwitchControl = ({ label, checked, onChange }) => (
  <button type="button" role="switch" aria-checked={checked} onClick={() => onChange(!checked)}>
    {label}
  </button>
);

const NEW = { version: "0.6.0", body: "Des nouveautés.", date: "2026-12-01" };
const NO_SERVER = "Aucun serveur de mises à jour n'est encore configuré pour cette version.";

function deferred() {
  let settle!: { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  const promise = new Promise((resolve, reject) => (settle = { resolve, reject }));
  return { promise, ...settle };
}

async function mount(ops: FakeShellScript["ops"], auto = true) {
  const fake = installFakeShell({ ops: { "app.version": "0.5.9", ...ops } });
  const onAuto = vi.fn();
  await act(async () => {
    render(<AboutSection auto={auto} onAuto={onAuto} Switch={TestSwitch} />);
  });
  return { fake, onAuto };
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const click = (name: string | RegExp) => act(async () => fireEvent.click(button(name)));

describe("AboutSection", () => {
  it("shows the running version, or an ellipsis while it is unknown", async () => {
    await mount({});
    expect(screen.getByText("Version 0.5.9 (bêta)")).toBeTruthy();
    cleanup();
    await mount({ "app.version": () => Promise.reject("shell absent") });
    expect(screen.getByText("Version … (bêta)")).toBeTruthy();
  });

  it("binds the switch to autoUpdate", async () => {
    const { onAuto } = await mount({}, false);
    const toggle = screen.getByRole("switch", { name: "Chercher les mises à jour toutes seules (au démarrage)" });
    expect(toggle.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(toggle);
    expect(onAuto).toHaveBeenCalledWith(true);
  });

  it("finds a version, installs it with both buttons gone or disabled, then restarts", async () => {
    const checking = deferred();
    const install = deferred();
    const { fake } = await mount({
      "updater.check": () => checking.promise,
      "updater.download_and_install": () => install.promise,
      "process.restart": null,
    });
    // While the check runs, its button says so and is disabled.
    await click("Chercher une mise à jour");
    expect((button("Recherche…") as HTMLButtonElement).disabled).toBe(true);
    await act(async () => checking.resolve(NEW));
    expect(screen.getByText("Nouveautés : Des nouveautés.")).toBeTruthy();

    await click("Installer la version 0.6.0 et redémarrer");
    expect(screen.getByText("Téléchargement et installation… Ombrelune va redémarrer.")).toBeTruthy();
    expect((button("Chercher une mise à jour") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("button", { name: /Installer/ })).toBeNull();
    expect(fake.ops.map((c) => c.name)).not.toContain("process.restart");

    await act(async () => install.resolve(null));
    expect(fake.ops.find((c) => c.name === "updater.download_and_install")?.args).toEqual({ version: "0.6.0" });
    expect(fake.ops.at(-1)?.name).toBe("process.restart");
  });

  it("says when the running version is the latest", async () => {
    await mount({ "updater.check": null });
    await click("Chercher une mise à jour");
    expect(screen.getByText("Tu as la dernière version.")).toBeTruthy();
  });

  it.each<[string, string, boolean]>([
    ["HTTP 404", `${NO_SERVER} (détail technique : HTTP 404)`, false],
    [
      "error sending request: Operation timed out after 30001 milliseconds",
      "Impossible de joindre le serveur de mises à jour. Si tu utilises un VPN (Surfshark, NordVPN…), un pare-feu ou un antivirus, désactive-le un instant ou autorise « ombrelune.exe » dans ses réglages, puis réessaie. (détail technique : error sending request: Operation timed out after 30001 milliseconds)",
      true,
    ],
  ])("after a failed check (%s) shows the detailed text", async (raw, text, offered) => {
    const { fake } = await mount({
      "updater.check": () => Promise.reject(raw),
      "opener.open_url": () => Promise.reject("refusé"),
    });
    await click("Chercher une mise à jour");
    const message = screen.getByText(text);
    expect(message.className).toBe("s-hint s-error");
    expect((button("Chercher une mise à jour") as HTMLButtonElement).disabled).toBe(false);
    const download = screen.queryByRole("button", { name: "Télécharger la dernière version sur le site" });
    expect(download !== null).toBe(offered);
    if (download) {
      await act(async () => fireEvent.click(download));
      expect(fake.ops.at(-1)).toEqual({ name: "opener.open_url", args: { url: DOWNLOAD_PAGE } });
    }
  });

  // The built placeholder feed: no server to blame, no site to send the user
  // to, and no failure either: the state is said in the hint's colour.
  it.each([
    "aucun serveur de mises à jour configuré (https://updates.ombrelune.invalid/nusk/latest.json)",
    "error sending request: Could not resolve host: updates.ombrelune.invalid",
  ])("with no server configured (%s) says so as a state, not in red", async (raw) => {
    await mount({ "updater.check": () => Promise.reject(raw) });
    await click("Chercher une mise à jour");
    expect(screen.getByText(NO_SERVER).className).toBe("s-hint");
    expect(document.querySelector(".s-error")).toBeNull();
    expect(screen.queryByRole("button", { name: "Télécharger la dernière version sur le site" })).toBeNull();
    expect((button("Chercher une mise à jour") as HTMLButtonElement).disabled).toBe(false);
  });

  it("after a network failure, a good check and a failed install no longer offers the download page", async () => {
    let attempt = 0;
    const { fake } = await mount({
      "updater.check": () => (++attempt === 1 ? Promise.reject("error sending request: Could not resolve host: x") : NEW),
      "updater.download_and_install": () => Promise.reject("HTTP 404"),
      "process.restart": null,
    });
    await click("Chercher une mise à jour");
    expect(screen.queryByRole("button", { name: "Télécharger la dernière version sur le site" })).not.toBeNull();
    await click("Chercher une mise à jour");
    await click("Installer la version 0.6.0 et redémarrer");
    // The short form, and no restart.
    expect(screen.getByText(NO_SERVER).className).toBe("s-hint s-error");
    expect(screen.queryByRole("button", { name: "Télécharger la dernière version sur le site" })).toBeNull();
    expect(fake.ops.map((c) => c.name)).not.toContain("process.restart");
  });

  it("keeps the licence and the notices in closed disclosures", async () => {
    await mount({});
    const blocks = [...document.querySelectorAll("details.s-adv")];
    expect(blocks.map((d) => [d.querySelector("summary")?.textContent, (d as HTMLDetailsElement).open])).toEqual([
      ["Licence d'utilisation", false],
      ["Bibliothèques libres utilisées", false],
    ]);
    expect(blocks.every((d) => (d.querySelector("pre.ab-pre")?.textContent ?? "").length > 0)).toBe(true);
  });
});
