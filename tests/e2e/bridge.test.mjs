// The main window shows the embedded page, and the page reaches the host
// through window.shell: command failures come back as exact plain texts and
// an event the page emits reaches its own listener.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startApp, waitForRoot } from "./harness.mjs";

describe("main window and bridge", () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitForRoot(app.driver);
  });
  after(async () => {
    await app?.stop();
  });

  it("shows the embedded page in the main window", async () => {
    assert.equal(await app.driver.getTitle(), "Ombrelune");
    const url = await app.driver.getCurrentUrl();
    assert.match(url, /^app:\/\/localhost\/index\.html/);
    const root = await app.driver.executeScript(
      "const r = document.getElementById('root'); return {children: r.childElementCount, text: r.textContent};",
    );
    assert.ok(root.children > 0, "#root has rendered content");
    assert.equal(await app.driver.executeScript("return typeof window.shell.invoke"), "function");
  });

  it("rejects an unknown command with the plain text naming it", async () => {
    const r = await app.invoke("Launch", {});
    assert.deepEqual(r, { ok: false, error: "Command Launch not found", errorType: "string" });
  });

  it("rejects a command with a missing argument with the bridge's text", async () => {
    const r = await app.invoke("launch", {});
    assert.deepEqual(r, {
      ok: false,
      error: "invalid args `target` for command `launch`: command launch missing required key target",
      errorType: "string",
    });
  });

  it("delivers an event the page emits to the page's own listener", async () => {
    const got = await app.driver.executeAsyncScript(function (done) {
      const payload = { texte: "bonjour", n: 3, liste: [1, "deux", null], "clé spéciale": "é\u00a0\"'</script>" };
      let unlisten;
      const timer = setTimeout(() => done({ timeout: true }), 10000);
      window.shell
        .listen("e2e-echo", (message) => {
          clearTimeout(timer);
          if (unlisten) unlisten();
          done({ message, sent: payload });
        })
        .then((u) => {
          unlisten = u;
          return window.shell.emit("e2e-echo", payload);
        })
        .catch((e) => done({ failed: String(e) }));
    });
    assert.equal(got.timeout, undefined, "the event came back");
    assert.equal(got.failed, undefined, `listen/emit failed: ${got.failed}`);
    assert.equal(got.message.event, "e2e-echo");
    assert.deepEqual(got.message.payload, got.sent);
  });
});
