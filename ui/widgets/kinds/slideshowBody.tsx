import { isPlainObject } from "../../core/json";
import { SlideshowWidget } from "../SlideshowWidget";
import type { BodyProps } from "./props";

export default function SlideshowBody({ panel }: BodyProps) {
  return <SlideshowWidget cfg={isPlainObject(panel.slide) ? panel.slide : {}} />;
}
