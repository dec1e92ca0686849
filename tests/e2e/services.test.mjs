// The clipboard and quick-action compartments in the real program: a text
// copied by another X client reaches the clipboard compartment through the
// host's watcher, a click on an older entry puts it back on X11's CLIPBOARD;
// copies of images make no entry; the action buttons start their programs (the Linux backend records
// them), the bin's confirmation answered through the control channel. The
// music compartment follows a small MPRIS player on the test session's bus:
// its track, artist, player and cover, and the next track after "Suivant".
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, BUILD_DIR, By, control, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const panel = (id, kind, x, extra = {}) => ({ id, title: id, kind, x, y: 0, w: 10, h: 10, ...extra });
const boardOf = (panels) => boardDocument(panels);

describe("clipboard and quick actions", () => {
  let app;
  let base;
  let socket;
  let xenv;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-services-"));
    const fixture = join(base, "fixture.json");
    writeFileSync(fixture, JSON.stringify({ programs: { effects: "record" } }));
    const doc = boardOf([panel("presse", "clipboard", 0), panel("actions", "actions", 10)]);
    ({ app } = await startOnDocument(doc, { control: true, env: { OMBRELUNE_FIXTURE: fixture } }));
    socket = app.env.OMBRELUNE_CONTROL;
    xenv = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
  });
  after(async () => {
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  // xclip stays behind to serve the selection until another client owns it.
  const copyFromAnotherClient = (text) =>
    spawnSync("xclip", ["-selection", "clipboard", "-in"], { input: text, env: xenv, stdio: ["pipe", "ignore", "ignore"] });
  const clipboardNow = () => execFileSync("xclip", ["-selection", "clipboard", "-out"], { env: xenv, encoding: "utf8", timeout: 5000 });
  const entries = () =>
    app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="presse"] .clip-item')].map((b) => b.textContent);`);
  const entriesAre = (what, expected) =>
    waitFor(what, async () => {
      const got = await entries();
      return JSON.stringify(got) === JSON.stringify(expected) ? got : null;
    }, { timeoutMs: 10000 });

  it("shows texts copied by another program and copies an older one back, line breaks kept", async () => {
    await entriesAre("the empty history", []);
    copyFromAnotherClient("premier\nsur deux lignes");
    await entriesAre("the first copy", ["premier sur deux lignes"]);
    copyFromAnotherClient("second texte");
    await entriesAre("the second copy first", ["second texte", "premier sur deux lignes"]);

    await app.driver.findElement(By.xpath(`//*[@data-panel="presse"]//button[contains(@class, "clip-item")][2]`)).click();
    await waitFor("the older entry back on the clipboard", () => (clipboardNow() === "premier\nsur deux lignes" ? true : null), { timeoutMs: 5000 });
    await entriesAre("the copied-back entry first", ["premier sur deux lignes", "second texte"]);
  });

  it("leaves image copies out of the history: no entry of their bytes", async () => {
    // A 1×1 PNG and the start of a JPEG, each offered only as its image type.
    const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01]);
    const before = await entries();
    for (const [type, bytes] of [["image/png", png], ["image/jpeg", jpeg]]) {
      spawnSync("xclip", ["-selection", "clipboard", "-t", type, "-in"], { input: bytes, env: xenv, stdio: ["pipe", "ignore", "ignore"] });
      await waitFor(`the ${type} copy on the clipboard`, () =>
        execFileSync("xclip", ["-selection", "clipboard", "-out", "-t", "TARGETS"], { env: xenv, encoding: "utf8", timeout: 5000 }).includes(type),
      );
      // Three of the watcher's rounds (700 ms each) with the image on the clipboard.
      await new Promise((r) => setTimeout(r, 2200));
      assert.deepEqual(await entries(), before, `${type}: no new entry`);
    }
    copyFromAnotherClient("après les images");
    await entriesAre("the next text first, the image copies nowhere", ["après les images", ...before]);
  });

  const started = () => control(socket, "programs.started");
  const button = (label) => app.driver.findElement(By.css(`[data-panel="actions"] .qa-btn[title="${label}"]`));

  it("starts the settings' cmd line, and empties the bin only after OK", async () => {
    await control(socket, "programs.clear");
    await button("Paramètres Windows").click();
    const [settings] = await waitFor("the settings start", async () => ((await started()).length === 1 ? started() : null));
    assert.equal(settings.command_line, 'cmd.exe /C start "" ms-settings:');
    assert.equal(settings.creation_flags, 0x08000000);

    await control(socket, "programs.clear");
    for (const ok of [false, true]) {
      await button("Vider la corbeille").click();
      const box = await waitFor("the confirm box", async () => (await control(socket, "dialogs.list")).find((d) => d.kind === "confirm"), { timeoutMs: 10000 });
      assert.equal(box.text, "Vider définitivement la corbeille ?");
      await control(socket, "dialogs.answer", { id: box.id, ok });
      await waitFor("the box closed", async () => ((await control(socket, "dialogs.list")).length === 0 ? true : null));
      if (!ok) {
        // Give a wrongly started program the time to show up.
        await new Promise((r) => setTimeout(r, 500));
        assert.deepEqual(await started(), []);
      }
    }
    const [recycle] = await waitFor("the bin's start", async () => ((await started()).length === 1 ? started() : null));
    assert.equal(recycle.command_line, 'powershell.exe -NoProfile -NonInteractive -Command "Clear-RecycleBin -Force -ErrorAction SilentlyContinue"');
    assert.equal(await app.driver.executeScript(`return document.querySelector('[data-panel="actions"] .s-error')`), null);
  });
});

const PNG_B64 = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

describe("music compartment", () => {
  let app;
  let base;
  let player;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-media-"));
    const cover = join(base, "pochette.png");
    writeFileSync(cover, Buffer.from(PNG_B64, "base64"));
    ({ app } = await startOnDocument(boardOf([panel("musique", "music", 0, { w: 12, h: 12 })])));
    player = spawn(
      join(BUILD_DIR, "mpris_test_player"),
      ["essai", "Lecteur d'essai", `Clair de lune|Debussy|Suite bergamasque|185000000|file://${cover}`, "Rêverie|Debussy;Orchestre|Suite|60000000|"],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.bus }, stdio: ["ignore", "pipe", "inherit"] },
    );
    await new Promise((resolve, reject) => {
      player.stdout.once("data", resolve);
      player.once("exit", (code) => reject(new Error(`the test player ended (${code})`)));
    });
  });
  after(async () => {
    player?.kill();
    await app?.stop();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const shown = () =>
    app.driver.executeScript(`
      const w = document.querySelector('[data-panel="musique"] .widget.music');
      if (!w || w.classList.contains("empty")) return null;
      const text = (c) => w.querySelector(c)?.textContent ?? null;
      return { title: text(".mtitle"), artist: text(".martist"), app: text(".mapp"),
               cover: w.querySelector(".mcover img")?.getAttribute("src") ?? null,
               times: [...w.querySelectorAll(".mtimes span")].map((s) => s.textContent) };`);

  it("shows the player's track and cover, and the next track after Suivant", async () => {
    const first = await waitFor("the first track", async () => ((await shown())?.title === "Clair de lune" ? shown() : null), { timeoutMs: 15000 });
    assert.equal(first.artist, "Debussy");
    assert.equal(first.app, "Lecteur d'essai");
    assert.equal(first.cover, `data:image/png;base64,${PNG_B64}`);
    assert.equal(first.times[1], "3:05");

    await app.driver.findElement(By.css('[data-panel="musique"] .mctl button[title="Suivant"]')).click();
    const second = await waitFor("the next track", async () => ((await shown())?.title === "Rêverie" ? shown() : null), { timeoutMs: 10000 });
    assert.equal(second.artist, "Debussy, Orchestre");
    assert.equal(second.cover, null);
    assert.equal(second.times[1], "1:00");
  });
});
