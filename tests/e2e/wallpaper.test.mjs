// The wallpaper mask in desktop mode on a transparent screen, under a window
// manager, a compositor and xfdesktop: a rolled zone is covered by the
// photograph of the bare wallpaper, taken with xfdesktop's icons hidden and
// shown again after it, and a program killed while a photograph holds the
// icons hidden shows them again at its next start and drops the flag.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { control, focusMainWindow, restartAfterKillShowsIcons, startOnDocument, transparentDesktopDocument, waitFor } from "./harness.mjs";
import { xfconf } from "./icon_managers.mjs";

const ZONE = "zone-rolled";
const doc = transparentDesktopDocument([
  { id: ZONE, title: "Rangée", kind: "zone", x: 8, y: 2, w: 6, h: 8, collapsed: true, zrule: { types: [], sort: "name", flow: "cols" } },
]);

describe("the wallpaper mask", () => {
  let app;
  let socket;
  let flag;
  // xfdesktop draws its icons at style 2, none at style 0.
  const style = () => xfconf(app, "/desktop-icons/style");

  before(async () => {
    ({ app } = await startOnDocument(doc, { windowManager: true, compositor: true, control: true, iconManager: "xfdesktop" }));
    socket = app.env.OMBRELUNE_CONTROL;
    flag = join(app.dirs.config, "fr.ostrel-qen.ombrelune", "icons-toggle.flag");
    await focusMainWindow(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("lays the photograph over the rolled zone", async () => {
    const mask = await waitFor(
      "the zone's photograph",
      () =>
        app.driver.executeScript(`
          const m = document.querySelector('.zmask[data-panel="${ZONE}"]');
          if (!m || !m.style.backgroundImage.includes("blob:")) return null;
          const r = m.getBoundingClientRect();
          return { w: r.width, h: r.height, size: m.style.backgroundSize };`),
      { timeoutMs: 20000 },
    );
    assert.ok(mask.w > 0 && mask.h > 0, JSON.stringify(mask));
    assert.equal(style(), "2", "the icons are shown again after the photograph");
    assert.ok(!existsSync(flag));
  });

  it("shows the icons at the next start when the program died during a photograph", async () => {
    await control(socket, "capture.seed", { hold_ms: 60000 });
    await app.driver.executeScript("window.shell.invoke('desktop_wallpaper', { force: true }).catch(() => {}); return 1;");
    await waitFor("the icons hidden for the photograph", () => existsSync(flag) && style() === "0", { timeoutMs: 10000 });
    await restartAfterKillShowsIcons(app, socket, flag, () => style() === "2");
  });
});
