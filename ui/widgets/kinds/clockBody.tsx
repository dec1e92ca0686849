import { isPlainObject } from "../../core/json";
import type { ClockOptions } from "../clock";
import { ClockWidget } from "../ClockWidget";
import type { BodyProps } from "./props";

export default function ClockBody({ panel }: BodyProps) {
  return <ClockWidget opts={isPlainObject(panel.clock) ? (panel.clock as ClockOptions) : {}} />;
}
