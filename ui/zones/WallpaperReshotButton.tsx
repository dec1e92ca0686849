// The settings button that takes the wallpaper's photograph again, whatever
// the cache holds; the icons blink while it runs.

import { useState } from "react";
import { command, errorText } from "../core/commands";

export function WallpaperReshotButton() {
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ text: string; error: boolean } | null>(null);
  const reshoot = async () => {
    setMessage(null);
    setBusy(true);
    try {
      const r = await command("desktop_wallpaper", { force: true });
      const sizes = r.tiles.map((t) => `${t.w} × ${t.h}`).join(" et ");
      setMessage({
        text:
          `Photo du fond d'écran prise pour ${r.tiles.length} écran(s) (${sizes} pixels). ` +
          "Les icônes ont clignoté un instant : c'est normal.",
        error: false,
      });
    } catch (e) {
      setMessage({ text: errorText(e), error: true });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="s-field">
      <button type="button" className="s-btn" disabled={busy} onClick={() => void reshoot()}>
        {busy ? "Photo en cours…" : "Refaire la photo du fond d'écran"}
      </button>
      {message && <p className={message.error ? "s-hint s-error" : "s-hint"}>{message.text}</p>}
    </div>
  );
}
