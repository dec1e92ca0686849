// The click-through region of a transparent page: the rectangles that keep
// taking the mouse (compartments, a zone's title strip and border, wallpaper
// masks, the top bar and its open menus), sent to the host in physical pixels
// of the client area; clicks elsewhere reach the real desktop below.

import { useEffect, useRef } from "react";
import { command, quietly, type RegionRect } from "../core/commands";
import { shellOp } from "../core/shell";

/**
 * What makes the whole window take input: an open dialog or overlay, and
 * the board's open menus (the move menu with its backdrop, the context
 * menu), which a click beside them must close rather than fall through.
 */
const TAKES_WHOLE_WINDOW = ".overlay, .dialog, .modal, .pmove, .lclose, .ctxmenu";

/** The title strip's height when a zone has no header element, CSS pixels. */
const ZONE_HEADER_FALLBACK = 36;
/** The strip goes this far below the header, CSS pixels. */
const ZONE_HEADER_EXTRA = 6;
/** Width of the zone's border that takes input, CSS pixels. */
const ZONE_BORDER = 8;
const BAR_RADIUS = 12;
const MENU_RADIUS = 10;

/** The single pixel sent when nothing takes input: [] would mean the whole window. */
export const NEARLY_NOTHING: RegionRect[] = [[0, 0, 1, 1, 0]];

function radiusOf(el: Element): number {
  const r = parseFloat(getComputedStyle(el).borderTopLeftRadius);
  return Number.isFinite(r) ? r : 0;
}

function bigEnough(r: DOMRect): boolean {
  return r.width >= 2 && r.height >= 2;
}

/** The rectangles of the page `doc`, in physical pixels at `dpr`. */
export function inputRegion(doc: Document, dpr: number): RegionRect[] {
  if (doc.querySelector(TAKES_WHOLE_WINDOW) !== null) return [];
  const css: RegionRect[] = [];
  for (const panel of doc.querySelectorAll(".board .panel")) {
    const r = panel.getBoundingClientRect();
    if (!bigEnough(r)) continue;
    const radius = radiusOf(panel);
    if (panel.classList.contains("kind-zone")) {
      const head = panel.querySelector(".phead");
      const headHeight = head !== null ? head.getBoundingClientRect().height : ZONE_HEADER_FALLBACK;
      css.push([r.left, r.top, r.width, headHeight + ZONE_HEADER_EXTRA, radius]);
      css.push([r.left, r.top, ZONE_BORDER, r.height, 0]);
      css.push([r.right - ZONE_BORDER, r.top, ZONE_BORDER, r.height, 0]);
      css.push([r.left, r.bottom - ZONE_BORDER, r.width, ZONE_BORDER, 0]);
    } else {
      css.push([r.left, r.top, r.width, r.height, radius]);
    }
  }
  for (const mask of doc.querySelectorAll(".board .zmask")) {
    const r = mask.getBoundingClientRect();
    if (bigEnough(r)) css.push([r.left, r.top, r.width, r.height, radiusOf(mask)]);
  }
  const bar = doc.querySelector(".bar");
  if (bar !== null && getComputedStyle(bar).display !== "none") {
    const r = bar.getBoundingClientRect();
    css.push([r.left, r.top, r.width, r.height, BAR_RADIUS]);
    for (const menu of bar.querySelectorAll(".lmenu, .newmenu")) {
      const m = menu.getBoundingClientRect();
      css.push([m.left, m.top, m.width, m.height, MENU_RADIUS]);
    }
  }
  if (css.length === 0) return NEARLY_NOTHING;
  return css.map((rect) => rect.map((v) => Math.round(v * dpr)) as RegionRect);
}

function pixelRatio(): number {
  const dpr = window.devicePixelRatio;
  return typeof dpr === "number" && Number.isFinite(dpr) && dpr > 0 ? dpr : 1;
}

/** How often the region is computed again without any change seen (without asking for a frame). */
export const REGION_POLL_MS = 800;

/** This window's label, asked of the shell once per page. */
let ownLabel: Promise<string> | null = null;
function windowLabel(): Promise<string> {
  ownLabel ??= shellOp<string>("window", "label").catch((reason: unknown) => {
    ownLabel = null;
    throw reason;
  });
  return ownLabel;
}

/**
 * While `active`, keeps the window's input region on what the page draws;
 * otherwise (and when it stops) the whole window takes input. A list equal
 * to the last one sent is not sent again.
 */
export function useInputRegion(active: boolean): void {
  const lastSent = useRef<string | null>(null);
  useEffect(() => {
    const send = (rects: RegionRect[]) => {
      const text = JSON.stringify(rects);
      if (text === lastSent.current) return;
      lastSent.current = text;
      quietly(windowLabel().then((label) => command("set_input_region", { label, rects })));
    };
    if (!active) {
      send([]);
      return;
    }
    let frame: number | null = null;
    const compute = () => {
      frame = null;
      send(inputRegion(document, pixelRatio()));
    };
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(compute);
    };
    const observer = new MutationObserver(schedule);
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["style", "class"] });
    window.addEventListener("resize", schedule);
    // The poll reads the page at once rather than in a frame: a frame asked
    // for every 800 ms keeps the engine's frame clock ticking (about 60 times
    // a second) between them, on a page that otherwise draws nothing.
    const timer = setInterval(compute, REGION_POLL_MS);
    schedule();
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", schedule);
      clearInterval(timer);
      if (frame !== null) cancelAnimationFrame(frame);
      send([]);
    };
  }, [active]);
}
