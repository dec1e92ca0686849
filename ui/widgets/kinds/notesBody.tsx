import { panelNotes } from "../content";
import { NotesWidget } from "../NotesWidget";
import type { BodyProps } from "./props";

export default function NotesBody({ panel, data, patch }: BodyProps) {
  return <NotesWidget value={panelNotes(panel, data)} onChange={(notes) => patch({ notes })} titled={false} />;
}
