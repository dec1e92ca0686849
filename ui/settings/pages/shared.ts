// What the settings pages share: the settings they show with the patch they
// write back, and the on/off control.
//
// The pages paint stored colours and pictures, which an imported document
// may have set to anything: each is painted only as the appearance engine
// takes it (a "#rrggbb" colour, a safe image address), else as what the
// engine draws in its place.

import type { Settings } from "../../core/settings";
import type { SwitchControl } from "../AboutSection";

/** The settings a page shows and the patch it writes back. */
export interface SettingsValues {
  s: Settings & Record<string, unknown>;
  onChange: (patch: Partial<Settings> & Record<string, unknown>) => void;
}

/** The on/off control of the pages; `disabled` greys it out. */
export type PageSwitch = SwitchControl extends React.ComponentType<infer P>
  ? React.ComponentType<P & { disabled?: boolean }>
  : never;
