// The identify overlay: a large card with the monitor's number, drawn straight
// into the page from the query value (as text) without the component library.

/** Makes the page itself borderless and transparent. */
export function clearPageBackground(doc: Document): void {
  doc.documentElement.style.background = "transparent";
  const body = doc.body;
  body.style.margin = "0";
  body.style.background = "transparent";
  body.style.overflow = "hidden";
}

export function drawIdentifyPage(root: HTMLElement, text: string): void {
  clearPageBackground(root.ownerDocument);
  const s = root.style;
  s.background = "transparent";
  s.boxSizing = "border-box";
  s.display = "grid";
  s.placeItems = "center";
  s.width = "100vw";
  s.height = "100vh";
  s.borderRadius = "36px";
  s.backgroundColor = "rgba(18, 22, 40, 0.88)";
  s.color = "white";
  s.fontWeight = "700";
  s.fontSize = "150px";
  s.lineHeight = "1";
  s.fontFamily = '"DM Sans Variable", system-ui, sans-serif';
  s.border = "4px solid #4dabf7";
  root.textContent = text;
}
