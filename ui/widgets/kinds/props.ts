// What every kind's body module draws from: its panel, the document (notes
// and tasks without their own read it), the writer of that panel, and the
// board's arrangement mode.

import type { DataDocument, Panel } from "../../core/types";

export interface BodyProps {
  panel: Panel;
  data: DataDocument;
  patch: (patch: Partial<Panel>) => void;
  editing?: boolean;
}
