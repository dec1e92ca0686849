// A folder compartment: the listing of one folder (or a search of its
// tree), polled from the host, with the compartment's filters at its own
// folder, a search bar, sections, pins, hidden types, paging and the entry
// menu. The view stores nothing itself: view, pins and hidden types go
// upwards through its three callbacks.

import { ArrowUp, Eye, EyeOff, FolderOpen, LayoutGrid, List, Search, SearchX } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { categoryOf, fileCategories } from "../../core/categories";
import { command, errorText, type DirEntry } from "../../core/commands";
import { notice } from "../../core/dialogs";
import { useFrameSlots } from "../../core/frame/slots";
import { FolderEntry } from "./FolderEntry";
import { entryMenu } from "./menu";
import {
  countText,
  cutListingText,
  entryComparator,
  entryFilter,
  folderName,
  folderPageSize,
  folderSearchDebounceMs,
  hintText,
  isAtRoot,
  listingFilter,
  moreText,
  pageSections,
  parentFolder,
  pinTest,
  sectionsOf,
  type FolderFields,
} from "./logic";
import { useListing } from "./useListing";
import { useMoreInView } from "./useMoreInView";
import "./folder.css";

export interface FolderViewProps extends FolderFields {
  onView?: (view: "grid" | "list") => void;
  onPins?: (pins: string[]) => void;
  onHide?: (ids: string[]) => void;
}

const SKELETON = Array.from({ length: 8 }, (_, i) => i);

/** The typed text `ms` after the last keystroke; an emptied field empties it at once. */
function useDebounced(value: string, ms: number): string {
  const [debounced, setDebounced] = useState(value);
  useEffect(() => {
    if (value === "") {
      setDebounced("");
      return undefined;
    }
    const timer = setTimeout(() => setDebounced(value), ms);
    return () => clearTimeout(timer);
  }, [value, ms]);
  return value === "" ? "" : debounced;
}

export function FolderView(props: FolderViewProps) {
  const { path, sort, sortDir, view, fGroup, fHide, fPins, onView, onPins, onHide } = props;
  const slots = useFrameSlots();
  const [current, setCurrent] = useState(path);
  const [canPreview, setCanPreview] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [searchType, setSearchType] = useState("all");
  const [showHidden, setShowHidden] = useState(false);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [count, setCount] = useState(folderPageSize);

  // Another folder shown: the search starts afresh in the same change, so
  // that the old words are never searched in the new folder.
  const go = useCallback((folder: string) => {
    setCurrent(folder);
    setTyped("");
    setSearchType("all");
    setSearchOpen(false);
  }, []);

  // A new folder for the compartment: back to it, with previews once the host allows its files.
  useEffect(() => {
    go(path);
    setCanPreview(false);
    if (path === "") return undefined;
    let live = true;
    command("allow_dir", { path }).then(
      () => live && setCanPreview(true),
      () => live && setCanPreview(false),
    );
    return () => {
      live = false;
    };
  }, [path, go]);

  // Another folder or grouping: every section opens.
  useEffect(() => setCollapsed(new Set()), [current, fGroup]);

  const search = useDebounced(typed, folderSearchDebounceMs);
  const atRoot = isAtRoot(path, current);
  const filter = listingFilter(props, atRoot, search, searchType);
  const { query, types, exclude, recentDays, deep } = filter;
  const listing = useListing({ current, query, types, exclude, deep, recentDays });
  useEffect(() => setCount(folderPageSize), [listing.run, sort]);

  // The fields come as new lists at each drawing of the board's bodies (a
  // keystroke in a notes compartment draws them all): the listing is sorted
  // again only when their content changes.
  const pinsKey = JSON.stringify(fPins);
  const hideKey = JSON.stringify(fHide);
  const pinned = useMemo(() => pinTest(JSON.parse(pinsKey) as string[]), [pinsKey]);
  const shown = useMemo(() => {
    if (listing.entries === null) return null;
    const now = Date.now() / 1000;
    const hide = new Set(JSON.parse(hideKey) as string[]);
    let hidden = 0;
    const matches = entryFilter({ query, types, exclude, recentDays }, now);
    const pins = new Set<DirEntry>();
    const list = listing.entries.filter((e) => {
      if (!matches(e)) return false;
      const pin = pinned(e);
      if (pin) pins.add(e);
      if (!showHidden && hide.size > 0 && !pin && hide.has(categoryOf(e))) {
        hidden += 1;
        return false;
      }
      return true;
    });
    // Pins looked up once per entry, not at each comparison.
    list.sort(entryComparator(sort, sortDir, (e) => pins.has(e)));
    return { list, hidden };
  }, [listing.entries, query, types, exclude, recentDays, hideKey, showHidden, pinned, sort, sortDir]);

  const paged = useMemo(() => {
    if (shown === null) return null;
    const sections =
      fGroup === "none" ? [{ key: "", title: "", entries: shown.list }] : sectionsOf(shown.list, fGroup, pinned, Date.now() / 1000);
    return pageSections(sections, collapsed, count);
  }, [shown, fGroup, pinned, collapsed, count]);

  // What the entries call, kept stable so that the memoised entries stay drawn.
  const now = useRef({ fHide, fPins, onHide, onPins, openMenu: slots.openMenu });
  now.current = { fHide, fPins, onHide, onPins, openMenu: slots.openMenu };
  const open = useCallback(
    (entry: DirEntry) => {
      if (entry.is_dir) {
        go(entry.path);
        return;
      }
      command("launch", { target: entry.path }).catch((reason) => notice(`Impossible d'ouvrir : ${errorText(reason)}`));
    },
    [go],
  );
  const menu = useCallback(
    (entry: DirEntry, event: MouseEvent<HTMLElement>) => {
      // The entry's own menu, in place of the compartment's.
      event.preventDefault();
      event.stopPropagation();
      const { openMenu, ...state } = now.current;
      openMenu?.(entryMenu(entry, { ...state, open }), { x: event.clientX, y: event.clientY });
    },
    [open],
  );

  const loadMore = useCallback(() => setCount((c) => c + folderPageSize), []);
  const moreRef = useMoreInView(paged !== null && paged.more > 0, loadMore, count);

  if (path === "") {
    return <p className="hint">Choisis un dossier avec le bouton Modifier du compartiment.</p>;
  }

  const searchPressed = searchOpen || typed !== "" || searchType !== "all";
  const closeSearch = () => {
    setSearchOpen(false);
    setTyped("");
    setSearchType("all");
  };
  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    if (typed !== "") setTyped("");
    else closeSearch();
  };
  // A folder listed in part counts what it holds, not what came back, while no filter picks among them.
  const cut = listing.total !== null && listing.entries !== null && !deep ? cutListingText(listing.entries.length, listing.total) : null;
  const whole = cut !== null && !filter.panelFilter && !filter.userFilter && listing.total !== null;
  const files = whole ? (listing.total?.files ?? 0) : (shown?.list.filter((e) => !e.is_dir).length ?? 0);
  const folders = whole ? (listing.total?.folders ?? 0) : (shown?.list.length ?? 0) - files;
  const hint = shown === null ? null : hintText(filter, listing.entries?.length ?? 0);
  const searchRoot = deep ? current : null;
  const list = view === "list";

  return (
    <div className={`folder ${view}`}>
      <div className="fhead">
        <div className="ftools">
          <button type="button" className="ibtn" title="Dossier parent" aria-label="Dossier parent" disabled={atRoot} onClick={() => go(parentFolder(current))}>
            <ArrowUp size={16} />
          </button>
          <span className="fpath" title={current}>
            {folderName(current)}
            {shown !== null && countText(files, folders)}
          </span>
          {fHide.length > 0 && (
            <button
              type="button"
              className="ibtn"
              title={showHidden ? "Masquer de nouveau les types cachés" : `${shown?.hidden ?? 0} élément(s) masqué(s) : cliquer pour les afficher`}
              aria-label={showHidden ? "Masquer de nouveau les types cachés" : "Afficher les éléments masqués"}
              onClick={() => setShowHidden((s) => !s)}
            >
              {showHidden ? <Eye size={16} /> : <EyeOff size={16} />}
              {!showHidden && (shown?.hidden ?? 0) > 0 && <span className="fcount">{shown?.hidden}</span>}
            </button>
          )}
          <button
            type="button"
            className={searchPressed ? "ibtn on" : "ibtn"}
            title="Rechercher / filtrer"
            aria-label="Rechercher ou filtrer"
            aria-pressed={searchPressed}
            onClick={() => (searchPressed ? closeSearch() : setSearchOpen(true))}
          >
            <Search size={16} />
          </button>
          <button
            type="button"
            className="ibtn"
            title={list ? "Afficher en grille" : "Afficher en liste"}
            aria-label={list ? "Afficher en grille" : "Afficher en liste"}
            disabled={onView === undefined}
            onClick={() => onView?.(list ? "grid" : "list")}
          >
            {list ? <LayoutGrid size={16} /> : <List size={16} />}
          </button>
          <button
            type="button"
            className="ibtn"
            title="Ouvrir dans l'Explorateur"
            aria-label="Ouvrir dans l'Explorateur"
            onClick={() => command("launch", { target: current }).catch((reason) => notice(`Impossible d'ouvrir : ${errorText(reason)}`))}
          >
            <FolderOpen size={16} />
          </button>
        </div>
        {searchPressed && (
          <div className="fsearch">
            <input
              type="search"
              autoFocus
              value={typed}
              placeholder="Rechercher dans ce dossier…"
              aria-label="Rechercher dans ce dossier"
              onChange={(e) => setTyped(e.target.value)}
              onKeyDown={onSearchKey}
            />
            <select aria-label="Type de fichier" value={searchType} onChange={(e) => setSearchType(e.target.value)}>
              {fileCategories.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.label}
                </option>
              ))}
            </select>
          </div>
        )}
      </div>
      {hint !== null && <p className="hint">{hint}</p>}
      {listing.error !== null && <p className="hint err">{listing.error}</p>}
      {cut !== null && listing.error === null && <p className="hint fcut">{cut}</p>}
      {paged === null && listing.error === null && (
        <div className="grid skel" role="status" aria-busy="true" aria-label="Chargement">
          {SKELETON.map((i) => (
            <div key={i} className="tile sk" />
          ))}
        </div>
      )}
      {paged !== null && shown !== null && shown.list.length === 0 && listing.error === null && (
        <div className="empty-state">
          {filter.panelFilter || filter.userFilter ? <SearchX size={28} /> : <FolderOpen size={28} />}
          <span>{filter.panelFilter || filter.userFilter ? "Aucun résultat" : "Ce dossier est vide"}</span>
        </div>
      )}
      {paged !== null &&
        paged.sections.map((s) => {
          const entries = (
            <div className={list ? "flist" : "fgrid"}>
              {s.drawn.map((e) => (
                <FolderEntry key={e.path} entry={e} list={list} searchRoot={searchRoot} canPreview={canPreview} onOpen={open} onMenu={menu} />
              ))}
            </div>
          );
          if (fGroup === "none") return <div key="">{entries}</div>;
          return (
            <section key={s.key} className="fsec">
              <button
                type="button"
                className="fsec-head"
                aria-expanded={!s.collapsed}
                onClick={() =>
                  setCollapsed((c) => {
                    const next = new Set(c);
                    if (!next.delete(s.key)) next.add(s.key);
                    return next;
                  })
                }
              >
                {s.title} <span className="fcount">{s.entries.length}</span>
              </button>
              {!s.collapsed && entries}
            </section>
          );
        })}
      {paged !== null && paged.more > 0 && (
        <button type="button" className="fmore" ref={moreRef} onClick={loadMore}>
          {moreText(paged.more)}
        </button>
      )}
    </div>
  );
}
