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

export interface AlertPageProps {
  params: URLSearchParams;
}

export function AlertPage({ params }: AlertPageProps) {
  const bus = useBus();
  const title = params.get("title") ?? "Rappel";
  const body = params.get("body") ?? "";
  const titleId = useId();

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

  const snooze = useCallback(
    (minutes: number) => {
      sendEvent(bus, "snooze-alert", { title, body, minutes });
      closeOwnWindow();
    },
    [bus, title, body],
  );

  return (
    <div className="alertwrap">
      <div className="alertcard" role="alertdialog" aria-labelledby={titleId}>
        <button type="button" className="alertx" aria-label="Fermer" title="Fermer" onClick={closeOwnWindow}>
          <X size={16} />
        </button>
        <div className="alerthead">
          <Bell className="alertico" size={22} />
          <span className="alertkind">Rappel d'agenda</span>
        </div>
        <div className="alerttitle" id={titleId}>
          {title}
        </div>
        {body !== "" && <div className="alertbody">{body}</div>}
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
