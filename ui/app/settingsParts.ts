// What the root builds for the settings pages of other features, handed to
// the settings (the standalone window and the overlay read it alike). It
// stays with the root: the settings themselves are loaded when first shown.

import { createContext } from "react";
import type { TemplateSettingsProps } from "../board";
import type { ZoneSettingsProps } from "../zones";

export interface RootSettingsParts {
  zp?: ZoneSettingsProps;
  tplProps?: TemplateSettingsProps;
}

export const RootSettingsPartsContext = createContext<RootSettingsParts>({});
