// Runs agenda expansions away from the page's thread: in a module worker,
// or where none can start, in slices of a few milliseconds between which
// the page draws and answers input. Either way no task of the page parses
// a whole agenda file or walks a whole series at once. The page loads the
// expansion's code (with its calendar parser) only when it slices one itself:
// a page whose agendas go to the worker, or that has none, never reads it.

import type { Calendar } from "../../core/calendars";
import type { AgendaWindow, Expansion, VisitBudget } from "./expand";

const expansion = () => import("./expand");

export interface ExpandJob {
  text: string;
  calendar: Calendar;
  window?: AgendaWindow;
}

/** The expansion of one job, or the error of its text. */
export type ExpandResult = Expansion | { error: string };

export interface ExpandRequest {
  id: number;
  jobs: ExpandJob[];
}

export interface ExpandReply {
  id: number;
  results: ExpandResult[];
}

/** The longest stretch a slice runs before it gives the page back. */
const SLICE_MS = 8;

function errorOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

const pause = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function expandSliced(job: ExpandJob, budget: VisitBudget): Promise<ExpandResult> {
  await pause();
  try {
    const { expandSteps } = await expansion();
    let sliceStart = performance.now();
    const steps = expandSteps(job.text, job.calendar, job.window, budget);
    for (;;) {
      const step = steps.next();
      if (step.done) return step.value;
      if (performance.now() - sliceStart >= SLICE_MS) {
        await pause();
        sliceStart = performance.now();
      }
    }
  } catch (err) {
    return { error: errorOf(err) };
  }
}

async function runSliced(jobs: ExpandJob[]): Promise<ExpandResult[]> {
  const results: ExpandResult[] = [];
  // The agendas of one load share its visits.
  let budget: VisitBudget;
  try {
    budget = (await expansion()).loadBudget();
  } catch (err) {
    return jobs.map(() => ({ error: errorOf(err) }));
  }
  for (const job of jobs) results.push(await expandSliced(job, budget));
  return results;
}

interface Pending {
  jobs: ExpandJob[];
  resolve: (results: ExpandResult[]) => void;
}

let worker: Worker | null = null;
let workerFailed = false;
let nextId = 1;
const pending = new Map<number, Pending>();

function workerGaveUp(): void {
  workerFailed = true;
  markPath("slices");
  worker?.terminate();
  worker = null;
  const waiting = [...pending.values()];
  pending.clear();
  for (const p of waiting) void runSliced(p.jobs).then(p.resolve);
}

function startWorker(): Worker | null {
  if (worker !== null || workerFailed) return worker;
  if (typeof Worker === "undefined") {
    workerFailed = true;
    return null;
  }
  try {
    worker = new Worker(new URL("./expand.worker.ts", import.meta.url), { type: "module" });
  } catch {
    workerFailed = true;
    return null;
  }
  worker.addEventListener("message", (event: MessageEvent<ExpandReply>) => {
    const p = pending.get(event.data.id);
    if (p === undefined) return;
    pending.delete(event.data.id);
    markPath("answer");
    p.resolve(event.data.results);
  });
  worker.addEventListener("error", workerGaveUp);
  worker.addEventListener("messageerror", workerGaveUp);
  return worker;
}

/** Marks on the page's timeline which way an expansion ran, and a worker's answer (the benchmark reads them). */
function markPath(path: "worker" | "slices" | "answer"): void {
  try {
    performance.mark(`agenda-expand-${path}`);
  } catch {
    // A timeline without marks changes nothing.
  }
}

/** The expansion of every job, in order; never rejects (a text's failure is its result's error). */
export function expandOffPage(jobs: ExpandJob[]): Promise<ExpandResult[]> {
  if (jobs.length === 0) return Promise.resolve([]);
  const w = startWorker();
  markPath(w === null ? "slices" : "worker");
  if (w === null) return runSliced(jobs);
  return new Promise((resolve) => {
    const id = nextId++;
    pending.set(id, { jobs, resolve });
    try {
      w.postMessage({ id, jobs } satisfies ExpandRequest);
    } catch {
      workerGaveUp();
    }
  });
}
