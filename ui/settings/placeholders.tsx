// Stand-ins for the settings, which are not built yet: the settings window's
// page and the settings drawn inside a window when that window cannot open.
// Each says plainly what is missing.

import { useRoot } from "../core/root";
import "./placeholders.css";

/** The settings window's page ("?view=settings"). */
export function SettingsPagePlaceholder() {
  return (
    <div className="settings-page placeholder">
      <h1>Personnalisation</h1>
      <p>Les réglages ne sont pas encore disponibles dans cette version.</p>
    </div>
  );
}

/** The settings drawn inside the window when the settings window cannot open. */
export function SettingsOverlayPlaceholder() {
  const root = useRoot();
  return (
    <div className="settings-overlay placeholder" role="dialog" aria-label="Personnalisation">
      <SettingsPagePlaceholder />
      <button type="button" onClick={root.closeSettingsOverlay}>
        Fermer
      </button>
    </div>
  );
}
