// The screens as the host lists them, read by each page that needs them when
// it opens and again whenever the host says the monitors changed.

import { useEffect, useState } from "react";
import { command, type ScreenInfo } from "./commands";
import { useShellEvent } from "./events";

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
