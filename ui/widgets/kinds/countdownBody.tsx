import { countdownsOf } from "../countdown";
import { CountdownWidget } from "../CountdownWidget";
import type { BodyProps } from "./props";

export default function CountdownBody({ panel, patch, editing }: BodyProps) {
  return (
    <CountdownWidget
      items={countdownsOf(panel.countdown)}
      onChange={(countdown) => patch({ countdown })}
      editing={editing === true}
      view={panel.vw}
      size={panel.vsz}
      onView={(vw) => patch({ vw })}
    />
  );
}
