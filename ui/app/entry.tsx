// The page entry: every window shows this same page, and its query string
// decides what it draws (see core/routing). Each kind of page is drawn by the
// view its feature provides; any other query runs the application root.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageContext } from "../core/page";
import { routePage, type PageKind, type PageView, type PageViews } from "../core/routing";
import { identifyView } from "../screens";
import { alertView } from "../widgets";
import { zoneTintView } from "../zones";
import { DataLoader } from "./DataLoader";

/** The application root: drawn once the document is loaded. */
const rootView: PageView = (element, page, done) => {
  createRoot(element).render(
    <StrictMode>
      <PageContext.Provider value={page}>
        <DataLoader onFirstRender={done} />
      </PageContext.Provider>
    </StrictMode>,
  );
};

const views: PageViews = {
  identify: identifyView,
  tint: zoneTintView,
  alert: alertView,
  root: rootView,
};

/**
 * Draws the page for `search` into `element`. `onFirstRender` is called once
 * the page's first content is in the document: at once for the pages drawn
 * directly and the alert card, after the load for the application root.
 */
export function startPage(search: string, element: HTMLElement, onFirstRender?: () => void): PageKind {
  const { kind, page } = routePage(search);
  views[kind](element, page, () => onFirstRender?.());
  return kind;
}
