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

/**
 * How often the rectangles are read again while a region element is
 * transitioned or animated (no event reports where it is on the way).
 */
export const REGION_POLL_MS = 800;

/** The elements whose rectangles make the region (see inputRegion). */
const REGION_ELEMENTS = ".board .panel, .board .zmask, .bar, .bar .lmenu, .bar .newmenu";

/**
 * Events after which what the region covers may have moved or changed size
 * with no mutation of the page: a scroll (of the page or of any scrolling
 * box, caught on its way down), a focus or pointer change that a :focus or
 * :hover rule can draw differently, an animation's new round.
 */
const SETTLING_EVENTS = ["scroll", "focusin", "focusout", "pointerover", "pointerout", "animationiteration"] as const;
/** A transition or animation starts moving its element. */
const MOTION_STARTS = ["transitionrun", "animationstart"] as const;
/** A transition or animation is over. */
const MOTION_ENDS = ["transitionend", "transitioncancel", "animationend", "animationcancel"] as const;

/** Whether moving `target` can move or resize a rectangle of the region. */
function movesRegion(target: EventTarget | null): target is Element {
  if (!(target instanceof Element)) return false;
  return target.matches(REGION_ELEMENTS) || target.querySelector(REGION_ELEMENTS) !== null;
}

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
 *
 * The region is computed in the frame after anything it depends on changed:
 * a mutation of the page, a resize of a region element or of the window, a
 * change of the pixel ratio, a scroll, a font loaded, a transition or
 * animation ended, the focus or the pointer moved. While a region element
 * (or one that holds one) is transitioned or animated, a poll reads the
 * rectangles every REGION_POLL_MS as they move, and stops when they have
 * arrived. At rest nothing runs: no timer wakes the page, which does no
 * layout work at all.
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
    // The elements the resize observer watches: the region's own, kept in
    // step with each computation (observing one again would report it again).
    const watched = new Set<Element>();
    // Region elements (or their ancestors) in running transitions or
    // animations, with how many run on each (one per transitioned property).
    const moving = new Map<Element, number>();
    let timer: ReturnType<typeof setInterval> | null = null;
    // The poll reads the page at once rather than in a frame: a frame asked
    // for every 800 ms keeps the engine's frame clock ticking (about 60 times
    // a second) between them, on a page that otherwise draws nothing.
    const pollWhileMoving = () => {
      if (moving.size > 0 && timer === null) timer = setInterval(measure, REGION_POLL_MS);
      if (moving.size === 0 && timer !== null) {
        clearInterval(timer);
        timer = null;
      }
    };
    const resizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => schedule());

    const watch = () => {
      if (resizes === null) return;
      const now = new Set<Element>(document.querySelectorAll(REGION_ELEMENTS));
      for (const el of watched) {
        if (!now.has(el)) {
          resizes.unobserve(el);
          watched.delete(el);
        }
      }
      for (const el of now) {
        if (!watched.has(el)) {
          resizes.observe(el);
          watched.add(el);
        }
      }
    };
    const measure = () => {
      for (const el of moving.keys()) if (!el.isConnected) moving.delete(el);
      pollWhileMoving();
      send(inputRegion(document, pixelRatio()));
      watch();
    };
    const compute = () => {
      frame = null;
      measure();
    };
    const schedule = () => {
      if (frame === null) frame = requestAnimationFrame(compute);
    };
    const started = (event: Event) => {
      if (!movesRegion(event.target)) return;
      moving.set(event.target, (moving.get(event.target) ?? 0) + 1);
      pollWhileMoving();
    };
    const settled = (event: Event) => {
      const target = event.target;
      if (target instanceof Element && moving.has(target)) {
        const left = (moving.get(target) ?? 1) - 1;
        if (left > 0) moving.set(target, left);
        else moving.delete(target);
        pollWhileMoving();
      }
      schedule();
    };
    // The pixel ratio changes with no resize when the window goes to a
    // screen of another scale: a media query on the current ratio says so.
    let ratio: MediaQueryList | null = null;
    const watchRatio = () => {
      ratio?.removeEventListener("change", ratioChanged);
      ratio = typeof window.matchMedia === "function" ? window.matchMedia(`(resolution: ${pixelRatio()}dppx)`) : null;
      ratio?.addEventListener("change", ratioChanged);
    };
    function ratioChanged() {
      watchRatio();
      schedule();
    }
    watchRatio();

    const observer = new MutationObserver(schedule);
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: ["style", "class", "hidden", "open"],
    });
    window.addEventListener("resize", schedule);
    for (const name of SETTLING_EVENTS) document.addEventListener(name, schedule, true);
    for (const name of MOTION_STARTS) document.addEventListener(name, started, true);
    for (const name of MOTION_ENDS) document.addEventListener(name, settled, true);
    const fonts = document.fonts as FontFaceSet | undefined;
    fonts?.addEventListener?.("loadingdone", schedule);
    schedule();
    return () => {
      observer.disconnect();
      resizes?.disconnect();
      window.removeEventListener("resize", schedule);
      for (const name of SETTLING_EVENTS) document.removeEventListener(name, schedule, true);
      for (const name of MOTION_STARTS) document.removeEventListener(name, started, true);
      for (const name of MOTION_ENDS) document.removeEventListener(name, settled, true);
      fonts?.removeEventListener?.("loadingdone", schedule);
      ratio?.removeEventListener("change", ratioChanged);
      if (timer !== null) clearInterval(timer);
      if (frame !== null) cancelAnimationFrame(frame);
      send([]);
    };
  }, [active]);
}
