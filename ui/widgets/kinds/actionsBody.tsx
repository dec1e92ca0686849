import { QuickActionsWidget } from "../QuickActionsWidget";
import type { BodyProps } from "./props";

export default function ActionsBody({ panel }: BodyProps) {
  return <QuickActionsWidget shown={panel.qa} />;
}
