// The small windows drawn over the desktop (the identify card, the zone tint,
// the alert card) show only what they draw: the page around it is made
// borderless and transparent.

/** Makes the page itself borderless and transparent. */
export function clearPageBackground(doc: Document): void {
  doc.documentElement.style.background = "transparent";
  const body = doc.body;
  body.style.margin = "0";
  body.style.background = "transparent";
  body.style.overflow = "hidden";
}
