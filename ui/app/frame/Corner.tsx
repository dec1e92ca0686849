// The corner at the bottom right: a small round button that opens a menu to
// show or hide the bars, switch desktop mode, add a compartment and open the
// settings.

import { Check, Menu, Monitor, Palette, PanelLeft, PanelTop, Plus, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useFrameSlots } from "../../core/frame/slots";
import { useFrameState } from "../../core/frame/useFrame";
import { useRoot } from "../../core/root";

interface ItemProps {
  icon: LucideIcon;
  children: ReactNode;
  /** A check item: on or off; a plain item otherwise. */
  checked?: boolean;
  disabled?: boolean;
  onClick?: () => void;
}

function Item({ icon: Icon, children, checked, disabled, onClick }: ItemProps) {
  const check = checked !== undefined;
  return (
    <button
      type="button"
      role={check ? "menuitemcheckbox" : "menuitem"}
      aria-checked={check ? checked : undefined}
      className="lrow"
      disabled={disabled}
      onClick={onClick}
    >
      <Icon size={16} aria-hidden="true" />
      {children}
      {check && <span className="tick">{checked && <Check size={14} aria-hidden="true" />}</span>}
    </button>
  );
}

export function Corner() {
  const root = useRoot();
  const frame = useFrameState();
  const slots = useFrameSlots();
  const { data } = root;
  const close = () => frame.setCornerOpen(false);
  const newPanel = slots.newPanel;
  return (
    <div className="chrome">
      {frame.cornerOpen && (
        <div className="chrome-menu" role="menu" aria-label="Barres et affichage" onMouseLeave={close}>
          <Item icon={PanelLeft} checked={!frame.sidebarHidden} onClick={frame.toggleSidebar}>
            {" Barre latérale "}
            <kbd>Ctrl+B</kbd>
          </Item>
          <Item icon={PanelTop} checked={data.hideTop !== true} onClick={frame.toggleTopBar}>
            {" Barre du haut "}
            <kbd>Ctrl+J</kbd>
          </Item>
          <Item icon={Monitor} checked={data.desktopMode === true} onClick={frame.toggleDesktopMode}>
            {" Mode bureau"}
          </Item>
          {data.boardOn === true && (
            <Item
              icon={Plus}
              disabled={newPanel === undefined}
              onClick={() => {
                close();
                newPanel?.();
              }}
            >
              {" Nouveau compartiment"}
            </Item>
          )}
          <Item
            icon={Palette}
            onClick={() => {
              close();
              root.openSettings();
            }}
          >
            {" Personnaliser"}
          </Item>
        </div>
      )}
      {data.hideCorner !== true && (
        <button
          type="button"
          className="chrome-btn"
          // No tooltip while the menu is open: it would be drawn over the
          // menu's last entry, right above the button.
          title={frame.cornerOpen ? undefined : "Afficher / masquer les barres"}
          aria-label="Afficher ou masquer les barres"
          aria-expanded={frame.cornerOpen}
          onClick={() => frame.setCornerOpen(!frame.cornerOpen)}
        >
          <Menu size={16} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
