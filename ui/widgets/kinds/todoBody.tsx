import { panelTodos } from "../content";
import { TodoWidget } from "../TodoWidget";
import type { BodyProps } from "./props";

export default function TodoBody({ panel, data, patch }: BodyProps) {
  return <TodoWidget todos={panelTodos(panel, data)} onChange={(todos) => patch({ todos })} />;
}
