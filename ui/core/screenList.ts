// The screens as the host lists them, read by each page that needs them when
// it opens and again whenever the host says the monitors changed; and the
// screen the main window shows on.

import { useEffect, useState } from "react";
import { command, type ScreenInfo } from "./commands";
import { useShellEvent } from "./events";
import type { DataDocument } from "./types";

/** The primary screen's key, else the empty text. */
export function primaryScreenKey(screens: readonly ScreenInfo[]): string {
  return screens.find((s) => s.primary)?.key ?? "";
}

/** The main window's screen: the document's `screen`, else the primary screen's key, else "". */
export function mainScreenKey(doc: DataDocument, screens: readonly ScreenInfo[]): string {
  if (typeof doc.screen === "string" && doc.screen !== "") return doc.screen;
  return primaryScreenKey(screens);
}

/** The screens; [] until they arrive or when listing fails. */
export function useScreenList(): readonly ScreenInfo[] {
  const [screens, setScreens] = useState<readonly ScreenInfo[]>([]);
  const [changes, setChanges] = useState(0);
  useShellEvent("screens-changed", () => setChanges((n) => n + 1));
  useEffect(() => {
    let live = true;
    command("list_screens").then(
      (list) => {
        if (live && Array.isArray(list)) setScreens(list);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [changes]);
  return screens;
}
