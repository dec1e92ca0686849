// The wallpaper mask in desktop mode on a transparent screen, under a window
// manager, a compositor and xfdesktop: a rolled zone is covered by the
// photograph of the bare wallpaper, taken with xfdesktop's icons hidden and
// shown again after it, and a program killed while a photograph holds the
// icons hidden shows them again at its next start and drops the flag.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, focusMainWindow, invokeIn, restartAfterKillShowsIcons, startOnDocument, transparentDesktopDocument, waitFor } from "./harness.mjs";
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

  let picture;
  before(async () => {
    // xfdesktop's own picture, in its settings: the session names no desktop
    // (no XDG_CURRENT_DESKTOP), so the program finds it from xfdesktop's window.
    const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
    picture = join(base, "fond-xfdesktop.png");
    execFileSync("convert", ["-size", "64x48", "xc:#2a6f4e", picture]);
    const xml = join(base, "config", "xfce4", "xfconf", "xfce-perchannel-xml");
    mkdirSync(xml, { recursive: true });
    writeFileSync(
      join(xml, "xfce4-desktop.xml"),
      `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0"><property name="backdrop" type="empty"><property name="screen0" type="empty">
<property name="monitorscreen" type="empty"><property name="workspace0" type="empty">
<property name="image-style" type="int" value="3"/><property name="last-image" type="string" value="${picture}"/>
</property></property></property></property></channel>
`,
    );
    ({ app } = await startOnDocument(doc, {
      windowManager: true,
      compositor: true,
      control: true,
      iconManager: "xfdesktop",
      reuseDirs: { base },
      env: { XDG_CURRENT_DESKTOP: "" },
    }));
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

  it("reads the wallpaper from xfdesktop's settings where the session names no desktop", async () => {
    assert.deepEqual(await invokeIn(app.driver, "windows_wallpaper", {}), { ok: true, value: picture });
  });

  it("shows the icons at the next start when the program died during a photograph", async () => {
    await control(socket, "capture.seed", { hold_ms: 60000 });
    await app.driver.executeScript("window.shell.invoke('desktop_wallpaper', { force: true }).catch(() => {}); return 1;");
    await waitFor("the icons hidden for the photograph", () => existsSync(flag) && style() === "0", { timeoutMs: 10000 });
    await restartAfterKillShowsIcons(app, socket, flag, () => style() === "2");
  });
});
