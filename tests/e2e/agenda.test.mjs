// The agenda and month compartments in the real program: a loopback HTTPS
// server (a throw-away certificate the program's curl trusts through
// CURL_CA_BUNDLE) serves one agenda; a second address answers 404. The
// agenda lists the event fetched through the host, the failing agenda shows
// curl's own error, the month marks the day, and the page's expansion
// worker runs in the engine. The event is nine minutes ahead: the main window
// reminds of it at start in its own alert window.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, startHttpsServer, startOnDocument, waitFor, xauthorityOf } from "./harness.mjs";

const NOTIFIED = "nusk-notified";
const utcStamp = (d) => d.toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");

const EVENT_MS = 30 * 60000;

function agendaText(start) {
  const end = new Date(start.getTime() + EVENT_MS);
  return [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Essai//Agenda//FR",
    "BEGIN:VEVENT",
    "UID:point@essai",
    `DTSTAMP:${utcStamp(new Date())}`,
    `DTSTART:${utcStamp(start)}`,
    `DTEND:${utcStamp(end)}`,
    "SUMMARY:Point d'équipe",
    "LOCATION:Salle 4",
    "END:VEVENT",
    "END:VCALENDAR",
    "",
  ].join("\r\n");
}

describe("agenda and month compartments", () => {
  let app;
  let base;
  let server;
  let start;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-agenda-"));
    start = new Date(Math.ceil((Date.now() + 9 * 60000) / 60000) * 60000);
    server = await startHttpsServer(base, (req, res) => {
      if (req.url === "/moi/basic.ics") {
        res.writeHead(200, { "content-type": "text/calendar; charset=utf-8" });
        res.end(agendaText(start));
      } else {
        res.writeHead(404, { "content-type": "text/plain" });
        res.end("introuvable");
      }
    });
    const origin = `https://127.0.0.1:${server.port}`;
    const panel = (id, kind, x, extra = {}) => ({ id, title: id, kind, x, y: 0, w: 8, h: 10, ...extra });
    const doc = boardDocument([panel("agenda", "agenda", 0, { vw: "list" }), panel("mois", "month", 8)], {
      remind: { on: true, lead: 10, mode: "nusk" },
      calendars: [
        { id: "rd", name: "R&D", url: `${origin}/moi/basic.ics`, color: "#3b5bdb", on: true },
        { id: "x", name: "Absent", url: `${origin}/absent/basic.ics`, color: "#d6336c", on: true },
      ],
    });
    ({ app } = await startOnDocument(doc, { env: { CURL_CA_BUNDLE: server.ca } }));
  });
  after(async () => {
    await app?.stop();
    await server?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const inPanel = (id, sel) =>
    app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="${id}"] ${sel}')].map((n) => n.textContent);`);

  it("lists the fetched event under its day and shows the failing agenda's curl error", async () => {
    const hh = String(start.getHours()).padStart(2, "0");
    const mm = String(start.getMinutes()).padStart(2, "0");
    await waitFor("the event in the agenda", async () => (await inPanel("agenda", ".aev .atitle")).includes("Point d'équipe"));
    assert.deepEqual(await inPanel("agenda", ".aev .atime"), [`${hh}:${mm}`]);
    assert.equal(
      await app.driver.executeScript(`return document.querySelector('[data-panel="agenda"] .aev').title;`),
      "R&D — Salle 4",
    );
    assert.equal((await inPanel("agenda", ".adot")).length, 1, "two agendas on: the row has its colour dot");
    const errors = await inPanel("agenda", ".hint.err");
    assert.equal(errors.length, 1);
    assert.match(errors[0], /^Erreur — Absent : .*\(22\).*404/);
  });

  it("marks the event's day in the month and lists it under the grid when it is today", async () => {
    const sameDay = start.toDateString() === new Date().toDateString();
    // Begun in the half hour before midnight, the event marks the next day too.
    const end = new Date(start.getTime() + EVENT_MS);
    const markedDays = end.toDateString() !== start.toDateString() && end > new Date(end.toDateString()) ? 2 : 1;
    await waitFor("the month's marked days", async () =>
      (await app.driver.executeScript(
        `return [...document.querySelectorAll('[data-panel="mois"] .mday')].filter((c) => c.getAttribute('aria-label').endsWith(', 1 événement')).length;`,
      )) === markedDays,
    );
    assert.equal((await inPanel("mois", ".mday")).length, 42);
    if (sameDay) assert.deepEqual(await inPanel("mois", ".mev b"), ["Point d'équipe"]);
  });

  it("reminds of the event due within ten minutes in an alert window, once", async () => {
    const env = { ...process.env, DISPLAY: app.display, XAUTHORITY: xauthorityOf(app.display) };
    const alertWindows = () => {
      try {
        return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Rappel · Ombrelune$"], { env, encoding: "utf8" }).trim().split("\n").filter(Boolean);
      } catch {
        return [];
      }
    };
    await waitFor("the reminder's alert window", () => alertWindows().length === 1, { timeoutMs: 45000 });
    const raised = await app.driver.executeScript(`return Object.keys(JSON.parse(localStorage.getItem("${NOTIFIED}") || "{}"));`);
    assert.deepEqual(raised, [`rd|Point d'équipe|${start.toISOString()}`]);
  });

  it("runs the built expansion worker in the engine", async () => {
    const answer = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const worker = new Worker("/assets/expand.worker.js", { type: "module" });
      worker.onmessage = (e) => done(JSON.stringify(e.data));
      worker.onerror = (e) => done("error: " + (e.message || "sans message"));
      worker.postMessage({ id: 7, jobs: [
        { text: "BEGIN:VCALENDAR\\r\\nBEGIN:VEVENT\\r\\nUID:a\\r\\nDTSTART:20260301T100000Z\\r\\nDTEND:20260301T110000Z\\r\\nRRULE:FREQ=DAILY;COUNT=3\\r\\nSUMMARY:Essai\\r\\nEND:VEVENT\\r\\nEND:VCALENDAR",
          calendar: { id: "c", name: "C", url: "https://x/basic.ics", color: "#000000", on: true },
          window: { from: new Date("2026-03-01T00:00:00Z"), to: new Date("2026-03-10T00:00:00Z") } },
        { text: "<html></html>", calendar: { id: "d", name: "D", url: "https://y/basic.ics", color: "#000000", on: true } },
      ] });
    `);
    const reply = JSON.parse(answer);
    assert.equal(reply.id, 7);
    assert.deepEqual(reply.results[0].occurrences.map((o) => o.key), [
      "c|Essai|2026-03-01T10:00:00.000Z",
      "c|Essai|2026-03-02T10:00:00.000Z",
      "c|Essai|2026-03-03T10:00:00.000Z",
    ]);
    assert.equal(typeof reply.results[1].error, "string");
  });
});
