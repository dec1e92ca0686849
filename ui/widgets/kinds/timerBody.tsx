import { isPlainObject } from "../../core/json";
import { TimerWidget } from "../TimerWidget";
import type { BodyProps } from "./props";

export default function TimerBody({ panel, patch }: BodyProps) {
  return <TimerWidget cfg={isPlainObject(panel.timer) ? panel.timer : {}} onChange={(timer) => patch({ timer })} />;
}
