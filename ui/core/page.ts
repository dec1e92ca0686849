// What this page is, read once from its address: every window shows the same
// page and the host writes the window's kind into the query string.

import { createContext, useContext } from "react";

/** The page's query values that decide what it draws and who it is. */
export interface PageIdentity {
  /** The whole query string, parsed. */
  params: URLSearchParams;
  /** "screen": the screen key of a screen window; null when absent. */
  screen: string | null;
  /** "view": "settings", "alert", "tint" ...; null when absent. */
  view: string | null;
  /** True when the query has a "screen" or a "view" parameter, even empty. */
  secondary: boolean;
  /** The id this window signs its sync messages with. */
  windowId: string;
}

/** The id of the main window, the one page without "screen" or "view". */
export const MAIN_WINDOW_ID = "main";

/** Reads a query string ("?a=1&b=2", with or without the "?"). */
export function readPage(search: string): PageIdentity {
  const params = new URLSearchParams(search);
  const screen = params.get("screen");
  const view = params.get("view");
  let windowId: string;
  if (view) windowId = `${view}:${screen ?? ""}`;
  else if (screen !== null) windowId = screen;
  else windowId = MAIN_WINDOW_ID;
  return { params, screen, view, secondary: screen !== null || view !== null, windowId };
}

function currentSearch(): string {
  return typeof location === "undefined" ? "" : location.search;
}

/** This page, as its address says; computed once when the script loads. */
export const currentPage: PageIdentity = readPage(currentSearch());

export const screenParam = currentPage.screen;
export const viewParam = currentPage.view;
export const isSecondaryWindow = currentPage.secondary;
export const windowId = currentPage.windowId;

/**
 * The identity the application root works with. The page entry provides the
 * page's own; tests run several windows side by side, each with its own.
 */
export const PageContext = createContext<PageIdentity>(currentPage);

export function usePage(): PageIdentity {
  return useContext(PageContext);
}
