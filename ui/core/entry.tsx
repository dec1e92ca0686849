// The page entry: every window shows this same page, and its query string
// decides what it draws. Tested in this order: identify, tint, alert; any
// other query runs the application root.

import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { AlertPage } from "./AlertPage";
import { DataLoader } from "./DataLoader";
import { drawIdentifyPage } from "./identify";
import { PageContext, readPage, type PageIdentity } from "./page";
import { drawTintPage } from "./tint";

export type PageKind = "identify" | "tint" | "alert" | "root";

export interface PageRoute {
  kind: PageKind;
  page: PageIdentity;
}

export function routePage(search: string): PageRoute {
  const page = readPage(search);
  const identify = page.params.get("identify");
  let kind: PageKind;
  if (identify !== null && identify !== "") kind = "identify";
  else if (page.view === "tint") kind = "tint";
  else if (page.view === "alert") kind = "alert";
  else kind = "root";
  return { kind, page };
}

/**
 * Draws the page for `search` into `element`. `onFirstRender` is called once
 * the page's first content is in the document: at once for the pages drawn
 * directly and the alert card, after the load for the application root.
 */
export function startPage(search: string, element: HTMLElement, onFirstRender?: () => void): PageKind {
  const { kind, page } = routePage(search);
  const done = () => onFirstRender?.();
  switch (kind) {
    case "identify":
      drawIdentifyPage(element, page.params.get("identify") ?? "");
      done();
      break;
    case "tint":
      drawTintPage(element, page.params);
      done();
      break;
    case "alert": {
      const root = createRoot(element);
      flushSync(() => root.render(<AlertPage params={page.params} />));
      done();
      break;
    }
    case "root":
      createRoot(element).render(
        <StrictMode>
          <PageContext.Provider value={page}>
            <DataLoader onFirstRender={done} />
          </PageContext.Provider>
        </StrictMode>,
      );
      break;
  }
  return kind;
}
