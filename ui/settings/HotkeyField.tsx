// Records a global hotkey: while recording, every key press in the window is
// caught first; a combination with Ctrl, Alt or Maj goes to the host, and is
// kept only once the host has taken it.

import { useEffect, useState } from "react";
import { KeyCaps } from "./controls";
import { SettingField } from "./SettingField";
import { hotkeyPress } from "./hotkeyKey";

export interface HotkeyFieldProps {
  label: string;
  hotkey: string;
  onHotkey: (combo: string) => Promise<void>;
  clearable?: boolean;
  /** The combination the session refused and why, while none is in force ("" when none was). */
  refused?: string;
}

function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function HotkeyField({ label, hotkey, onHotkey, clearable = false, refused = "" }: HotkeyFieldProps) {
  const [recording, setRecording] = useState(false);
  const [message, setMessage] = useState("");

  useEffect(() => {
    if (!recording) return;
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      const press = hotkeyPress(e);
      if (press.kind === "escape") setRecording(false);
      else if (press.kind === "no-modifier") setMessage("Ajoute Ctrl, Alt ou Maj.");
      else if (press.kind === "combo") {
        setRecording(false);
        onHotkey(press.combo).then(
          () => setMessage(""),
          (err: unknown) => setMessage(errorText(err)),
        );
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [recording, onHotkey]);

  const remove = () => {
    setMessage("");
    onHotkey("").catch((err: unknown) => setMessage(errorText(err)));
  };

  return (
    <SettingField label={label}>
      <div className="s-hotrow">
        <div className={recording ? "s-hotkey rec" : "s-hotkey"}>
          {recording ? "Appuie sur la combinaison…" : hotkey ? <KeyCaps combo={hotkey} /> : "Aucun"}
        </div>
        <button
          type="button"
          onClick={() => {
            setMessage("");
            setRecording((r) => !r);
          }}
        >
          {recording ? "Annuler" : "Modifier"}
        </button>
        {clearable && hotkey !== "" && !recording && (
          <button type="button" title="Supprimer ce raccourci" onClick={remove}>
            Retirer
          </button>
        )}
      </div>
      {message ? (
        <p className="s-error">{message}</p>
      ) : (
        refused && (
          <p className="s-error" role="status">
            Refusé par ta session : {refused}. Choisis-en un autre avec « Modifier ».
          </p>
        )
      )}
    </SettingField>
  );
}
