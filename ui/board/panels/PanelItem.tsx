// One compartment on the board, with its header (title or tabs, and its
// buttons), its body, its resize grip and, for a rolled zone, the wallpaper
// laid behind it. It draws and hands every press to the board's actions; the
// board and its drag own what the pointer is doing.

import {
  ArrowRightLeft,
  ChevronDown,
  ChevronRight,
  LinkOff,
  Lock,
  LockOpen,
  Pencil,
  SendToBack,
  X,
} from "lucide-react";
import {
  memo,
  useLayoutEffect,
  useMemo,
  useRef,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import type { Panel, ZoneMask } from "../../core/types";
import { cellBox, gridRect, round, ROW_PX, type Box, type Rect } from "../model/geometry";
import { kindIcon } from "../kinds";
import { boxStyle, placeElement } from "./elementBox";

export type { ZoneMask };

const COLOR = /^#[0-9a-fA-F]{6}$/;

function colorOf(p: Panel): string | undefined {
  return typeof p.color === "string" && COLOR.test(p.color) ? p.color : undefined;
}

function titleOf(p: Panel): string {
  return typeof p.title === "string" && p.title !== "" ? p.title : "Sans titre";
}

function HeadButton(props: {
  title: string;
  label: string;
  /** The delete button: held back (dimmer) and red under the pointer. */
  remove?: boolean;
  pressed?: boolean;
  disabled?: boolean;
  onClick: (e: React.MouseEvent<HTMLButtonElement>) => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={props.remove === true ? "pbtn pdel" : "pbtn"}
      title={props.title}
      aria-label={props.label}
      aria-pressed={props.pressed}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

/** The wallpaper behind a rolled zone, over its whole unrolled box in whole device pixels. */
function ZoneMaskLayer(props: {
  p: Panel;
  rect: Rect;
  cw: number;
  mask: ZoneMask & { L: number; T: number };
  onPatch: (id: string, patch: Partial<Panel>) => void;
}) {
  const { p, rect, cw, mask } = props;
  const left = round(mask.L + rect.x * cw + 4) - round(mask.L);
  const top = round(mask.T + rect.y * ROW_PX + 4) - round(mask.T);
  const style = {
    left: `${left}px`,
    top: `${top}px`,
    width: `${round(rect.w * cw - 8)}px`,
    height: `${round(rect.h * ROW_PX - 8)}px`,
    backgroundImage: `url(${JSON.stringify(mask.url)})`,
    backgroundRepeat: "no-repeat",
    backgroundSize: `${round(mask.w)}px ${round(mask.h)}px`,
    backgroundPosition: `${round(mask.ox - (round(mask.L) + left))}px ${round(mask.oy - (round(mask.T) + top))}px`,
  } as CSSProperties;
  return (
    <div
      className="zmask"
      data-panel={p.id}
      title="Zone réduite : double-clic pour la rouvrir"
      style={style}
      onDoubleClick={() => props.onPatch(p.id, { collapsed: false })}
    />
  );
}

export interface PanelActions {
  startDrag: (e: ReactPointerEvent, p: Panel, mode: "move" | "resize") => void;
  enter: (p: Panel) => void;
  leave: (p: Panel) => void;
  roll: (p: Panel) => void;
  edit: (p: Panel) => void;
  detach: (id: string) => void;
  remove: (id: string) => void;
  send: (e: React.MouseEvent<HTMLButtonElement>, p: Panel) => void;
  back: (id: string) => void;
  lock: (p: Panel) => void;
  tab: (id: string) => void;
  patch: (id: string, patch: Partial<Panel>) => void;
  front: (id: string) => void;
}

interface PanelItemProps {
  p: Panel;
  members: Panel[];
  cw: number;
  editing: boolean;
  lockAll: boolean;
  isPeek: boolean;
  lifted: boolean;
  flash: boolean;
  mark: "mergeable" | "mergewait" | null;
  /** The member that was just merged, while the group shows it. */
  freshId: string | null;
  badgeText: string | number | undefined;
  canSend: boolean;
  canDetach: boolean;
  canEdit: boolean;
  canRemove: boolean;
  mask: (ZoneMask & { L: number; T: number }) | null;
  /** The part of its box that covers a compartment beneath it, relative to that box. */
  cover: Box | null;
  actions: { current: PanelActions };
  renderBody: (panel: Panel) => ReactNode;
}

function samePanelItem(a: PanelItemProps, b: PanelItemProps): boolean {
  for (const k of Object.keys(a) as (keyof PanelItemProps)[]) {
    if (k === "members") continue;
    if (a[k] !== b[k]) return false;
  }
  return a.members.length === b.members.length && a.members.every((m, i) => m === b.members[i]);
}

const noDrag = (e: ReactPointerEvent) => e.stopPropagation();

/** One displayed compartment (with its tabs); drawn again only when what it shows changes. */
export const PanelItem = memo(function PanelItem(props: PanelItemProps) {
  const { p, members, cw, editing, lockAll, isPeek, flash, mark, freshId, badgeText, mask, renderBody } = props;
  const act = props.actions;
  const tabbed = members.length > 1;
  const locked = lockAll || members.some((m) => m.locked === true);
  // A move takes the whole tab group, so one locked member holds the group;
  // a deletion takes only the shown tab, which its own lock alone protects.
  const removable = !lockAll && p.locked !== true;
  const rect = gridRect(p);
  const rolled = p.collapsed === true && !editing && !isPeek;
  const box = cellBox(rect, cw, rolled);
  const header = (typeof p.title === "string" && p.title !== "") || editing || p.collapsed === true || tabbed;
  const Icon = kindIcon(p.kind);
  const cls = ["panel", `kind-${String(p.kind)}`];
  if (editing) cls.push("editing");
  if (rolled) cls.push("rolled");
  if (isPeek) cls.push("peek");
  if (props.lifted) cls.push("lifted");
  if (flash) cls.push("flash");
  if (p.kind === "zone") cls.push(`zs-${typeof p.zstyle === "string" ? p.zstyle : "couleur"}`);
  if (mark) cls.push(mark);
  if (freshId !== null) cls.push("merged");
  if (tabbed) cls.push("tabbed");
  if (locked) cls.push("locked");
  const style = { ...boxStyle(box), "--pc": colorOf(p) ?? "transparent" } as CSSProperties;
  const tiles = p.kind === "tiles";
  const body = useMemo(() => renderBody(p), [renderBody, p]);
  // A drag places the element itself; when it ends, the element takes the
  // box drawn here again (the document may have refused the last move).
  const ref = useRef<HTMLDivElement>(null);
  const wasLifted = useRef(false);
  useLayoutEffect(() => {
    if (wasLifted.current && !props.lifted && ref.current) placeElement(ref.current, box);
    wasLifted.current = props.lifted;
  });
  return (
    <>
      {mask && rolled && <ZoneMaskLayer p={p} rect={rect} cw={cw} mask={mask} onPatch={(id, patch) => act.current.patch(id, patch)} />}
      <div
        ref={ref}
        className={cls.join(" ")}
        data-panel={p.id}
        style={style}
        onPointerDownCapture={() => act.current.front(p.id)}
        onMouseEnter={() => act.current.enter(p)}
        onMouseLeave={() => act.current.leave(p)}
      >
        {props.cover && <div className="pcover" style={boxStyle(props.cover)} aria-hidden="true" />}
        {header ? (
          <div className="phead" onPointerDown={(e) => act.current.startDrag(e, p, "move")}>
            {tabbed ? (
              <div className="ptabs" role="tablist">
                {members.map((m) => {
                  const MIcon = kindIcon(m.kind);
                  return (
                    <button
                      key={m.id}
                      type="button"
                      role="tab"
                      aria-selected={m.id === p.id}
                      className={"ptab" + (m.id === p.id ? " on" : "") + (freshId === m.id ? " fresh" : "")}
                      style={{ "--tc": colorOf(m) ?? "var(--accent)" } as CSSProperties}
                      data-tabof={m.id}
                      title={titleOf(m)}
                      onPointerDown={noDrag}
                      onClick={() => act.current.tab(m.id)}
                    >
                      <MIcon size={14} aria-hidden="true" />
                      <span>{titleOf(m)}</span>
                    </button>
                  );
                })}
              </div>
            ) : (
              <div className="ptitle">
                {colorOf(p) && <span className="pdot" aria-hidden="true" />}
                <Icon size={15} aria-hidden="true" />
                <span className="ptext">{titleOf(p)}</span>
                {badgeText !== undefined && <span className="pbadge">{badgeText}</span>}
              </div>
            )}
            <div className="pacts" onPointerDown={noDrag}>
              <HeadButton
                title={p.collapsed === true ? "Dérouler" : "Réduire"}
                label={p.collapsed === true ? "Dérouler" : "Réduire"}
                onClick={() => act.current.roll(p)}
              >
                {p.collapsed === true ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
              </HeadButton>
              <HeadButton title="Modifier" label="Modifier le compartiment" disabled={!props.canEdit} onClick={() => act.current.edit(p)}>
                <Pencil size={14} />
              </HeadButton>
              {tabbed && props.canDetach && (
                <HeadButton title="Sortir cet onglet du groupe" label="Sortir cet onglet du groupe" onClick={() => act.current.detach(p.id)}>
                  <LinkOff size={14} />
                </HeadButton>
              )}
              {!editing && removable && (
                <HeadButton title="Supprimer ce compartiment" label="Supprimer le compartiment" remove disabled={!props.canRemove} onClick={() => act.current.remove(p.id)}>
                  <X size={14} />
                </HeadButton>
              )}
              {editing && props.canSend && (
                <HeadButton title="Envoyer vers un autre écran" label="Envoyer vers un autre écran" onClick={(e) => act.current.send(e, p)}>
                  <ArrowRightLeft size={14} />
                </HeadButton>
              )}
              {editing && (
                <HeadButton title="Envoyer derrière les autres" label="Envoyer derrière les autres" onClick={() => act.current.back(p.id)}>
                  <SendToBack size={14} />
                </HeadButton>
              )}
              {editing && !lockAll && (
                <HeadButton
                  title={p.locked === true ? "Déverrouiller" : "Verrouiller (ne plus pouvoir le déplacer)"}
                  label={p.locked === true ? "Déverrouiller le compartiment" : "Verrouiller le compartiment"}
                  pressed={p.locked === true}
                  onClick={() => act.current.lock(p)}
                >
                  {p.locked === true ? <Lock size={14} /> : <LockOpen size={14} />}
                </HeadButton>
              )}
              {editing && removable && (
                <HeadButton title="Supprimer" label="Supprimer le compartiment" remove disabled={!props.canRemove} onClick={() => act.current.remove(p.id)}>
                  <X size={14} />
                </HeadButton>
              )}
            </div>
          </div>
        ) : (
          <>
            <div className="pgrip" title="Déplacer" onPointerDown={(e) => act.current.startDrag(e, p, "move")} />
            {removable && (
              <button
                type="button"
                className="pdel floating"
                title="Supprimer ce compartiment"
                aria-label="Supprimer le compartiment"
                disabled={!props.canRemove}
                onPointerDown={noDrag}
                onClick={() => act.current.remove(p.id)}
              >
                <X size={14} />
              </button>
            )}
          </>
        )}
        <div className="pbody" data-pgroup={tiles ? String(p.source ?? "") : undefined}>
          {body}
        </div>
        <div className="presize" title="Redimensionner" onPointerDown={(e) => act.current.startDrag(e, p, "resize")} />
      </div>
    </>
  );
}, samePanelItem);
