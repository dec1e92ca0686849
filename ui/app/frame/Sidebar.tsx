// The sidebar: the title, the compartments of the board (board mode) or the
// groups of the simple page, then settings, start with the session, export
// and import. In compact form every text label is left out.

import { Download, Palette, Plus, Power, Upload } from "lucide-react";
import { memo, type CSSProperties, type ReactNode } from "react";
import { kindIcon, panelLabel } from "../../board";
import { ALL_GROUP, FAVORITES_GROUP, compactGroupLabel, sidebarPanels } from "../../core/frame/logic";
import { useFrameSlots } from "../../core/frame/slots";
import { useFrameState } from "../../core/frame/useFrame";
import { isPlainObject } from "../../core/json";
import { useRoot } from "../../core/root";
import type { GroupMeta, Panel } from "../../core/types";

const ICON = 18;

function groupMetaOf(meta: unknown, name: string): GroupMeta {
  if (!isPlainObject(meta) || !Object.hasOwn(meta, name)) return {};
  const entry = meta[name];
  return isPlainObject(entry) ? (entry as GroupMeta) : {};
}

/**
 * The 3 px strip of an entry's colour along its left edge, drawn as an inset
 * shadow so it follows the entry's rounded corners cleanly.
 */
function colorEdge(color: string): CSSProperties {
  return { boxShadow: `inset 3px 0 0 ${color}` };
}

function colorOf(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

interface EntryProps {
  className?: string;
  title?: string;
  label: string;
  icon?: ReactNode;
  text: ReactNode;
  compact: boolean;
  style?: CSSProperties;
  pressed?: boolean;
  disabled?: boolean;
  group?: string;
  onClick?: () => void;
  onDoubleClick?: () => void;
}

/** One sidebar entry; in compact form only its icon (or short text) shows, and the label names it. */
function Entry({ className = "nav", title, label, icon, text, compact, style, pressed, disabled, group, onClick, onDoubleClick }: EntryProps) {
  return (
    <button
      type="button"
      className={className}
      title={title}
      aria-label={compact ? label : undefined}
      aria-pressed={pressed}
      disabled={disabled}
      data-group={group}
      style={style}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
    >
      {icon}
      {text !== null && <span className="navlabel">{text}</span>}
    </button>
  );
}

interface PanelEntryProps {
  panel: Panel;
  compact: boolean;
  /** The group a tile dropped on the entry goes to, when the compartment shows one. */
  dropGroup: string | undefined;
  reveal: ((panel: Panel) => void) | undefined;
}

/** One compartment's entry; drawn again only when its compartment or the form changes. */
const PanelEntry = memo(function PanelEntry({ panel, compact, dropGroup, reveal }: PanelEntryProps) {
  const Icon = kindIcon(panel.kind);
  const label = panelLabel(panel);
  const color = colorOf(panel.color);
  return (
    <Entry
      label={label}
      title={label + " — clique pour le retrouver" + (dropGroup !== undefined ? ", glisse une tuile dessus pour l'y mettre" : "")}
      icon={<Icon size={ICON} aria-hidden="true" />}
      text={compact ? null : label}
      compact={compact}
      group={dropGroup}
      style={color ? colorEdge(color) : undefined}
      disabled={reveal === undefined}
      onClick={reveal ? () => reveal(panel) : undefined}
    />
  );
});

function PanelEntries() {
  const { data } = useRoot();
  const frame = useFrameState();
  const slots = useFrameSlots();
  const groups = Array.isArray(data.groups) ? data.groups : [];
  const panels = sidebarPanels(data, frame.screenKey, frame.transparent);
  const reveal = slots.revealPanel;
  return (
    <>
      {panels.map((panel: Panel, index) => (
        <PanelEntry
          key={typeof panel.id === "string" ? panel.id : `#${index}`}
          panel={panel}
          compact={frame.compact}
          dropGroup={
            panel.kind === "tiles" && typeof panel.source === "string" && groups.includes(panel.source)
              ? panel.source
              : undefined
          }
          reveal={reveal}
        />
      ))}
      <Entry
        className="nav add"
        label="Compartiment"
        title="Nouveau compartiment"
        icon={<Plus size={ICON} aria-hidden="true" />}
        text={frame.compact ? null : "Compartiment"}
        compact={frame.compact}
        disabled={slots.newPanel === undefined}
        onClick={slots.newPanel}
      />
    </>
  );
}

function GroupEntries() {
  const { data } = useRoot();
  const frame = useFrameState();
  const slots = useFrameSlots();
  const groups = Array.isArray(data.groups) ? data.groups.filter((g): g is string => typeof g === "string") : [];
  const names = [ALL_GROUP, FAVORITES_GROUP, ...groups];
  const searching = frame.search !== "";
  return (
    <>
      {names.map((name, index) => {
        const real = index >= 2;
        const meta = real ? groupMetaOf(data.groupMeta, name) : {};
        const emoji = colorOf(meta.emoji);
        const color = colorOf(meta.color);
        const current = !searching && frame.group === name;
        const style: CSSProperties | undefined = color
          ? current
            ? { background: color }
            : colorEdge(color)
          : undefined;
        const editGroup = slots.editGroup;
        return (
          <Entry
            key={`${index}:${name}`}
            className={current ? "nav on" : "nav"}
            label={name}
            title={real ? name + " — double-clic pour modifier" : undefined}
            text={frame.compact ? compactGroupLabel(name, emoji) : emoji ? `${emoji} ${name}` : name}
            compact={frame.compact}
            style={style}
            group={name}
            onClick={() => frame.chooseGroup(name)}
            onDoubleClick={real && editGroup ? () => editGroup(name) : undefined}
          />
        );
      })}
      <Entry
        className="nav add"
        label="Groupe"
        title="Nouveau groupe"
        text={frame.compact ? "+" : "+ Groupe"}
        compact={frame.compact}
        disabled={slots.newGroup === undefined}
        onClick={slots.newGroup}
      />
    </>
  );
}

export interface SidebarProps {
  /** Drawn over the page because the hidden sidebar peeks. */
  peek: boolean;
}

export function Sidebar({ peek }: SidebarProps) {
  const root = useRoot();
  const frame = useFrameState();
  const { compact } = frame;
  const board = root.data.boardOn === true;
  const autostartOn = root.autostart.enabled;
  return (
    <aside
      className={peek ? "aside peek" : "aside"}
      aria-label="Barre latérale"
      onMouseLeave={peek ? () => frame.setSidePeek(false) : undefined}
    >
      <div className="brand" aria-label={compact ? "Ombrelune" : undefined}>
        {compact ? "N" : "Ombrelune"}
      </div>
      <nav className="navlist" aria-label={board ? "Compartiments" : "Groupes"}>
        {board ? <PanelEntries /> : <GroupEntries />}
      </nav>
      <div className="spacer" />
      <Entry
        label="Personnaliser"
        title="Personnalisation"
        icon={<Palette size={ICON} aria-hidden="true" />}
        text={compact ? null : "Personnaliser"}
        compact={compact}
        onClick={() => root.openSettings()}
      />
      <Entry
        className={autostartOn ? "nav on-ico" : "nav"}
        label="Lancer avec Windows"
        icon={<Power size={ICON} aria-hidden="true" />}
        text={compact ? null : "Lancer avec Windows"}
        compact={compact}
        pressed={autostartOn}
        onClick={() => void root.autostart.toggle()}
      />
      <Entry
        label="Exporter"
        icon={<Download size={ICON} aria-hidden="true" />}
        text={compact ? null : "Exporter"}
        compact={compact}
        onClick={() => void root.exportData()}
      />
      <Entry
        label="Importer"
        icon={<Upload size={ICON} aria-hidden="true" />}
        text={compact ? null : "Importer"}
        compact={compact}
        onClick={() => void root.importFromDialog()}
      />
    </aside>
  );
}
