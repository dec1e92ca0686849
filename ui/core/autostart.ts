// Start with the session: the shell's entry that launches the program with
// "--hidden" when the user logs in.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "./commands";
import { notice } from "./dialogs";
import { shellOp } from "./shell";

export const AUTOSTART_FAILURE = "Démarrage automatique impossible : ";

async function isEnabled(): Promise<boolean> {
  return (await shellOp<unknown>("autostart", "is_enabled")) === true;
}

export interface AutostartSwitch {
  /** Whether the entry exists; false until the shell has answered. */
  enabled: boolean;
  /** Removes the entry when it exists, else creates it, then reads it back. */
  toggle: () => Promise<void>;
}

export function useAutostart(): AutostartSwitch {
  const [enabled, setEnabled] = useState(false);
  const current = useRef(false);
  const mounted = useRef(true);

  const keep = useCallback((on: boolean) => {
    current.current = on;
    if (mounted.current) setEnabled(on);
  }, []);

  useEffect(() => {
    mounted.current = true;
    isEnabled().then(keep, () => {});
    return () => {
      mounted.current = false;
    };
  }, [keep]);

  const toggle = useCallback(async () => {
    try {
      await shellOp("autostart", current.current ? "disable" : "enable");
      keep(await isEnabled());
    } catch (error) {
      notice(AUTOSTART_FAILURE + errorText(error));
    }
  }, [keep]);

  return { enabled, toggle };
}
