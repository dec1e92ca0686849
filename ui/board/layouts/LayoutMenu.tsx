// The top bar's layout menu: the layouts, then the operations on the shown one.

import {
  Check,
  ChevronDown,
  Copy,
  LayoutTemplate,
  Link,
  Pencil,
  Plus,
  Save,
  Timer,
  Trash,
  Unlink,
  X,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useRef } from "react";
import { useEscapeCloses } from "../../core/escape";
import type { Layout } from "../../core/types";
import type { LayoutsApi } from "./useLayouts";
import "./layouts.css";

export interface LayoutMenuProps {
  layouts: readonly Layout[];
  api: LayoutsApi;
  /** This screen's name in per-screen mode, else null. */
  screenName: string | null;
  openTemplates?: () => void;
  openRules?: () => void;
  /** Saving a layout as a template; the entry stays disabled without it. */
  saveAsTemplate?: () => void;
}

/** The menu's button text: the screen's name before the layout's when they differ. */
export function layoutButtonLabel(screenName: string | null, layoutName: string | undefined): string {
  const name = layoutName === undefined || layoutName === "" ? "Disposition" : layoutName;
  return screenName !== null && screenName !== "" && screenName !== layoutName ? screenName + " · " + name : name;
}

export function LayoutMenu({ layouts, api, screenName, openTemplates, openRules, saveAsTemplate }: LayoutMenuProps) {
  const { menuOpen: open, setMenuOpen } = api;
  const wrap = useRef<HTMLDivElement | null>(null);
  const current = layouts.find((l) => l.id === api.currentId);
  const several = layouts.length >= 2;
  useEscapeCloses(open, () => setMenuOpen(false));

  // A press anywhere outside the menu and its button closes it.
  useEffect(() => {
    if (!open) return;
    const onDown = (event: PointerEvent) => {
      if (wrap.current && event.target instanceof Node && wrap.current.contains(event.target)) return;
      setMenuOpen(false);
    };
    document.addEventListener("pointerdown", onDown, true);
    return () => document.removeEventListener("pointerdown", onDown, true);
  }, [open, setMenuOpen]);

  // An entry that asks something runs once the menu has been drawn as it is:
  // a prompt holds the page until it is answered.
  const later = (action: () => unknown) => () => requestAnimationFrame(() => setTimeout(() => void action(), 0));

  const entry = (label: string, Icon: LucideIcon, action: (() => unknown) | undefined, extra: { title?: string; danger?: boolean; disabled?: boolean } = {}) => (
    <button
      type="button"
      role="menuitem"
      className={extra.danger ? "danger" : undefined}
      title={extra.title}
      disabled={action === undefined || extra.disabled === true}
      onClick={action}
    >
      <Icon size={16} aria-hidden="true" />
      {label}
    </button>
  );
  const closing = (action: (() => void) | undefined) =>
    action &&
    (() => {
      setMenuOpen(false);
      action();
    });

  return (
    <div className="lwrap" ref={wrap}>
      {/* No tooltip while the menu is open: it would be drawn over the menu's first entry, right under the button. */}
      <button
        type="button"
        title={open ? undefined : "Changer de disposition"}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setMenuOpen(!open)}
      >
        {layoutButtonLabel(screenName, current?.name)} <ChevronDown size={16} aria-hidden="true" />
      </button>
      {open && (
        <>
          <div className="lclose" aria-hidden="true" onClick={() => setMenuOpen(false)} />
          <div className="lmenu" role="menu" aria-label="Dispositions">
            {layouts.map((l) => (
              <div key={l.id} className={l.id === api.currentId ? "lrow cur" : "lrow"}>
                <button type="button" role="menuitemradio" aria-checked={l.id === api.currentId} onClick={() => api.chooseLayout(l.id)}>
                  {l.id === api.currentId ? <Check size={16} aria-hidden="true" /> : <span className="ico-gap" aria-hidden="true" />}
                  {typeof l.name === "string" ? l.name : ""}
                </button>
                {several && (
                  <button
                    type="button"
                    className="lx"
                    aria-label={"Supprimer " + l.name}
                    title="Supprimer cette disposition"
                    onClick={later(() => api.deleteLayout(l.id))}
                  >
                    <X size={14} aria-hidden="true" />
                  </button>
                )}
              </div>
            ))}
            <hr className="lsep" />
            {entry(" Nouvelle (vide)", Plus, later(() => api.addLayout(false)))}
            {entry(" Dupliquer celle-ci", Copy, later(() => api.addLayout(true)))}
            {entry(" Appliquer un modèle…", LayoutTemplate, closing(openTemplates))}
            {entry(" Renommer", Pencil, later(api.renameLayout))}
            {entry(" Règles automatiques…", Timer, closing(openRules))}
            {entry(" Enregistrer comme modèle…", Save, closing(saveAsTemplate), {
              title: "Garde cette disposition (et son apparence liée) dans la liste des modèles",
            })}
            {entry(current?.look !== undefined ? "Délier l'apparence" : "Lier l'apparence actuelle", current?.look !== undefined ? Unlink : Link, api.toggleLayoutLook, {
              title: "Le thème, la couleur et le fond suivront cette disposition quand tu la choisis",
            })}
            {entry(" Supprimer celle-ci", Trash, later(() => api.deleteLayout()), { danger: true, disabled: !several })}
          </div>
        </>
      )}
    </div>
  );
}
