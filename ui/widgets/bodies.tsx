// The bodies of the compartments this feature draws, by kind. Each kind's
// body is a module of its own (kinds/), loaded the first time a compartment
// of that kind is drawn: the page's first script carries none of them, and
// a document shows only the kinds it holds. Until its module is there a body
// is an empty box inside the compartment's frame, whose size the board sets,
// so nothing moves when it arrives. Each body is a view of its panel (and,
// for notes and tasks without their own, of the document) and writes only
// through `patch`, which changes that panel.

import { Component, Suspense, lazy, type ComponentType, type ReactNode } from "react";
import type { DataDocument, Panel, PanelKind } from "../core/types";
import type { BodyProps } from "./kinds/props";

export type WidgetBody = (
  panel: Panel,
  data: DataDocument,
  patch: (patch: Partial<Panel>) => void,
  /** The board's arrangement mode. */
  editing?: boolean,
) => ReactNode;

type BodyModule = Promise<{ default: ComponentType<BodyProps> }>;

/** Each kind's body module; a literal import each, so that every kind is a chunk of its own. */
export const bodyModules: Readonly<Partial<Record<PanelKind, () => BodyModule>>> = Object.freeze({
  clock: () => import("./kinds/clockBody"),
  notes: () => import("./kinds/notesBody"),
  todo: () => import("./kinds/todoBody"),
  agenda: () => import("./kinds/agendaBody"),
  month: () => import("./kinds/monthBody"),
  clipboard: () => import("./kinds/clipboardBody"),
  music: () => import("./kinds/musicBody"),
  actions: () => import("./kinds/actionsBody"),
  folder: () => import("./kinds/folderBody"),
  weather: () => import("./kinds/weatherBody"),
  system: () => import("./kinds/systemBody"),
  timer: () => import("./kinds/timerBody"),
  countdown: () => import("./kinds/countdownBody"),
  worldclock: () => import("./kinds/worldclockBody"),
  slideshow: () => import("./kinds/slideshowBody"),
});

/** Shown in place of a body whose module could not be read: only a damaged install does that. */
export const BODY_LOAD_FAILED =
  "Ce compartiment n'a pas pu être chargé : un fichier du programme manque ou est abîmé. Réinstaller Ombrelune devrait le réparer.";

/** Shown in place of the simple page's column when its module could not be read. */
export const COLUMN_LOAD_FAILED =
  "Les widgets n'ont pas pu être chargés : un fichier du programme manque ou est abîmé. Réinstaller Ombrelune devrait le réparer.";

/** Draws its children, or `message` once a module they load could not be read. */
export class LoadBoundary extends Component<{ message: string; children?: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error("Module non chargé :", error);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="widget">
        <p className="s-hint s-error" role="alert">
          {this.props.message}
        </p>
      </div>
    );
  }
}

/** A kind's body drawn once its module has loaded, and a notice if it cannot be. */
function lazyBody(load: () => BodyModule): WidgetBody {
  const View = lazy(load);
  return (panel, data, patch, editing) => (
    <LoadBoundary message={BODY_LOAD_FAILED}>
      <Suspense fallback={<div className="widget widget-pending" aria-busy="true" />}>
        <View panel={panel} data={data} patch={patch} editing={editing} />
      </Suspense>
    </LoadBoundary>
  );
}

/** Builds the record of bodies from modules; the page's record is `widgetBodies`. */
export function bodiesFrom(modules: Readonly<Partial<Record<PanelKind, () => BodyModule>>>): Partial<Record<PanelKind, WidgetBody>> {
  const out: Partial<Record<PanelKind, WidgetBody>> = {};
  for (const [kind, load] of Object.entries(modules)) out[kind as PanelKind] = lazyBody(load);
  return out;
}

export const widgetBodies: Readonly<Partial<Record<PanelKind, WidgetBody>>> = Object.freeze(bodiesFrom(bodyModules));
