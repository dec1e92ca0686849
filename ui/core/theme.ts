// Where the effective settings reach the page's root element. The appearance
// engine (custom properties and data attributes for the stylesheet) is not
// built yet: until it is, applying a theme writes nothing.

import type { Settings } from "./settings";

export function applyTheme(_settings: Settings): void {}
