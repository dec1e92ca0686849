// The bodies of the compartments this feature draws, by kind. Each is a
// view of its panel (and, for notes and tasks without their own, of the
// document) and writes only through `patch`, which changes that panel.

import type { ReactNode } from "react";
import { isPlainObject } from "../core/json";
import type { DataDocument, Panel, PanelKind } from "../core/types";
import { ClockWidget } from "./ClockWidget";
import type { ClockOptions } from "./clock";
import { panelNotes, panelTodos } from "./content";
import { FolderView } from "./folder/FolderView";
import { folderFieldsOf } from "./folder/logic";
import { NotesWidget } from "./NotesWidget";
import { TodoWidget } from "./TodoWidget";

export type WidgetBody = (panel: Panel, data: DataDocument, patch: (patch: Partial<Panel>) => void) => ReactNode;

export const widgetBodies: Readonly<Partial<Record<PanelKind, WidgetBody>>> = Object.freeze({
  clock: (panel) => <ClockWidget opts={isPlainObject(panel.clock) ? (panel.clock as ClockOptions) : {}} />,
  notes: (panel, data, patch) => <NotesWidget value={panelNotes(panel, data)} onChange={(notes) => patch({ notes })} />,
  todo: (panel, data, patch) => <TodoWidget todos={panelTodos(panel, data)} onChange={(todos) => patch({ todos })} />,
  folder: (panel, _data, patch) => (
    <FolderView
      {...folderFieldsOf(panel)}
      onView={(view) => patch({ view })}
      onPins={(fPins) => patch({ fPins })}
      onHide={(fHide) => patch({ fHide })}
    />
  ),
});
