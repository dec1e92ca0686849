// Tiles in the real program. Two files dropped onto the main window become
// two tiles whose kinds and icons come from the host's inspection, and a
// click on one starts the program line the Linux backend records (the
// fixture keeps it from really opening anything). The first case sends the
// shell's "shell-drag-drop" events with the payload the GTK shell sends for a
// native drop; the second makes a real X drag from another program (a small
// GTK drag source built here) with xdotool, through the shell's own handlers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, closeWelcome, control, dataFilePath, focusMainWindow, readDataFile, startApp, waitFor, waitForRoot, xauthorityOf } from "./harness.mjs";

/** Sends one drag event to the page the way the shell delivers them. */
function dragEvent(driver, payload) {
  return driver.executeAsyncScript(
    function (payload, done) {
      window.shell.emit("shell-drag-drop", payload).then(
        () => done(true),
        (e) => done(String(e)),
      );
    },
    payload,
  );
}

/** Waits for the drag-over mark to leave: React draws a drop's state on its
 * next render, which may come after the event has been delivered. */
function dragOverGone(driver) {
  return waitFor("the drag-over mark gone", async () =>
    (await driver.executeScript(`return document.querySelector(".app").classList.contains("dragover")`)) === false,
  );
}

// A window whose whole area is a drag source of the files named on its
// command line: the other end of a real X drag-and-drop.
const DRAG_SOURCE_C = `
#include <gtk/gtk.h>
#include <stdio.h>
static char** uris;
static void on_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* sel, guint info, guint time, gpointer d) {
  (void)w; (void)c; (void)info; (void)time; (void)d;
  gtk_selection_data_set_uris(sel, uris);
}
static gboolean on_map(GtkWidget* w, GdkEvent* e, gpointer d) {
  (void)w; (void)e; (void)d;
  printf("ready\\n");
  fflush(stdout);
  return FALSE;
}
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  uris = g_new0(char*, argc);
  for (int i = 1; i < argc; i++) uris[i - 1] = g_filename_to_uri(argv[i], NULL, NULL);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 120, 120);
  gtk_window_move(GTK_WINDOW(win), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(win), box);
  GtkTargetEntry t = {(gchar*)"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &t, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(win, "map-event", G_CALLBACK(on_map), NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
`;

const tileState = (driver) =>
  driver.executeScript(`
    return [...document.querySelectorAll(".grid .tile")].map((t) => {
      const ico = t.querySelector(".ico");
      return { id: t.dataset.tile, name: t.getAttribute("aria-label"), target: t.title, icon: ico ? ico.className : null,
               src: ico && ico.tagName === "IMG" ? ico.getAttribute("src").slice(0, 22) : null };
    });
  `);

describe("tiles", () => {
  let app;
  let files;
  before(async () => {
    files = mkdtempSync(join(tmpdir(), "ombrelune-tiles-"));
    writeFileSync(join(files, "notes.txt"), "bonjour\n");
    writeFileSync(join(files, "rapport.html"), "<p>rapport</p>\n");
    const fixture = join(files, "fixture.json");
    writeFileSync(fixture, JSON.stringify({ programs: { effects: "record" } }));
    app = await startApp({ control: true, env: { OMBRELUNE_FIXTURE: fixture } });
    await focusMainWindow(app.driver);
    await waitForRoot(app.driver);
    await closeWelcome(app.driver);
  });
  after(async () => {
    await app?.stop();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  it("makes two tiles of two dropped files, with their kinds and icons, and a click starts the file", async () => {
    const { driver } = app;
    const paths = [join(files, "notes.txt"), join(files, "rapport.html")];
    const at = { x: 600, y: 400 };
    assert.equal(await dragEvent(driver, { type: "enter", paths, position: at }), true);
    await waitFor("the drag-over mark", () =>
      driver.executeScript(`return document.querySelector(".app").classList.contains("dragover")`),
    );
    await dragEvent(driver, { type: "drop", paths, position: at });
    await dragOverGone(driver);

    const tiles = await waitFor("two inspected tiles", async () => {
      const state = await tileState(driver);
      return state.length === 2 && state.every((t) => t.icon === "ico img") ? state : null;
    });
    assert.deepEqual(
      tiles.map((t) => [t.name, t.target, t.src]),
      [
        ["notes.txt", paths[0], "data:image/png;base64,"],
        ["rapport.html", paths[1], "data:image/png;base64,"],
      ],
    );
    // The data file keeps what inspection found.
    const file = await dataFilePath(app);
    const saved = await waitFor("the saved tiles", () => {
      const doc = readDataFile(file);
      const list = doc?.tiles ?? [];
      return list.length === 2 && list.every((t) => t.kind !== undefined && t.icon) ? list : null;
    });
    assert.deepEqual(
      saved.map((t) => [t.target, t.kind, t.group]),
      [
        [paths[0], "file", "Général"],
        [paths[1], "file", "Général"],
      ],
    );

    await control(app.env.OMBRELUNE_CONTROL, "programs.clear");
    await driver.findElement(By.css(`.tile[data-tile="${tiles[1].id}"]`)).click();
    const started = await waitFor("the started program", async () => {
      const list = await control(app.env.OMBRELUNE_CONTROL, "programs.started");
      return list.length > 0 ? list : null;
    });
    assert.equal(started.length, 1);
    // The launch goes through the command interpreter's "start", every character
    // of the target caret-escaped so none of it is read as a command.
    const line = started[0].command_line;
    assert.match(line, /^cmd \/C start "" /);
    assert.equal(line.replace(/\^(.)/g, "$1"), `cmd /C start "" "${paths[1]}"`);
  });

  it("takes a real X drop of two files from another program", async () => {
    const { driver } = app;
    const paths = [join(files, "liste.csv"), join(files, "lisez-moi.md")];
    for (const p of paths) writeFileSync(p, "a;b\n");
    writeFileSync(join(files, "dragsrc.c"), DRAG_SOURCE_C);
    const cflags = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0"], { encoding: "utf8" }).trim().split(/\s+/);
    const exe = join(files, "dragsrc");
    execFileSync("cc", ["-o", exe, join(files, "dragsrc.c"), ...cflags]);
    const xauth = xauthorityOf(app.display);
    assert.ok(xauth, "no X authority file for " + app.display);
    const xenv = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauth };
    const source = spawn(exe, paths, { env: xenv, stdio: ["ignore", "pipe", "inherit"] });
    try {
      let out = "";
      source.stdout.on("data", (c) => (out += c));
      let ended = false;
      source.on("exit", () => (ended = true));
      await waitFor("the drag source window", () => {
        if (ended) throw new Error("the drag source ended before showing its window");
        return out.includes("ready");
      });
      const rect = await driver.manage().window().getRect();
      const target = [Math.round(rect.x + rect.width / 2), Math.round(rect.y + rect.height / 2)];
      const xdo = (...args) => execFileSync("xdotool", args, { env: xenv });
      xdo("mousemove", "60", "60");
      xdo("mousedown", "1");
      // Several motions, so the toolkit starts the drag and then follows it over our window.
      for (let i = 1; i <= 12; i++) {
        xdo("mousemove", String(60 + ((target[0] - 60) * i) / 12), String(60 + ((target[1] - 60) * i) / 12));
        await new Promise((r) => setTimeout(r, 60));
      }
      await waitFor("the drag-over mark", () =>
        driver.executeScript(`return document.querySelector(".app").classList.contains("dragover")`),
        { timeoutMs: 5000 },
      );
      xdo("mouseup", "1");
      const names = await waitFor("the dropped tiles", async () => {
        const state = await tileState(driver);
        const got = state.filter((t) => paths.includes(t.target));
        return got.length === 2 && got.every((t) => t.icon === "ico img") ? got.map((t) => t.name) : null;
      });
      assert.deepEqual(names, ["liste.csv", "lisez-moi.md"]);
      await dragOverGone(driver);
    } finally {
      source.kill("SIGTERM");
    }
  });
});
