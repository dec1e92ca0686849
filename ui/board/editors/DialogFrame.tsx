// The frame of every dialog: a full-window overlay holding one box with a
// header (optional icon, title, close button) and the dialog's own content.
// It holds the keyboard while open (see modalFocus).

import { createElement, isValidElement, useEffect, useRef, type KeyboardEvent, type ReactElement, type ReactNode } from "react";
import { X, type LucideIcon } from "lucide-react";
import { command, quietly } from "../../core/commands";
import { isTextField, useEscapeCloses } from "../../core/escape";
import { shellOp } from "../../core/shell";
import { useModalFocus } from "../../core/modalFocus";
import "./editors.css";

export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  children?: ReactNode;
  /** The wider box. */
  wide?: boolean;
  /** A header icon: a lucide icon component or a ready element. */
  icon?: LucideIcon | ReactElement;
  /** Keeps the dialog open on a click outside its box (only its buttons close it). */
  keep?: boolean;
  /** Enter in one of the dialog's one-line text fields (that did not take the key itself) runs this: the dialog's main button. */
  onEnter?: () => void;
}

function enterSubmits(event: KeyboardEvent<HTMLDivElement>): boolean {
  if (event.key !== "Enter" || event.defaultPrevented || event.nativeEvent.isComposing) return false;
  const t = event.target;
  return t instanceof HTMLInputElement && isTextField(t);
}

function headerIcon(icon: DialogFrameProps["icon"]): ReactNode {
  if (icon === undefined) return null;
  return <span className="dicon">{isValidElement(icon) ? icon : createElement(icon as LucideIcon, { size: 18 })}</span>;
}

/**
 * While the dialog is open the host keeps its window above every other
 * program's window (a board at the bottom in desktop mode included), and
 * puts it back once the last one closes.
 */
function useKeptInSight(): void {
  useEffect(() => {
    let live = true;
    let label: string | null = null;
    shellOp<string>("window", "label").then(
      (own) => {
        if (!live) return;
        label = own;
        quietly(command("board_dialog", { label: own, open: true }));
      },
      () => {},
    );
    return () => {
      live = false;
      if (label !== null) quietly(command("board_dialog", { label, open: false }));
    };
  }, []);
}

export function DialogFrame({ title, onClose, children, wide, icon, keep, onEnter }: DialogFrameProps) {
  useEscapeCloses(true, onClose);
  useKeptInSight();
  const box = useRef<HTMLDivElement>(null);
  useModalFocus(box);
  return (
    <div className="overlay center" onClick={keep ? undefined : () => onClose()}>
      <div
        ref={box}
        className={wide ? "dialog wide" : "dialog"}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onClick={(event) => event.stopPropagation()}
        onKeyDown={
          onEnter &&
          ((event) => {
            if (!enterSubmits(event)) return;
            event.preventDefault();
            onEnter();
          })
        }
      >
        <header>
          {headerIcon(icon)}
          <h2>{title}</h2>
          <button type="button" className="s-close" aria-label="Fermer" title="Fermer" onClick={() => onClose()}>
            <X size={16} />
          </button>
        </header>
        {children}
      </div>
    </div>
  );
}
