// A hook's operations and state handed out as one object that keeps its
// identity while none of its values changes, so that a context carrying it
// re-renders its readers only when something in it did.

import { useMemo } from "react";

/**
 * `record` as it was first built with these values: the same object on every
 * render until one of its values changes. The record is an object literal
 * written once at its call site, so its keys and their order never change.
 */
export function useStableRecord<T extends object>(record: T): T {
  // The values are the dependencies: the record is built of nothing else.
  return useMemo(() => record, Object.values(record));
}
