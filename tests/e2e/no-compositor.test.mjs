// A transparent desktop-mode page where no compositing manager runs (openbox
// alone): one notice says what to install, the page is drawn opaque (its
// window's own pixels), and a compositor started later makes it transparent
// again, without a second notice when it ends.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { control, startOnDocument, transparentDesktopDocument, waitFor } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

const TITLE = "Ombrelune : pas de compositeur";

/** The share of the points of a grid over the window whose alpha is 0 in its own pixels. */
function clearShare(image) {
  let clear = 0;
  let all = 0;
  for (let py = 40; py < image.height - 40; py += 41)
    for (let px = 40; px < image.width - 40; px += 41) {
      all += 1;
      if (image.pixel(px, py)[3] === 0) clear += 1;
    }
  return clear / all;
}

describe("a transparent page without a compositor", () => {
  let app;
  let x;
  let socket;
  let compositor;
  before(async () => {
    ({ app } = await startOnDocument(transparentDesktopDocument([]), { windowManager: true, control: true }));
    x = desktopSession(app);
    socket = app.env.OMBRELUNE_CONTROL;
  });
  after(async () => {
    compositor?.kill("SIGTERM");
    await app?.stop();
  });

  const veil = () => app.driver.executeScript("return document.documentElement.getAttribute('data-veil')");
  const notices = async () => (await control(socket, "dialogs.list")).filter((d) => d.title === TITLE);

  it("says so once with what to install, draws the page opaque, and turns it transparent while a compositor runs", async () => {
    const [notice] = await waitFor("the notice", async () => ((await notices()).length ? notices() : null), { timeoutMs: 20000 });
    assert.match(notice.text, /^Ton bureau tourne sans compositeur : .*installe un compositeur \(par exemple le paquet « picom » ou « xcompmgr »\)/);
    await control(socket, "dialogs.answer", { id: notice.id });

    const main = await x.awaitWindow("main");
    assert.equal(await veil(), "off");
    // Opaque: no point of the window's own pixels lets the screen through.
    await waitFor("the window's pixels opaque", () => clearShare(x.pixels(main)) === 0, { timeoutMs: 15000 }).catch((e) => {
      throw new Error(`${e.message}: ${clearShare(x.pixels(main))} clear`);
    });

    // A compositor starts: the page turns transparent by itself.
    compositor = spawn("xcompmgr", [], { env: x.env(), stdio: "ignore" });
    await waitFor("the page transparent", async () => (await veil()) === "on", { timeoutMs: 15000 });
    await waitFor("the window's pixels clear", () => clearShare(x.pixels(main)) > 0.8, { timeoutMs: 15000 });

    // It ends: opaque again, and no second notice.
    compositor.kill("SIGTERM");
    await waitFor("the page opaque again", async () => (await veil()) === "off", { timeoutMs: 15000 });
    await waitFor("the window's pixels opaque", () => clearShare(x.pixels(main)) === 0, { timeoutMs: 15000 });
    assert.deepEqual(await notices(), []);
  });
});
