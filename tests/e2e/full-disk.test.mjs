// The data folder on a small tmpfs of a private mount namespace, which the
// test fills and makes read-only under the running program: edits made while
// saves fail stay on the page with the French notice, are written without a
// new change once the disk has room again, and survive the program's end and
// the next start (taken back from the browser copy, with a notice) when the
// folder was still read-only at the end.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { EXECUTABLE, focusMainWindow, programPids, startApp, toggleSidebarByKey, waitFor, waitForRoot } from "./harness.mjs";

const DOC = { welcomed: true, groups: ["Bureau"], tiles: [], hideSide: false };
const SAVE_NOTICE = "Le tableau n'a pas pu être enregistré.";
const RESTORED_NOTICE = "Tes derniers changements n'avaient pas pu être enregistrés dans le fichier de données.";

/** The text of the page's store notice of `kind`, or null while there is none. */
const noticeText = (driver, kind) =>
  driver.executeScript(`const n = document.querySelector('.store-notice.${kind}'); return n ? n.textContent : null;`);

describe("a full or read-only disk under the data folder", { skip: process.getuid?.() !== 0 && "needs root for a private mount namespace" }, () => {
  const base = mkdtempSync(join(tmpdir(), "ombrelune-e2e-"));
  const folder = join(base, "config", "fr.ostrel-qen.ombrelune");
  const dataFile = join(folder, "nusk-data.json");
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  let holder;
  let app;
  /** Runs a command inside the namespace that holds the tmpfs. */
  const inside = (...args) =>
    execFileSync("nsenter", ["-t", String(holder.pid), "-m", "--", ...args], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  const fill = () => {
    try {
      inside("dd", "if=/dev/zero", `of=${join(folder, "remplissage")}`, "bs=64k");
    } catch {
      // dd ends on "No space left on device": the disk is full.
    }
  };

  before(async () => {
    // A process of its own holds the namespace: the program, started by the
    // driver, enters it through a small script.
    holder = spawn(
      "unshare",
      ["-m", "--propagation", "private", "sh", "-c", `mount -t tmpfs -o size=1m,mode=0700 tmpfs '${folder}' && echo ready && exec sleep 3600`],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    await new Promise((res, rej) => {
      holder.stdout.once("data", res);
      holder.once("exit", (code) => rej(new Error(`unshare ended (${code})`)));
    });
    inside("sh", "-c", `printf '%s' '${JSON.stringify(DOC)}' > '${dataFile}' && chmod 600 '${dataFile}'`);
    const wrapper = join(base, "ombrelune-ns");
    writeFileSync(wrapper, `#!/bin/sh\nexec nsenter -t ${holder.pid} -m -- "${EXECUTABLE}" "$@"\n`);
    chmodSync(wrapper, 0o755);
    app = await startApp({ windowManager: true, binary: wrapper, reuseDirs: { base } });
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
  });
  after(async () => {
    await app?.stop({ keepDirs: true });
    holder?.kill("SIGKILL");
    rmSync(base, { recursive: true, force: true });
  });

  /** The data file as the program sees it, inside the namespace (outside, the folder is empty). */
  const fileNow = () => {
    try {
      return JSON.parse(inside("cat", dataFile));
    } catch {
      return null;
    }
  };

  it("keeps the edits, says so, and writes them once there is room again, without a new change", async () => {
    await waitFor("the first save", () => Array.isArray(fileNow()?.layouts));
    fill();
    const hidden = await toggleSidebarByKey(app);
    const told = await waitFor("the save notice", () => noticeText(app.driver, "save"));
    assert.ok(told.startsWith(SAVE_NOTICE), told);
    assert.match(told, /No space left on device \(os error 28\)/);
    assert.match(told, /réessaie/);
    assert.equal(fileNow().hideSide, !hidden, "the full disk took nothing");
    inside("rm", join(folder, "remplissage"));
    await waitFor("the change written after the disk has room", () => fileNow()?.hideSide === hidden, { timeoutMs: 15000 });
    await waitFor("the notice gone", async () => (await noticeText(app.driver, "save")) === null);
  });

  it("keeps edits made on a read-only folder across the program's end and the next start", async () => {
    const before = fileNow().hideSide;
    // A read-only bind mount over the folder: the program keeps its lock file
    // open for writing, so the tmpfs itself cannot be made read-only.
    inside("mount", "--bind", folder, folder);
    inside("mount", "-o", "remount,bind,ro", folder);
    const hidden = await toggleSidebarByKey(app);
    assert.notEqual(hidden, before);
    assert.match(await waitFor("the save notice", () => noticeText(app.driver, "save")), /Read-only file system \(os error 30\)/);
    const [pid] = programPids(app.dirs.home);
    process.kill(pid, "SIGTERM");
    await waitFor("the program's end", () => programPids(app.dirs.home).length === 0, { timeoutMs: 15000 });
    assert.equal(fileNow().hideSide, before, "nothing could be written at the end either");
    inside("umount", folder);

    await app.newSession();
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    assert.match(await waitFor("the notice of the taken copy", () => noticeText(app.driver, "restored")), new RegExp(RESTORED_NOTICE));
    await waitFor("the copy written into the file", () => fileNow()?.hideSide === hidden);
    assert.equal(await app.driver.executeScript("return document.querySelector('.aside:not(.peek)') === null"), hidden);
  });
});
