import { AgendaPanel } from "../agenda/panels";
import type { BodyProps } from "./props";

export default function AgendaBody({ panel, patch }: BodyProps) {
  return <AgendaPanel view={panel.vw} onView={(vw) => patch({ vw })} />;
}
