import { worldClockOf } from "../worldclock";
import { WorldClockWidget } from "../WorldClockWidget";
import type { BodyProps } from "./props";

export default function WorldclockBody({ panel, patch, editing }: BodyProps) {
  return (
    <WorldClockWidget
      items={worldClockOf(panel.tzs)}
      onChange={(tzs) => patch({ tzs })}
      editing={editing === true}
      view={panel.vw}
      onView={(vw) => patch({ vw })}
    />
  );
}
