// Set up before every unit-test file. A test waits for conditions, never for
// the clock: a condition awaited with `waitFor` or a `findBy` query is
// checked for as long as it takes a loaded machine to get there, and a test
// is given up only when it has surely hung. The limits below are those hang
// guards, far above what any test takes; the timing a test checks runs on
// fake timers.

import { configure } from "@testing-library/react";

/** How long an awaited condition may take before the test fails (ms). */
export const CONDITION_LIMIT_MS = 300_000;

configure({ asyncUtilTimeout: CONDITION_LIMIT_MS });
