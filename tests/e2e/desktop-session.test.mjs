// e2e: one at a time
// The desktop session itself, as the desktop-mode tests rely on it: the
// program sees the two outputs of the dummy driver as its screens, its tray
// icon registers with the session's StatusNotifier host, an output turned off
// is a screen fewer, and text typed on the (French) keyboard reaches the page.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { boardDocument, startOnDocument, waitFor } from "./harness.mjs";
import { desktopSession } from "./desktop_session.mjs";

describe("the desktop session", () => {
  let app;
  let x;
  before(async () => {
    ({ app } = await startOnDocument(boardDocument([]), { desktop: true }));
    x = desktopSession(app);
  });
  after(async () => {
    x?.stopStarted();
    await app?.stop();
  });

  const screens = async () => (await app.invoke("list_screens", {})).value.map(({ x, y, width, height, primary }) => ({ x, y, width, height, primary }));

  it("gives the program two screens side by side, and one while the second output is off", async () => {
    assert.deepEqual(await screens(), [
      { x: 0, y: 0, width: 1280, height: 800, primary: true },
      { x: 1280, y: 0, width: 1024, height: 768, primary: false },
    ]);
    x.setOutput("DUMMY1", false);
    await waitFor("one screen", async () => (await screens()).length === 1, { timeoutMs: 10000 });
    x.setOutput("DUMMY1", true, { mode: "1024x768", pos: "1280x0" });
    await waitFor("two screens again", async () => (await screens()).length === 2, { timeoutMs: 10000 });
  });

  it("registers the tray icon with the session's StatusNotifier host", async () => {
    await waitFor("the icon registered", () => x.trayItems().length > 0, { timeoutMs: 10000 });
  });

  it("types accented text on the French keyboard into the page", async () => {
    const main = await x.awaitWindow("main");
    const origin = x.geometry(main);
    const [cx, cy] = await app.driver.executeScript(
      "const b = document.querySelector('.searchbox input').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
    );
    x.click(Math.round(origin.x + cx), Math.round(origin.y + cy));
    x.type("été à");
    await waitFor("the typed text in the search field", async () => (await app.driver.executeScript("return document.querySelector('.searchbox input').value")) === "été à", {
      timeoutMs: 10000,
    });
  });
});
