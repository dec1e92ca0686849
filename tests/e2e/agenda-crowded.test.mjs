// An agenda feed that holds more than a page can draw, in the real program: a
// series of every minute begun a year ago (its walk starts near the window,
// so it is shown), a counted daily series begun years ago (read from its
// first occurrence, it stops at the visit cap: the agenda names it), and
// thousands of events in the coming days. The agenda draws a bounded part
// of them and the page goes on answering while the worker reads the feed.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDocument, startHttpsServer, startOnDocument, waitFor } from "./harness.mjs";

const utcStamp = (d) => d.toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
const CROWD = 20_000;

function feed(now) {
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Essai//Agenda//FR"];
  const yearAgo = new Date(now.getTime() - 365 * 86_400_000);
  yearAgo.setUTCSeconds(0, 0);
  lines.push("BEGIN:VEVENT", "UID:beat@essai", `DTSTART:${utcStamp(yearAgo)}`, "RRULE:FREQ=MINUTELY", "SUMMARY:Battement", "END:VEVENT");
  lines.push("BEGIN:VEVENT", "UID:count@essai", "DTSTART:20180101T070000Z", "RRULE:FREQ=DAILY;COUNT=100000", "SUMMARY:Relevé", "END:VEVENT");
  const soon = now.getTime() + 86_400_000;
  for (let i = 0; i < CROWD; i++) {
    const start = new Date(soon + (i % 2000) * 60_000);
    lines.push("BEGIN:VEVENT", `UID:e${i}@essai`, `DTSTART:${utcStamp(start)}`, `DTEND:${utcStamp(new Date(start.getTime() + 600_000))}`, `SUMMARY:Créneau ${i}`, "END:VEVENT");
  }
  lines.push("END:VCALENDAR", "");
  return lines.join("\r\n");
}

describe("a crowded agenda feed", () => {
  let app;
  let base;
  let server;

  before(async () => {
    base = mkdtempSync(join(tmpdir(), "ombrelune-agenda-crowd-"));
    const text = feed(new Date());
    server = await startHttpsServer(base, (req, res) => {
      res.writeHead(200, { "content-type": "text/calendar; charset=utf-8" });
      res.end(text);
    });
    const doc = boardDocument([{ id: "agenda", title: "Agenda", kind: "agenda", x: 0, y: 0, w: 12, h: 14, vw: "list" }], {
      remind: { on: false },
      calendars: [{ id: "c", name: "Foule", url: `https://127.0.0.1:${server.port}/basic.ics`, color: "#3b5bdb", on: true }],
    });
    ({ app } = await startOnDocument(doc, { env: { CURL_CA_BUNDLE: server.ca } }));
  });
  after(async () => {
    await app?.stop();
    await server?.close();
    if (base) rmSync(base, { recursive: true, force: true });
  });

  const inAgenda = (sel) =>
    app.driver.executeScript(`return [...document.querySelectorAll('[data-panel="agenda"] ${sel}')].map((n) => n.textContent);`);

  it("shows the year-old minutely series, names the counted one it could not read, and draws a bounded part", async () => {
    await waitFor("the agenda drawn", async () => (await inAgenda(".aev")).length > 0, { timeoutMs: 120_000 });
    const titles = await inAgenda(".aev .atitle");
    assert.ok(titles.includes("Battement"), `the minutely series is in the list: ${titles.slice(0, 5)}`);
    assert.equal(titles.length, 200);
    const hints = await inAgenda(".hint");
    assert.ok(hints.some((h) => /^… et \d+ autres$/.test(h)), `the list says how many more: ${hints}`);
    assert.ok(hints.some((h) => h.includes("la série « Relevé » a trop d'occurrences")), `the cut series is named: ${hints}`);
    assert.ok(!hints.some((h) => h.startsWith("Rien de prévu")));
  });

  it("still answers and redraws: a view change draws the days", async () => {
    await app.driver.executeScript(`document.querySelector('[data-panel="agenda"] .vsw button:nth-child(2)').click();`);
    await waitFor("the day view", async () => (await inAgenda(".aday-big")).length === 1, { timeoutMs: 60_000 });
  });
});
