// The identify overlay: a large card with the monitor's number, drawn straight
// into the page from the query value (as text) without the component library.

import type { PageView } from "../core/routing";
import { clearPageBackground } from "../core/transparentPage";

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

/** The identify window's page ("?identify=<number>"). */
export const identifyView: PageView = (element, page, done) => {
  drawIdentifyPage(element, page.params.get("identify") ?? "");
  done();
};
