// The top bar: the search box, the "Nouveau" menu, the simple / board
// switch, the layout menu and the editing switch of the board, and the
// settings button while the sidebar is hidden by its setting.

import {
  Check,
  ChevronDown,
  Folder,
  LayoutDashboard,
  LayoutGrid,
  Link,
  Palette,
  Pencil,
  Play,
  Plus,
  RotateCcw,
  Search,
  X,
} from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useEscapeCloses } from "../../core/escape";
import { SIDEBAR_HIDDEN } from "../../core/frame/logic";
import { useFrameSlots } from "../../core/frame/slots";
import { useFrameState } from "../../core/frame/useFrame";
import { useRoot } from "../../core/root";

export type TopBarVisibility = "shown" | "hidden" | "peek";

/**
 * A transparent page shows the bar only on demand; otherwise a bar hidden by
 * the document shows only while it peeks.
 */
export function topBarVisibility(transparent: boolean, onDemand: boolean, hideTop: boolean, peek: boolean): TopBarVisibility {
  if (transparent) return onDemand ? "shown" : "hidden";
  if (hideTop) return peek ? "peek" : "hidden";
  return "shown";
}

function SearchBox() {
  const frame = useFrameState();
  const { search, setSearch, searchField } = frame;

  // The field has the focus when the page opens.
  useEffect(() => {
    searchField.current?.focus();
  }, [searchField]);

  return (
    <div className="searchbox">
      <Search className="si" size={18} aria-hidden="true" />
      <input
        ref={searchField}
        type="search"
        aria-label="Rechercher"
        placeholder="Rechercher une application, un fichier…"
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      {search !== "" ? (
        <button
          type="button"
          className="sclear"
          aria-label="Effacer la recherche"
          onClick={() => {
            setSearch("");
            searchField.current?.focus();
          }}
        >
          <X size={16} aria-hidden="true" />
        </button>
      ) : (
        <kbd className="shint">Entrée pour lancer</kbd>
      )}
    </div>
  );
}

function NewMenu({ board }: { board: boolean }) {
  const slots = useFrameSlots();
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement | null>(null);
  useEscapeCloses(open, () => setOpen(false));

  // A press anywhere outside the menu and its button closes it.
  useEffect(() => {
    if (!open) return;
    const onDown = (event: PointerEvent) => {
      if (wrap.current && event.target instanceof Node && wrap.current.contains(event.target)) return;
      setOpen(false);
    };
    document.addEventListener("pointerdown", onDown, true);
    return () => document.removeEventListener("pointerdown", onDown, true);
  }, [open]);

  const item = (label: string, Icon: typeof Link, action: (() => void) | undefined) => (
    <button
      type="button"
      role="menuitem"
      className="lrow"
      disabled={action === undefined}
      onClick={() => {
        setOpen(false);
        // The menu is gone from the screen before the entry asks anything:
        // a prompt holds the page until it is answered.
        if (action) requestAnimationFrame(() => setTimeout(action, 0));
      }}
    >
      <Icon size={16} aria-hidden="true" />
      {label}
    </button>
  );

  return (
    <div className="lwrap" ref={wrap}>
      <button type="button" className="accent" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        <Plus size={16} aria-hidden="true" /> Nouveau <ChevronDown size={16} aria-hidden="true" />
      </button>
      {open && (
        <div className="lmenu right" role="menu" aria-label="Nouveau">
          {item(" Lien web…", Link, slots.newLink)}
          {item(" Routine (plusieurs tuiles d'un coup)…", Play, slots.startRoutine)}
          {board ? item(" Compartiment…", LayoutGrid, slots.newPanel) : item(" Groupe…", Folder, slots.newGroup)}
        </div>
      )}
    </div>
  );
}

function ViewSwitch({ board }: { board: boolean }) {
  const toggle = useFrameSlots().toggleBoard;
  return (
    <>
      <span className="vsep" aria-hidden="true" />
      <span className="vlabel">Affichage</span>
      <div className="vseg" role="group" aria-label="Affichage de la page">
        <button
          type="button"
          className={board ? undefined : "on"}
          aria-pressed={!board}
          title="Page simple : une grille avec les tuiles du groupe choisi à gauche"
          disabled={board && toggle === undefined}
          onClick={board ? toggle : undefined}
        >
          <LayoutGrid size={16} aria-hidden="true" /> Simple
        </button>
        <button
          type="button"
          className={board ? "on" : undefined}
          aria-pressed={board}
          title="Compartiments : des boîtes que tu places librement sur la page"
          disabled={!board && toggle === undefined}
          onClick={board ? undefined : toggle}
        >
          <LayoutDashboard size={16} aria-hidden="true" /> Compartiments
        </button>
      </div>
    </>
  );
}

function EditingSwitch() {
  const editing = useFrameSlots().editing;
  const on = editing?.on === true;
  return (
    <>
      <button
        type="button"
        className={on ? "on" : undefined}
        aria-pressed={on}
        disabled={editing === undefined}
        onClick={editing?.toggle}
      >
        {on ? <Check size={16} aria-hidden="true" /> : <Pencil size={16} aria-hidden="true" />}
        {on ? " Terminer" : " Organiser"}
      </button>
      {on && (
        <button
          type="button"
          title="Remettre la mise en page par défaut"
          aria-label="Remettre la mise en page par défaut"
          onClick={editing?.reset}
        >
          <RotateCcw size={16} aria-hidden="true" />
        </button>
      )}
    </>
  );
}

export function TopBar() {
  const root = useRoot();
  const frame = useFrameState();
  const slots = useFrameSlots();
  const board = root.data.boardOn === true;
  const visibility = topBarVisibility(frame.transparent, frame.topOnDemand, root.data.hideTop === true, frame.topPeek);
  const className = "bar" + (visibility === "hidden" ? " hidden" : "") + (visibility === "peek" ? " peek" : "");

  // A peeking bar goes away when the pointer leaves it, unless the search
  // field has the focus (the user is typing in it).
  const onLeave =
    visibility === "peek"
      ? () => {
          if (document.activeElement !== null && document.activeElement === frame.searchField.current) return;
          frame.setTopPeek(false);
        }
      : undefined;

  return (
    <header className={className} onMouseLeave={onLeave}>
      <SearchBox />
      <NewMenu board={board} />
      <ViewSwitch board={board} />
      {board && slots.layoutMenu}
      {board && <EditingSwitch />}
      {root.settings.sidebar === SIDEBAR_HIDDEN && (
        <button type="button" title="Personnalisation" aria-label="Personnalisation" onClick={() => root.openSettings()}>
          <Palette size={16} aria-hidden="true" />
        </button>
      )}
    </header>
  );
}
