// Zone creation asked for a screen that has no board window: with two
// monitors and desktop mode off, a "new-zone" request sent through the
// program's event delivery names the right-hand screen, and the main window
// creates the zone in that screen's layout. Under openbox alone no desktop-icon
// manager runs: the icon commands say so and write nothing.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { control, readDataFile, startOnDocument, waitFor } from "./harness.mjs";

const LEFT = { name: "DUMMY0", x: 0, y: 0, width: 1600, height: 1000, primary: true };
const RIGHT = { name: "DUMMY1", x: 1600, y: 0, width: 1280, height: 1000 };
const DOC = {
  welcomed: true,
  boardOn: true,
  groups: [],
  tiles: [],
  desktopMode: false,
  screen: "pos:0,0",
  layouts: [
    { id: "main", name: "Principale", panels: [] },
    { id: "right", name: "Écran de droite", panels: [{ id: "z0", kind: "zone", title: "Ancienne", x: 0, y: 0, w: 8, h: 6 }] },
  ],
  activeLayout: "main",
  screenLayout: { "pos:1600,0": "right" },
};

describe("a zone for a screen without a window", () => {
  let app;
  let dataFile;
  before(async () => {
    ({ app, dataFile } = await startOnDocument(DOC, { windowManager: true, control: true, screen: "2880x1000" }));
    await control(app.env.OMBRELUNE_CONTROL, "monitors.set", { monitors: [LEFT, RIGHT] });
  });
  after(async () => {
    await app?.stop();
  });

  it("is created by the main window in that screen's layout", async () => {
    const screens = await waitFor("two screens listed", async () => {
      const answer = await app.invoke("list_screens", {});
      return answer.ok && answer.value.length === 2 ? answer.value : null;
    });
    const right = screens.find((s) => !s.primary).key;
    assert.equal(right, "pos:1600,0");
    await app.driver.executeScript(
      "window.shell.emit('new-zone', { name: 'Photos', types: ['img', 'raw'], screen: arguments[0] });",
      right,
    );
    const saved = await waitFor("the zone saved", () => {
      const d = readDataFile(dataFile);
      return d?.layouts?.find((l) => l.id === "right")?.panels.length === 2 ? d : null;
    }, { timeoutMs: 10000 });
    const zone = saved.layouts.find((l) => l.id === "right").panels[1];
    assert.equal(zone.kind, "zone");
    assert.equal(zone.title, "Photos");
    assert.deepEqual(zone.zrule, { types: ["img", "raw"], sort: "name", flow: "cols" });
    // The second zone of that layout takes the second swatch.
    assert.equal(zone.color, "#7048e8");
    assert.deepEqual(saved.layouts.find((l) => l.id === "main").panels, []);
  });

  it("answers that no icon manager runs to every icon command, and writes nothing", async () => {
    const none =
      "Aucun gestionnaire d'icônes du bureau n'est lancé (xfdesktop, caja, nemo-desktop, pcmanfm, pcmanfm-qt) : les zones n'ont rien à ranger.";
    writeFileSync(join(app.dirs.desktop, "Rapport.txt"), "x");
    const before = statSync(join(app.dirs.desktop, "Rapport.txt")).mtimeMs;
    const configBefore = readdirSync(app.dirs.config).sort();
    for (const [name, args] of [
      ["desktop_icons", {}],
      ["desktop_icons_place", { moves: [["Rapport.txt", 400, 300]] }],
      ["desktop_icons_selftest", {}],
    ]) {
      const answer = await app.invoke(name, args);
      assert.deepEqual(answer, { ok: false, error: none, errorType: "string" }, name);
    }
    assert.deepEqual(readdirSync(app.dirs.config).sort(), configBefore, "no manager's store written");
    assert.equal(existsSync(join(app.dirs.state, "ombrelune")), false, "no icon places of the program's own");
    assert.equal(statSync(join(app.dirs.desktop, "Rapport.txt")).mtimeMs, before);
  });
});
