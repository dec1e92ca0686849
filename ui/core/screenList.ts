// The screens as the host lists them, read once by each page that needs them.

import { useEffect, useState } from "react";
import { command, type ScreenInfo } from "./commands";

/** The screens, listed once; [] until they arrive or when listing fails. */
export function useScreenList(): readonly ScreenInfo[] {
  const [screens, setScreens] = useState<readonly ScreenInfo[]>([]);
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
  }, []);
  return screens;
}
