import { writeFileSync } from "node:fs";
import { startOnDocument, screenshot, By, sleep } from "./harness.mjs";
const tile = (id, name, group, extra = {}) => ({ id, name, target: "/bin/" + id, group, fav: false, kind: "file", ...extra });
const doc = {
  v: 1, iconVer: 2, groups: ["Mes documents", "Outils"], welcomed: true, boardOn: true, activeLayout: "L",
  tiles: [tile("a", "Alpha", "Outils", { emoji: "JEUX" }), tile("b", "Beta", "Outils"), tile("c", "Gamma", "Outils"), tile("d", "Delta", "Outils"), tile("e", "Doc", "Mes documents")],
  workspaces: [],
  layouts: [{ id: "L", name: "Principale", panels: [
    { id: "docs", title: "Mes documents", kind: "tiles", source: "Mes documents", own: true, x: 0, y: 0, w: 6, h: 6, tab: "T", tabOn: false },
    { id: "notes", title: "Notes rapides", kind: "notes", x: 0, y: 0, w: 6, h: 6, tab: "T", tabOn: true },
    { id: "small", title: "Petites notes", kind: "notes", x: 6, y: 7, w: 3, h: 3, tab: "S", tabOn: true },
    { id: "small2", title: "Encore des notes", kind: "notes", x: 6, y: 7, w: 3, h: 3, tab: "S" },
    { id: "over", title: "Dessus", kind: "notes", x: 2, y: 3, w: 6, h: 6 },
    { id: "outils", title: "Outils", kind: "tiles", source: "Outils", own: true, x: 12, y: 0, w: 8, h: 6 },
  ] }],
};
const { app } = await startOnDocument(doc, { windowManager: true });
try {
  await app.driver.wait(async () => (await app.driver.findElements(By.css(".board .panel"))).length > 0, 20000);
  await sleep(1500);
  console.log(await app.driver.executeScript("const q = (s) => document.querySelector(s); const r = (e) => { const b = e.getBoundingClientRect(); return [Math.round(b.left), Math.round(b.width), e.scrollWidth, e.className]; }; return [r(q('[data-panel=notes] .ptabs')), ...[...document.querySelectorAll('[data-panel=notes] .ptab, [data-panel=notes] .ptab span, [data-panel=notes] .pacts')].map(r)]"));
  console.log(await app.driver.executeScript("return [innerWidth, innerHeight, getComputedStyle(document.querySelector('.panel[data-panel=outils] .grid')).gridTemplateColumns, document.querySelector('.panel[data-panel=outils] .pbody').clientWidth]"));
  writeFileSync("/tmp/f15/a.png", Buffer.from(await screenshot(app.driver), "base64"));
} finally { await app.stop(); }
