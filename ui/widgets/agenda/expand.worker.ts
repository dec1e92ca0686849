// The page's expansion worker: parses and expands agenda texts away from
// the page's thread, one message of jobs at a time.

import { expandIcs, loadBudget } from "./expand";
import type { ExpandReply, ExpandRequest, ExpandResult } from "./runner";

const scope = self as unknown as {
  addEventListener(type: "message", listener: (event: MessageEvent<ExpandRequest>) => void): void;
  postMessage(message: ExpandReply): void;
};

scope.addEventListener("message", (event) => {
  const { id, jobs } = event.data;
  if (!Array.isArray(jobs)) return;
  // The agendas of one load share its visits.
  const budget = loadBudget();
  const results = jobs.map((job): ExpandResult => {
    try {
      return expandIcs(job.text, job.calendar, job.window, budget);
    } catch (err) {
      return { error: err instanceof Error ? err.message : String(err) };
    }
  });
  scope.postMessage({ id, results });
});
