// The page "Fond": a plain colour, a gradient or a picture (chosen, or the
// desktop's wallpaper), with its blur and dimming.

import { Image as ImageIcon, ImagePlus, Monitor, Trash2 } from "lucide-react";
import { useState, type ChangeEvent } from "react";
import { command } from "../../core/commands";
import { failureForUser } from "../../core/failures";
import { defaultSettings } from "../../core/settings";
import { hexColorOr, isSafeImageAddress } from "../background";
import { ColorDot, SegmentedChoice, SettingSlider } from "../controls";
import { downscaleImage } from "../image";
import { SettingField } from "../SettingField";
import type { SettingsValues } from "./shared";

/** The host's answer when the desktop names no wallpaper and has no copy of one. */
const NO_WALLPAPER = "Fond d'écran Windows introuvable";

function imageMime(path: string): string {
  const ext = path.split(/[\\/]/).pop()?.split(".").pop()?.toLowerCase() ?? "";
  return ext === "png" ? "image/png" : ext === "bmp" ? "image/bmp" : ext === "webp" ? "image/webp" : "image/jpeg";
}

function base64Bytes(b64: string): Uint8Array<ArrayBuffer> {
  const raw = atob(b64);
  const out = new Uint8Array(new ArrayBuffer(raw.length));
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
  return out;
}

function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/**
 * `screen`: the key of the screen whose window shows these settings ("" the
 * main one on the primary screen): the desktop's wallpaper is that screen's.
 */
export function BackgroundPage({ s, onChange, screen = "" }: SettingsValues & { screen?: string }) {
  const [notice, setNotice] = useState("");
  const gradientFrom = hexColorOr(s.gradientFrom, defaultSettings.gradientFrom);
  const gradientTo = hexColorOr(s.gradientTo, defaultSettings.gradientTo);
  const picture = isSafeImageAddress(s.bgImage) ? s.bgImage : null;
  const usePicture = async (file: Blob) => {
    try {
      const url = await downscaleImage(file);
      setNotice("");
      onChange({ bgImage: url, background: "image" });
    } catch (e) {
      setNotice(errorText(e));
    }
  };
  const onFile = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.currentTarget.files?.[0];
    e.currentTarget.value = "";
    if (file) void usePicture(file);
  };
  const fromWallpaper = async () => {
    try {
      const path = await command("windows_wallpaper", screen ? { screen } : {});
      const b64 = await command("read_image_b64", { path });
      await usePicture(new File([base64Bytes(b64)], "fond", { type: imageMime(path) }));
    } catch (e) {
      const text = failureForUser(e);
      setNotice(`Fond d'écran Windows indisponible : ${text === NO_WALLPAPER ? "ce bureau n'a pas de fond d'écran défini." : text}`);
    }
  };
  return (
    <>
      <SegmentedChoice
        value={s.background}
        options={[["uni", "Uni"], ["degrade", "Dégradé"], ["image", "Image"]]}
        onChange={(background) => onChange({ background })}
      />
      {s.background === "degrade" && (
        <>
          <SettingField label="Couleurs du dégradé">
            <div className="s-gradrow">
              <ColorDot value={s.gradientFrom} fallback={defaultSettings.gradientFrom} label="Couleur de départ" onChange={(gradientFrom) => onChange({ gradientFrom })} />
              <span aria-hidden="true">→</span>
              <ColorDot value={s.gradientTo} fallback={defaultSettings.gradientTo} label="Couleur d'arrivée" onChange={(gradientTo) => onChange({ gradientTo })} />
              <span className="s-grad" style={{ background: `linear-gradient(90deg, ${gradientFrom}, ${gradientTo})` }} />
            </div>
          </SettingField>
          <SettingSlider label="Angle" unit="°" min={0} max={360} value={s.gradientAngle} onChange={(gradientAngle) => onChange({ gradientAngle })} />
        </>
      )}
      {s.background === "image" && (
        <>
          <div className="s-thumb">{picture !== null ? <img src={picture} alt="" /> : <ImageIcon size={28} aria-hidden="true" />}</div>
          <div className="s-row">
            <label className="s-button">
              <ImagePlus size={14} aria-hidden="true" /> Choisir une image
              <input type="file" accept="image/*" onChange={onFile} hidden />
            </label>
            <button type="button" onClick={() => void fromWallpaper()}>
              <Monitor size={14} aria-hidden="true" /> Fond d'écran Windows
            </button>
            {s.bgImage && (
              <button type="button" className="s-danger" onClick={() => onChange({ bgImage: "", background: "uni" })}>
                <Trash2 size={14} aria-hidden="true" /> Retirer l'image
              </button>
            )}
          </div>
          {/* Under the buttons that caused it, not at the page's end. */}
          {notice && <p className="s-error">{notice}</p>}
          <SettingSlider label="Flou" unit="px" min={0} max={30} value={s.bgBlur} onChange={(bgBlur) => onChange({ bgBlur })} />
          <SettingSlider label="Assombrir" unit="%" min={0} max={80} value={s.bgDim} onChange={(bgDim) => onChange({ bgDim })} />
        </>
      )}
    </>
  );
}
