// Which page a window draws: every window shows this same page and its query
// string decides. Tested in this order: identify, tint, alert; any other
// query runs the application root. The views themselves come from the
// features that own them; the page entry maps each kind to its view.

import { readPage, type PageIdentity } from "./page";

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
 * Draws one kind of page into the window's element. `done` is called once
 * the page's first content is in the document.
 */
export type PageView = (element: HTMLElement, page: PageIdentity, done: () => void) => void;

/** The view of every kind of page. */
export type PageViews = Readonly<Record<PageKind, PageView>>;
