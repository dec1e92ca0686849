// A new user's first minutes with the real keys and pointer: Escape while
// typing in a widget's field closes what is open and never hides the window;
// the view switcher stays beside the widget's own controls; a crowded board
// scrolls to its last row and a new compartment arrives at its kind's size.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { boardDocument, By, control, readDataFile, realPointer, sleep, startOnDocument, transitionsDone, waitFor } from "./harness.mjs";

const panel = (id, kind, x, y, w, h, extra = {}) => ({ id, title: id, kind, x, y, w, h, ...extra });

describe("a new user's keys and pointer", () => {
  let app;
  let dataFile;
  let socket;
  let pointer;

  // Three widgets at the top, then a wall of notes down to row 40: far below the window's bottom.
  const wall = Array.from({ length: 6 }, (_, i) => panel(`n${i}`, "notes", (i % 3) * 8, 8 + Math.floor(i / 3) * 16, 8, 16, { notes: "" }));
  const doc = boardDocument(
    [
      panel("monde", "worldclock", 0, 0, 8, 8),
      // An agenda at the default size of a new compartment.
      panel("agenda", "agenda", 8, 0, 8, 6, { vw: "list" }),
      // Four columns left free at the top right: room for 4 × 3 only.
      panel("compte", "countdown", 16, 0, 4, 8),
      ...wall,
    ],
    {
      settings: { escHides: true },
      calendars: [{ id: "c", name: "Moi", url: "https://127.0.0.1:9/moi.ics", color: "#3b5bdb", on: true }],
    },
  );

  before(async () => {
    ({ app, dataFile } = await startOnDocument(doc, { control: true }));
    socket = app.env.OMBRELUNE_CONTROL;
    await app.driver.wait(async () => (await app.driver.findElements(By.css('.panel[data-panel="agenda"] .wtitle .mini'))).length > 0, 20000);
    pointer = await realPointer(app);
  });
  after(async () => {
    await app?.stop();
  });

  const centre = (css) =>
    app.driver.executeScript(
      "const e = document.querySelector(arguments[0]); if (!e) return null; const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];",
      css,
    );
  const mainVisible = async () => (await control(socket, "windows.list")).find((w) => w.label === "main")?.visible;
  const organise = async (on) => {
    const editing = () => app.driver.executeScript("return document.querySelector('.board.editing') !== null");
    if ((await editing()) === on) return;
    await app.driver.executeScript("[...document.querySelectorAll('.bar button')].find((b) => /Organiser|Terminer/.test(b.textContent)).click()");
    await waitFor("organising mode", async () => (await editing()) === on);
  };

  it("keeps the view switcher off the agenda's gear and the countdown's field, its chosen button the size of the others", async () => {
    await pointer.move(...(await centre('.panel[data-panel="agenda"] .pbody')));
    const gear = await centre('.panel[data-panel="agenda"] .wtitle .mini');
    // What the engine finds under the gear while the switcher shows is the gear itself.
    const hit = await app.driver.executeScript(
      "return document.elementFromPoint(arguments[0], arguments[1])?.closest('.vsw, .mini')?.className ?? null",
      ...gear,
    );
    assert.equal(hit, "mini");
    const sizes = await app.driver.executeScript(
      "return [...document.querySelectorAll('.panel[data-panel=\"agenda\"] .vsw button')].map((b) => { const r = b.getBoundingClientRect(); return [b.classList.contains('on'), Math.round(r.height), getComputedStyle(b).paddingLeft, getComputedStyle(b).fontSize]; })",
    );
    assert.equal(sizes.length, 4);
    assert.deepEqual(new Set(sizes.map((s) => s.slice(1).join(" "))).size, 1, `the switcher's buttons: ${JSON.stringify(sizes)}`);
    // A real click on the gear opens the agenda's management, not the week view.
    await pointer.click(...gear);
    await waitFor("the agenda's management", () => app.driver.executeScript("return document.querySelector('.panel[data-panel=\"agenda\"] .widget.agenda.manage') !== null"));
    assert.equal(readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.id === "agenda")?.vw, "list");
    await app.driver.executeScript("document.querySelector('.panel[data-panel=\"agenda\"] .wtitle .mini').click()");

    await organise(true);
    await pointer.move(...(await centre('.panel[data-panel="compte"] .pbody')));
    const what = await centre('.panel[data-panel="compte"] .cd-add input');
    assert.ok(what, "the countdown's Quoi field while organising");
    assert.equal(
      await app.driver.executeScript("return document.elementFromPoint(arguments[0], arguments[1])?.closest('.vsw') != null", what[0] + 40, what[1]),
      false,
      "the switcher lies over the Quoi field",
    );
  });

  it("closes the suggestion list on Escape and keeps the window and the typed words", async () => {
    await organise(true);
    await pointer.click(...(await centre('.panel[data-panel="monde"] .wc-add')));
    await waitFor("the add field focused", () => app.driver.executeScript("return document.activeElement?.classList.contains('wc-add')"));
    pointer.type("Lond");
    await waitFor("the first letters", () => app.driver.executeScript("return document.activeElement?.value === 'Lond'"));
    pointer.key("Escape");
    // A user's pause after Escape: the engine's own suggestion list, which the page cannot
    // see, closes meanwhile; the time is the claim (what is typed after it reaches the field).
    await sleep(300);
    pointer.type("re");
    await waitFor("the words typed after Escape reach the field", () => app.driver.executeScript("return document.activeElement?.value === 'Londre'"), { timeoutMs: 5000 });
    assert.equal(await mainVisible(), true, "the window stays after Escape in a text field");
    await organise(false);
  });

  it("scrolls a crowded board to its last row and gives a new timer room for its buttons", async () => {
    const [x, y] = await centre(".main");
    pointer.move(x, y);
    const atEnd = () =>
      app.driver.executeScript(`
        const m = document.querySelector(".main");
        const lowest = document.querySelector('.panel[data-panel="n5"]').getBoundingClientRect();
        return m.scrollTop > 0 && lowest.bottom <= m.getBoundingClientRect().bottom + 1;`);
    await waitFor("the last row in sight after the wheel", async () => {
      pointer.wheel(5);
      return atEnd();
    }, { timeoutMs: 15000 });

    // The top bar stays in sight over the scrolled board.
    const bar = await app.driver.executeScript("const b = document.querySelector('.bar').getBoundingClientRect(); return b.top >= 0 && b.bottom > 0;");
    assert.equal(bar, true, "the top bar in sight");
    // A new timer on the full board: Nouveau → Compartiment…, its kind, Enter in its title.
    await pointer.click(...(await centre(".bar .lwrap button.accent")));
    // Where the entry is once the menu's or the dialog's opening has ended:
    // read during it, the point can fall on a neighbouring entry.
    const centreOfText = async (css, text) => {
      const point = () =>
        app.driver.executeScript(
          "const e = [...document.querySelectorAll(arguments[0])].find((b) => b.textContent.trim() === arguments[1]); if (!e) return null; const box = e.closest('.dialog'); if (box) box.scrollTop += e.getBoundingClientRect().top - box.getBoundingClientRect().top - box.clientHeight / 3; else e.scrollIntoView({ block: 'center' }); const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];",
          css,
          text,
        );
      await waitFor(`${text} on screen`, point, { timeoutMs: 5000 });
      await transitionsDone(app.driver);
      return point();
    };
    await pointer.click(...(await centreOfText(".lmenu button", "Compartiment…")));
    await pointer.click(...(await centreOfText("div[role='dialog'] button b", "Minuteur et chronomètre")));
    // The form opens with the focus in its title field.
    await waitFor("the title field focused", () => app.driver.executeScript("return document.activeElement?.matches('div[role=dialog] input[type=text], div[role=dialog] input:not([type])') === true"), { timeoutMs: 5000 });
    pointer.key("ctrl+a");
    pointer.type("Pause");
    pointer.key("Return");
    const made = await waitFor("the new timer saved", () => readDataFile(dataFile)?.layouts?.[0]?.panels?.find((p) => p.kind === "timer"), { timeoutMs: 10000 });
    // Not in the 4 × 3 hole at the top right: below the last row, at its kind's size at least.
    assert.ok(made.w >= 6 && made.h >= 5, `the new timer's size ${made.w} × ${made.h}`);
    assert.equal(made.y, 40);
    assert.equal(made.title, "Pause");
  });

  it("hides the window on Escape once nothing is open and the search field has the focus", async () => {
    await app.driver.executeScript("document.querySelector('input[aria-label=\"Rechercher\"]').focus()");
    pointer.key("Escape");
    await waitFor("the window hidden", async () => (await mainVisible()) === false, { timeoutMs: 10000 });
  });
});
