// Updates in the real program: the test build of the executable (it takes its
// feed, key and CA from the environment), copied into a folder of its own,
// asks a loopback HTTPS feed offering 0.6.0 whose package is a tiny program
// that writes its arguments to a file. The page checks, installs and
// restarts; the executable's path then holds the package, and the restart
// started it with the original arguments. A tampered package is refused and
// changes nothing.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BUILD_DIR, startApp, startHttpsServer, waitFor, waitForRoot } from "./harness.mjs";

const TEST_BUILD = join(BUILD_DIR, "ombrelune_update_test");
const PROBE = join(BUILD_DIR, "update_args_probe");

/** Runs a page call of the shell's own operations: {ok, value} or {ok: false, error}. */
const op = (driver, area, name, args = {}) =>
  driver.executeAsyncScript(
    function (area, name, args, done) {
      window.shell.op(area, name, args).then(
        (value) => done({ ok: true, value }),
        (error) => done({ ok: false, error: typeof error === "string" ? error : String(error) }),
      );
    },
    area,
    name,
    args,
  );

/** The arguments, after the program's name, of the running process whose executable is `exe`. */
function argumentsOf(exe) {
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== exe) continue;
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0").slice(1, -1);
    } catch {}
  }
  return null;
}

describe("updates", () => {
  let base;
  let https;
  let packageBody;
  const key = {};

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-updates-"));
    key.secret = join(base, "feed.key");
    key.pub = join(base, "feed.pub");
    execFileSync("minisign", ["-G", "-f", "-W", "-p", key.pub, "-s", key.secret], { stdio: "ignore" });
    const signed = join(base, "package");
    copyFileSync(PROBE, signed);
    execFileSync("minisign", ["-S", "-s", key.secret, "-m", signed, "-x", `${signed}.minisig`, "-t", "ombrelune 0.6.0"], { stdio: "ignore" });
    const good = readFileSync(signed);
    const tampered = Buffer.from(good);
    tampered[tampered.length >> 1] ^= 0x20;
    const signature = readFileSync(`${signed}.minisig`).toString("base64");
    https = await startHttpsServer(base, (req, res) => {
      const feed = req.url.split("/")[1];   // "good" or "tampered"
      if (req.url.endsWith("/latest.json")) {
        res.writeHead(200, { "content-type": "application/json" });
        res.end(
          JSON.stringify({
            version: "0.6.0",
            notes: "Des nouveautés.",
            pub_date: "2026-12-01T10:00:00Z",
            platforms: { "linux-x86_64": { url: `https://127.0.0.1:${https.port}/${feed}/package`, signature } },
          }),
        );
      } else if (req.url.endsWith("/package")) {
        const body = feed === "tampered" ? tampered : good;
        res.writeHead(200, { "content-length": body.length });
        res.end(body);
      } else {
        res.writeHead(404);
        res.end();
      }
    });
    packageBody = good;
  });

  after(async () => {
    await https?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  /** The test build copied into a folder of its own, started on the feed `feed`. */
  async function startCopy(feed) {
    const folder = join(base, `prog-${feed}`);
    mkdirSync(folder);
    const exe = join(folder, "ombrelune");
    copyFileSync(TEST_BUILD, exe);
    const argsFile = join(base, `args-${feed}.txt`);
    const app = await startApp({
      binary: exe,
      env: {
        OMBRELUNE_TEST_UPDATE_FEED: `https://127.0.0.1:${https.port}/${feed}/nusk/latest.json`,
        OMBRELUNE_TEST_UPDATE_KEY: readFileSync(key.pub).toString("base64"),
        OMBRELUNE_TEST_UPDATE_CA: https.ca,
        UPDATE_ARGS_PROBE_OUT: argsFile,
      },
    });
    await waitForRoot(app.driver);
    return { app, exe, folder, argsFile, original: readFileSync(exe) };
  }

  it("installs the version found, then the restart starts it with the original arguments", async () => {
    const { app, exe, folder, argsFile } = await startCopy("good");
    try {
      const found = await op(app.driver, "updater", "check");
      assert.deepEqual(found, { ok: true, value: { version: "0.6.0", body: "Des nouveautés.", date: "2026-12-01T10:00:00Z" } });
      const started = argumentsOf(exe);
      assert.ok(started?.includes("--automation"), `arguments of the running program: ${started}`);

      assert.deepEqual(await op(app.driver, "updater", "download_and_install", { version: "0.6.0" }), { ok: true, value: null });
      assert.ok(readFileSync(exe).equals(packageBody), "the executable's path holds the package");
      assert.deepEqual(readdirSync(folder), ["ombrelune"]);

      await op(app.driver, "process", "restart").catch(() => {});
      await waitFor("the restarted program's arguments", () => existsSync(argsFile) && readFileSync(argsFile, "utf8").length > 0, { timeoutMs: 20000 });
      assert.deepEqual(readFileSync(argsFile, "utf8").split("\n").slice(0, -1), started);
    } finally {
      await app.stop();
    }
  });

  it("refuses a tampered package and leaves the executable whole", async () => {
    const { app, exe, folder, argsFile, original } = await startCopy("tampered");
    try {
      assert.equal((await op(app.driver, "updater", "check")).value?.version, "0.6.0");
      const r = await op(app.driver, "updater", "download_and_install", { version: "0.6.0" });
      assert.equal(r.ok, false);
      assert.equal(r.error, "Signature de la mise à jour refusée : la signature ne correspond pas au paquet");
      assert.ok(readFileSync(exe).equals(original), "the executable is unchanged");
      assert.deepEqual(readdirSync(folder), ["ombrelune"]);
      assert.equal(existsSync(argsFile), false);
      // The program still runs.
      assert.equal(await app.driver.executeScript("return document.querySelector('#root') !== null"), true);
    } finally {
      await app.stop();
    }
  });
});
