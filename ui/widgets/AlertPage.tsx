// The alert window's page: a small card with the notice's title and text, two
// snooze buttons and a close button. It never loads the document.

import { Bell, X } from "lucide-react";
import { useCallback, useEffect, useId } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { sendEvent, useBus } from "../core/events";
import type { PageView } from "../core/routing";
import { shellOp } from "../core/shell";
import { clearPageBackground } from "../core/transparentPage";
import "./alert.css";

export const snoozeChoicesMin = [5, 15] as const;

/** Closes this page's own window. */
export function closeOwnWindow(): void {
  shellOp("window", "close").catch(() => {
    try {
      window.close();
    } catch {
      // Nothing else can close it.
    }
  });
}

interface AlertText {
  title: string;
  body: string;
}

/**
 * The alerts a gathered card holds after its own: "more" says how many, and
 * "list" carries the kept ones as JSON [[title, body], ...]. Anything
 * unreadable reads as none.
 */
export function gatheredAlerts(params: URLSearchParams): { more: number; list: AlertText[] } {
  const more = Number.parseInt(params.get("more") ?? "0", 10);
  let list: AlertText[] = [];
  try {
    const parsed: unknown = JSON.parse(params.get("list") ?? "[]");
    if (Array.isArray(parsed)) {
      list = parsed
        .filter((e): e is [string, string] => Array.isArray(e) && typeof e[0] === "string" && typeof e[1] === "string")
        .map(([title, body]) => ({ title, body }));
    }
  } catch {
    list = [];
  }
  return { more: Number.isFinite(more) && more > 0 ? more : 0, list };
}

/** The card's heading: the timer's end has its own, every other notice reads as a reminder. */
export function alertHeading(kind: string | null): string {
  return kind === "minuteur" ? "Minuteur" : "Rappel d'agenda";
}

export interface AlertPageProps {
  params: URLSearchParams;
}

export function AlertPage({ params }: AlertPageProps) {
  const bus = useBus();
  const title = params.get("title") ?? "Rappel";
  const body = params.get("body") ?? "";
  const titleId = useId();
  const { more, list } = gatheredAlerts(params);

  useEffect(() => {
    clearPageBackground(document);
    const root = document.getElementById("root");
    if (root) root.style.background = "transparent";
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeOwnWindow();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // A gathered card snoozes every alert it keeps, each coming back on its own.
  const listKey = params.get("list") ?? "";
  const snooze = useCallback(
    (minutes: number) => {
      for (const alert of [{ title, body }, ...gatheredAlerts(new URLSearchParams({ list: listKey })).list]) {
        sendEvent(bus, "snooze-alert", { ...alert, minutes });
      }
      closeOwnWindow();
    },
    [bus, title, body, listKey],
  );

  return (
    <div className="alertwrap">
      <div className="alertcard" role="alertdialog" aria-labelledby={titleId}>
        <button type="button" className="alertx" aria-label="Fermer" title="Fermer" onClick={closeOwnWindow}>
          <X size={16} />
        </button>
        <div className="alerthead">
          <Bell className="alertico" size={22} />
          <span className="alertkind">{alertHeading(params.get("kind"))}</span>
        </div>
        <div className="alerttitle" id={titleId}>
          {title}
        </div>
        {body !== "" && <div className="alertbody">{body}</div>}
        {more > 0 && (
          <div className="alertmore">
            <div className="alertmorecount">{more === 1 ? "Et 1 autre rappel" : `Et ${more} autres rappels`}</div>
            <ul className="alertmorelist">
              {list.map((alert, i) => (
                <li key={i}>{alert.title}</li>
              ))}
              {more > list.length && <li>{`… et ${more - list.length} de plus`}</li>}
            </ul>
          </div>
        )}
        <div className="alertbtns">
          {snoozeChoicesMin.map((minutes) => (
            <button type="button" className="alertbtn" key={minutes} onClick={() => snooze(minutes)}>
              {`Dans ${minutes} min`}
            </button>
          ))}
          <button type="button" className="alertbtn main" autoFocus onClick={closeOwnWindow}>
            Fermer
          </button>
        </div>
      </div>
    </div>
  );
}

/** The alert window's page ("?view=alert"), drawn at once. */
export const alertView: PageView = (element, page, done) => {
  const root = createRoot(element);
  flushSync(() => root.render(<AlertPage params={page.params} />));
  done();
};
