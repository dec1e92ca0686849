// The "more" element loads the next page as soon as it scrolls into view.
// An observer speaks only when the element enters or leaves the view, so a
// page that leaves it still in view (a tall compartment) would stop there:
// after each page, an element that is still in view asks for the next one.

import { useEffect, useRef, useState } from "react";

function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p !== null; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return null;
}

function inViewNow(el: HTMLElement): boolean {
  const box = el.getBoundingClientRect();
  const root = scrollParent(el);
  const area = root === null ? { top: 0, bottom: window.innerHeight } : root.getBoundingClientRect();
  return box.bottom > area.top && box.top < area.bottom;
}

/** A callback ref for the "more" element; `drawn` changes once per page drawn. */
export function useMoreInView(active: boolean, onMore: () => void, drawn: number): (el: HTMLElement | null) => void {
  const [el, setEl] = useState<HTMLElement | null>(null);
  const seen = useRef(false);
  useEffect(() => {
    seen.current = false;
    if (!active || el === null || typeof IntersectionObserver === "undefined") return undefined;
    const observer = new IntersectionObserver(
      (records) => {
        const last = records[records.length - 1];
        seen.current = last?.isIntersecting === true;
        if (seen.current) onMore();
      },
      { root: scrollParent(el) },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [active, el, onMore]);
  useEffect(() => {
    if (!active || el === null || !seen.current) return;
    if (inViewNow(el)) onMore();
    else seen.current = false;
    // Once per page drawn: `drawn` is what changes when one is.
  }, [drawn]); // eslint-disable-line react-hooks/exhaustive-deps
  return setEl;
}
