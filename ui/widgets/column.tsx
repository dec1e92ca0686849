// The simple page's column, loaded the first time the frame shows it: most
// boards never do, and its widgets then stay out of the page's first script.

import { Suspense, lazy } from "react";
import { COLUMN_LOAD_FAILED, LoadBoundary } from "./bodies";

const Column = lazy(() => import("./WidgetColumn").then((m) => ({ default: m.WidgetColumn })));

export function WidgetColumn() {
  return (
    <LoadBoundary message={COLUMN_LOAD_FAILED}>
      <Suspense fallback={null}>
        <Column />
      </Suspense>
    </LoadBoundary>
  );
}
