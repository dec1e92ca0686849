// Stand-ins for the parts of the root that are not built yet: the application
// frame (bars, board, tiles), the settings page and the settings overlay. They
// show the document's groups and offer the root's own operations (settings,
// start with the session, export, import), and say plainly what is missing.

import { Download, Palette, Power, Upload } from "lucide-react";
import type { CSSProperties } from "react";
import { useRoot } from "./root";

// Until the stylesheet exists, just enough inline style to be readable on the
// transparent window: the default palette's background and text colours.
const frameStyle: CSSProperties = {
  display: "flex",
  minHeight: "100vh",
  background: "#14161c",
  color: "#e7e9ee",
  fontFamily: '"DM Sans Variable", system-ui, sans-serif',
};
const sideStyle: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 6,
  width: 180,
  padding: 12,
  background: "#0f1116",
};
const buttonStyle: CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  padding: "6px 8px",
  border: 0,
  borderRadius: 8,
  background: "transparent",
  color: "inherit",
  font: "inherit",
  textAlign: "left",
  cursor: "pointer",
};

/** The application frame of the main window and of the screen windows. */
export function FramePlaceholder() {
  const root = useRoot();
  const { data, settings, autostart } = root;
  const groups = Array.isArray(data.groups) ? data.groups : [];
  return (
    <div className={`app sb-${String(settings.sidebar)}`} style={frameStyle}>
      <aside className="side" style={sideStyle}>
        <div className="brand" style={{ fontWeight: 700, fontSize: 18, marginBottom: 8 }}>
          Ombrelune
        </div>
        <nav className="groups" aria-label="Groupes">
          {["Tout", "★ Favoris", ...groups].map((name, index) => (
            <div className="grp" key={`${index}:${name}`} style={{ padding: "4px 8px" }}>
              {name}
            </div>
          ))}
        </nav>
        <div className="grow" style={{ flex: 1 }} />
        <button type="button" className="side-btn" style={buttonStyle} title="Personnalisation" onClick={() => root.openSettings()}>
          <Palette size={18} /> Personnaliser
        </button>
        <button
          type="button"
          className={autostart.enabled ? "side-btn on" : "side-btn"}
          style={autostart.enabled ? { ...buttonStyle, color: String(settings.accent) } : buttonStyle}
          aria-pressed={autostart.enabled}
          onClick={() => void autostart.toggle()}
        >
          <Power size={18} /> Lancer avec Windows
        </button>
        <button type="button" className="side-btn" style={buttonStyle} onClick={() => void root.exportData()}>
          <Download size={18} /> Exporter
        </button>
        <button type="button" className="side-btn" style={buttonStyle} onClick={() => void root.importFromDialog()}>
          <Upload size={18} /> Importer
        </button>
      </aside>
      <main className="main" style={{ flex: 1, padding: 24 }}>
        <p className="empty" style={{ color: "#8793ae" }}>Le tableau et les tuiles ne sont pas encore disponibles dans cette version.</p>
      </main>
      {root.settingsOverlay && <SettingsOverlayPlaceholder />}
    </div>
  );
}

/** The settings window's page ("?view=settings"). */
export function SettingsPagePlaceholder() {
  return (
    <div className="settings-page" style={{ ...frameStyle, flexDirection: "column", padding: 24 }}>
      <h1>Personnalisation</h1>
      <p>Les réglages ne sont pas encore disponibles dans cette version.</p>
    </div>
  );
}

/** The settings drawn inside the window when the settings window cannot open. */
function SettingsOverlayPlaceholder() {
  const root = useRoot();
  return (
    <div
      className="settings-overlay"
      role="dialog"
      aria-label="Personnalisation"
      style={{ position: "fixed", inset: 0, ...frameStyle, flexDirection: "column" }}
    >
      <SettingsPagePlaceholder />
      <button type="button" onClick={root.closeSettingsOverlay}>
        Fermer
      </button>
    </div>
  );
}
