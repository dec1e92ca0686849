// The rules engine of the main window: one pass at start, then one every
// three seconds. A rule acts when it becomes the pick, so a layout chosen by
// hand stays until the pick changes; an edit of the rules forgets the pick so
// that it acts again at the next pass. While no rule can act (none is on for
// a layout that exists, or the rules are turned off) the passes stop, and the
// pick is forgotten as a pass would; they start again, with a pass at once,
// as soon as one can.

import { useCallback, useEffect, useRef } from "react";
import { command } from "../../core/commands";
import type { DataDocument, DataUpdate } from "../../core/types";
import { isAlreadyPicked, layoutList, withLayoutPicked } from "../layouts/logic";
import { OWN_EXECUTABLE, pickLayoutRule, rulesOf, rulesTickMs } from "./logic";

export interface LayoutRulesOptions {
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  /** Only the main window runs the engine. */
  enabled: boolean;
  /** The time of a pass (tests). */
  now?: () => Date;
  /** Starts the periodic pass; returns how to stop it (tests). */
  every?: (run: () => void, ms: number) => () => void;
  /** The executable in front, in lower case (tests). */
  activeApp?: () => Promise<string | null>;
}

const realEvery = (run: () => void, ms: number) => {
  const timer = setInterval(run, ms);
  return () => clearInterval(timer);
};
const realNow = () => new Date();

/** The rules a pass weighs: those that are on for a layout that exists; none while the rules are off. */
function candidateRules(doc: DataDocument) {
  if (doc.autoOff === true) return [];
  const ids = new Set(layoutList(doc).map((l) => l.id));
  return rulesOf(doc).filter((r) => r.on && ids.has(r.layoutId));
}
const realActiveApp = () => command("active_app");

/** Runs the engine while `enabled`; returns the function that forgets the last pick. */
export function useLayoutRules({ data, setData, enabled, now = realNow, every = realEvery, activeApp = realActiveApp }: LayoutRulesOptions): () => void {
  const doc = useRef(data);
  doc.current = data;
  const lastRuleId = useRef<string | null | undefined>(undefined);
  const lastActiveApp = useRef<string | null>(null);
  const busy = useRef(false);
  const deps = useRef({ setData, now, activeApp });
  deps.current = { setData, now, activeApp };

  const pass = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      const candidates = candidateRules(doc.current);
      if (candidates.length === 0) {
        lastRuleId.current = undefined;
        return;
      }
      if (candidates.some((r) => r.app.trim() !== "")) {
        let app: unknown = null;
        try {
          app = await deps.current.activeApp();
        } catch {
          app = null;
        }
        if (typeof app === "string" && app !== OWN_EXECUTABLE) lastActiveApp.current = app;
      }
      const pick = pickLayoutRule(candidates, deps.current.now(), lastActiveApp.current);
      const id = pick?.id ?? null;
      if (id === lastRuleId.current) return;
      lastRuleId.current = id;
      if (pick !== undefined) {
        deps.current.setData((d) => (isAlreadyPicked(d, pick.layoutId) ? d : withLayoutPicked(d, pick.layoutId)));
      }
    } finally {
      busy.current = false;
    }
  }, []);

  const running = enabled && candidateRules(data).length > 0;
  useEffect(() => {
    if (!running) {
      lastRuleId.current = undefined;
      return;
    }
    void pass();
    return every(() => void pass(), rulesTickMs);
  }, [running, every, pass]);

  return useCallback(() => {
    lastRuleId.current = undefined;
  }, []);
}
