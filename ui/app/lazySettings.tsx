// The settings (window and overlay) with the help, the tour and the template
// gallery they hold: loaded the first time they are shown, not with the page,
// so that the board's first paint does not wait for them.

import { lazy, Suspense } from "react";

const RootSettingsNow = lazy(() => import("./settings").then((m) => ({ default: m.RootSettings })));

export function RootSettings({ standalone }: { standalone: boolean }) {
  return (
    <Suspense fallback={null}>
      <RootSettingsNow standalone={standalone} />
    </Suspense>
  );
}
