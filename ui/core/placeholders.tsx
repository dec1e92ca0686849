// Stand-ins for the parts of the root that are not built yet: the board, the
// simple tile page, the settings page and the settings overlay. Each says
// plainly what is missing; the frame around them is the real one.

import { useRoot } from "./root";

/** In place of the compartments board. */
export function BoardPlaceholder() {
  return (
    <p className="empty placeholder" data-placeholder="board">
      Le tableau des compartiments n'est pas encore disponible dans cette version.
    </p>
  );
}

/** In place of the simple page's tile grid. */
export function TilePagePlaceholder() {
  return (
    <p className="empty placeholder" data-placeholder="tiles">
      Les tuiles ne sont pas encore disponibles dans cette version.
    </p>
  );
}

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
