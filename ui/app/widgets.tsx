// Where the widgets plug into the board and the frame: their compartment
// bodies, their views for the compartment editor's "Affichage" chips, and
// the simple page's column.

import type { FrameSlots } from "../core/frame/slots";
import { viewVariantChoices } from "../board/editors";
import { panelBodies } from "../board/panels/BoardView";
import { widgetBodies } from "../widgets/bodies";
import { viewVariants } from "../widgets/views";
import { WidgetColumn } from "../widgets/WidgetColumn";

/** Hands the widgets' bodies and views to the board; calling it again changes nothing. */
export function installWidgets(): void {
  for (const [kind, body] of Object.entries(widgetBodies)) {
    panelBodies[kind as keyof typeof widgetBodies] = (panel, ctx) => body(panel, ctx.data, (patch) => ctx.board.patchPanel(panel.id, patch));
  }
  Object.assign(viewVariantChoices, viewVariants);
}

/** What the widgets bring to the frame's slots. */
export const widgetSlots: FrameSlots = { widgets: <WidgetColumn /> };
