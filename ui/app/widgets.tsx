// Where the widgets plug into the board and the frame: their compartment
// bodies, their views for the compartment editor's "Affichage" chips, and
// the simple page's column.

import type { FrameSlots } from "../core/frame/slots";
import { panelBodies, quickActionChoices, viewVariantChoices } from "../board";
import { expandAgendaText, quickActions, reminderExpansion, viewVariants, WidgetColumn, widgetBodies } from "../widgets";

/** Hands the widgets' bodies and views to the board; calling it again changes nothing. */
export function installWidgets(): void {
  for (const [kind, body] of Object.entries(widgetBodies)) {
    panelBodies[kind as keyof typeof widgetBodies] = (panel, ctx) => body(panel, ctx.data, (patch) => ctx.board.patchPanel(panel.id, patch), ctx.board.editing);
  }
  Object.assign(viewVariantChoices, viewVariants);
  quickActionChoices.splice(0, quickActionChoices.length, ...quickActions.map(({ id, label }) => ({ id, label })));
  // The reminders read the agendas' events through the agenda's own expansion.
  reminderExpansion.expand = expandAgendaText;
}

/** What the widgets bring to the frame's slots. */
export const widgetSlots: FrameSlots = { widgets: <WidgetColumn /> };
