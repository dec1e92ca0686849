// Every React root a page mounts during a test, so the test can unmount them
// afterwards: a drawn widget's timers (the clock's tick) must not fire once
// the test environment is gone. A test file hands `trackedRootsModule` to
// vi.mock("react-dom/client", …) and calls `unmountTrackedRoots` after each test.

import { act } from "@testing-library/react";
import type * as ReactDomClient from "react-dom/client";

const mounted: { unmount(): void }[] = [];

/** react-dom/client with a createRoot that remembers each root it makes. */
export function trackedRootsModule(actual: typeof ReactDomClient): typeof ReactDomClient {
  return {
    ...actual,
    createRoot: (...args: Parameters<typeof actual.createRoot>) => {
      const root = actual.createRoot(...args);
      mounted.push(root);
      return root;
    },
  };
}

/** Unmounts every root made since the last call. */
export function unmountTrackedRoots(): void {
  act(() => {
    for (const root of mounted.splice(0)) root.unmount();
  });
}
