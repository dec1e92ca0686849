// The "Personnalisation" card: navigation with search, one page at a time,
// the search results, the undo notice of a page reset and the guided tour.
// Full-window in the settings window, over the window elsewhere.

import { BookOpen, Search, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { command, quietly } from "../core/commands";
import { useEscapeCloses } from "../core/escape";
import { useModalFocus } from "../core/modalFocus";
import { useShellEvent } from "../core/events";
import { defaultSettings, type Settings } from "../core/settings";
import { useSettingsSlots, type SettingsHelpActions } from "../core/settingsSlots";
import { HelpContext, SettingsPageContext } from "./controls";
import { SettingsPages, type PageInputs } from "./pages";
import { allTabs, firstPage, resetUndoMs, searchSettings, settingsTabs, tabById, TAB_KEY, TOUR_KEY, writeStorage } from "./tabs";
import "./settings.css";

export interface SettingsWindowProps extends PageInputs {
  onClose: () => void;
  standalone: boolean;
  initialTab?: unknown;
}

interface ResetNotice {
  title: string;
  previous: Record<string, unknown>;
}

export function SettingsWindow(props: SettingsWindowProps) {
  const { s, onChange, onClose, standalone, initialTab, reminders, keys } = props;
  const { remind, sendTestReminder } = reminders;
  const slots = useSettingsSlots();
  const [start] = useState(() => firstPage(initialTab));
  const [tab, setTab] = useState(start.tab);
  const [topic, setTopic] = useState<string | null>(null);
  const [query, setQuery] = useState("");
  const [tour, setTour] = useState(start.tour);
  const [notice, setNotice] = useState<ResetNotice | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const content = useRef<HTMLDivElement>(null);
  const nav = useRef<HTMLElement>(null);

  const go = useCallback((page: string, helpTopic?: string) => {
    // An id that names no page would leave the content empty and be remembered.
    if (!tabById(page)) return;
    setQuery("");
    setTab(page);
    setTopic(page === "aide" ? (helpTopic ?? null) : null);
    writeStorage(TAB_KEY, page);
    requestAnimationFrame(() => {
      content.current?.scrollTo?.({ top: 0 });
      const heading = document.getElementById(`sp-${page}`);
      if (heading) {
        heading.classList.remove("flash");
        void heading.offsetWidth;
        heading.classList.add("flash");
      }
    });
  }, []);

  useShellEvent("settings-tab", (payload: unknown) => {
    const t = (payload as { tab?: unknown } | null)?.tab;
    if (typeof t === "string" && t !== "") go(t);
  });

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const resetPage = useCallback(
    (keys: readonly (keyof Settings)[], title: string) => {
      const previous: Record<string, unknown> = {};
      const defaults: Record<string, unknown> = {};
      for (const k of keys) {
        previous[k] = s[k];
        defaults[k] = defaultSettings[k];
      }
      onChange(defaults);
      setNotice({ title, previous });
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setNotice(null), resetUndoMs);
    },
    [s, onChange],
  );
  const undo = () => {
    if (!notice) return;
    onChange(notice.previous);
    setNotice(null);
    if (timer.current) clearTimeout(timer.current);
  };

  const closeTour = () => {
    setTour(false);
    writeStorage(TOUR_KEY, "1");
  };
  // Escape closes the tour over the card first, then the card shown over the board.
  useEscapeCloses(!standalone, onClose);
  useEscapeCloses(tour, closeTour);
  const cardRef = useRef<HTMLDivElement>(null);
  useModalFocus(cardRef, !standalone);

  const helpActions = useMemo<SettingsHelpActions>(
    () => ({
      go,
      identify: () => quietly(command("identify_screens")),
      testRemind: () => void sendTestReminder(remind.mode).catch(() => false),
      tour: () => setTour(true),
      newZone: () => slots.onNewZone?.("Photos", ["img", "raw"]),
      keys: { hotkey: keys.hotkey, deskHotkey: keys.deskHotkey },
    }),
    [go, sendTestReminder, remind.mode, slots, keys.hotkey, keys.deskHotkey],
  );

  const onNavKey = (e: KeyboardEvent<HTMLElement>) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    const buttons = [...(nav.current?.querySelectorAll<HTMLButtonElement>(".s-tab") ?? [])];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    if (at < 0) return;
    e.preventDefault();
    const next = (at + (e.key === "ArrowDown" ? 1 : buttons.length - 1)) % buttons.length;
    buttons[next].focus();
  };

  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Escape" && query !== "") {
      e.preventDefault();
      e.stopPropagation();
      e.nativeEvent.stopImmediatePropagation();
      setQuery("");
    }
  };

  const trimmed = query.trim();
  const results = useMemo(
    () => (trimmed ? searchSettings(trimmed, slots.settingsSearchIndex ?? [], slots.helpTopics ?? []) : null),
    [trimmed, slots.settingsSearchIndex, slots.helpTopics],
  );

  const card = (
    <div
      ref={cardRef}
      className={standalone ? "settings wide standalone" : "settings wide"}
      role="dialog"
      aria-modal="true"
      aria-label="Personnalisation"
      onClick={(e) => e.stopPropagation()}
    >
      <header className="s-head">
        <h2>Personnalisation</h2>
        <button type="button" className="s-close" aria-label="Fermer" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      <div className="s-layout">
        <nav className="s-nav" aria-label="Rubriques" ref={nav} onKeyDown={onNavKey}>
          <label className="s-search">
            <Search size={14} aria-hidden="true" />
            <input
              type="search"
              placeholder="Rechercher…"
              aria-label="Rechercher un réglage ou une page d'aide"
              value={query}
              onChange={(e) => setQuery(e.currentTarget.value)}
              onKeyDown={onSearchKey}
            />
          </label>
          {settingsTabs.map((g) => (
            <div key={g.title} className="s-group" role="group" aria-label={g.title}>
              <div className="s-gtitle">{g.title}</div>
              {g.tabs.map((t) => {
                const current = t.id === tab && query === "";
                const Icon = t.icon;
                return (
                  <button
                    key={t.id}
                    type="button"
                    className={current ? "s-tab on" : "s-tab"}
                    aria-current={current ? "page" : undefined}
                    onClick={() => go(t.id)}
                  >
                    <Icon size={16} aria-hidden="true" /> {t.label}
                  </button>
                );
              })}
            </div>
          ))}
        </nav>
        <div className="s-content" ref={content}>
          {results ? (
            <SearchResults query={trimmed} results={results} go={go} />
          ) : (
            <HelpContext.Provider value={{ go }}>
              <SettingsPageContext.Provider value={{ tab, resetPage }}>
                <SettingsPages {...props} help={{ helpTopic: topic, setHelpTopic: setTopic, helpActions }} />
              </SettingsPageContext.Provider>
            </HelpContext.Provider>
          )}
          {notice && (
            <div className="s-undo" role="status">
              « {notice.title} » remis aux valeurs d'origine.
              <button type="button" onClick={undo}>
                Annuler
              </button>
            </div>
          )}
        </div>
      </div>
      {tour && slots.tour?.(closeTour)}
    </div>
  );
  if (standalone) return card;
  return (
    <div className="overlay center" onClick={onClose}>
      {card}
    </div>
  );
}

function SearchResults({
  query,
  results,
  go,
}: {
  query: string;
  results: ReturnType<typeof searchSettings>;
  go: (page: string, topic?: string) => void;
}) {
  const none = results.settings.length === 0 && results.help.length === 0;
  return (
    <section className="s-results" role="region" aria-label="Résultats de la recherche">
      {results.settings.length > 0 && (
        <>
          <h4>Réglages</h4>
          {results.settings.map((e, i) => (
            <button key={i} type="button" className="s-hit" onClick={() => go(e.tab)}>
              <b>{e.label}</b> <small>{allTabs.find((t) => t.id === e.tab)?.label ?? ""}</small>
            </button>
          ))}
        </>
      )}
      {results.help.length > 0 && (
        <>
          <h4>Mode d'emploi</h4>
          {results.help.map((t) => (
            <button key={t.id} type="button" className="s-hit" onClick={() => go("aide", t.id)}>
              <b>{t.title}</b> <small>{t.lead}</small>
            </button>
          ))}
        </>
      )}
      {none && (
        <div className="s-none">
          <p>
            Aucun résultat pour <b>« {query} »</b>.
          </p>
          <p>
            Essaie un mot plus simple : « écran », « raccourci », « notification », « zone », « couleur »… ou parcours le
            mode d'emploi.
          </p>
          <button type="button" onClick={() => go("aide")}>
            <BookOpen size={14} aria-hidden="true" /> Ouvrir le mode d'emploi
          </button>
        </div>
      )}
    </section>
  );
}
