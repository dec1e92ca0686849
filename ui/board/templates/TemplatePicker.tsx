// The template picker, its mode chooser and the thumbnails of the templates.

import { Briefcase, Folder, LayoutTemplate, Sparkles, X } from "lucide-react";
import type { CSSProperties } from "react";
import { confirmBox } from "../../core/dialogs";
import { defaultSettings, type Settings } from "../../core/settings";
import { isSafeImageAddress, thumbnailAddress } from "../../styles/images";
import { renderLookThumb } from "../../styles/looks";
import { paletteOf } from "../../styles/palettes";
import { DialogFrame } from "../editors";
import { templatePanels, hasLook, type Template, type TemplateMode } from "./catalogue";
import type { TemplatesApi } from "./useTemplates";
import "./templates.css";

export const WELCOME_TITLE = "Bienvenue dans Ombrelune";
export const PICKER_TITLE = "Choisir un modèle";
export const WELCOME_HINT =
  "Choisis un point de départ. Tu pourras tout changer ensuite : déplacer, ajouter ou supprimer des compartiments.";
export const PICKER_HINT =
  "Le modèle est ajouté comme une nouvelle disposition : ton organisation actuelle n'est pas modifiée.";
export const NO_LOOK_TITLE = "Pas d'apparence propre : ce modèle n'a que des compartiments";
export const deleteQuestion = (name: string) => `Supprimer le modèle « ${name} » ?`;

const modeChoices: readonly { value: TemplateMode; name: string; caption: string }[] = [
  { value: "all", name: "Tout", caption: "Disposition et apparence" },
  { value: "layout", name: "Disposition seule", caption: "Garde mon thème et mon fond" },
  { value: "look", name: "Apparence seule", caption: "Garde mes compartiments" },
];

export function TemplateModeChooser({ value, onChange }: { value: TemplateMode; onChange: (mode: TemplateMode) => void }) {
  return (
    <div className="tplmode" role="radiogroup" aria-label="Ce que le modèle applique">
      {modeChoices.map((c) => (
        <button
          key={c.value}
          type="button"
          role="radio"
          aria-checked={c.value === value}
          className={c.value === value ? "choice on" : "choice"}
          onClick={() => onChange(c.value)}
        >
          <b>{c.name}</b>
          <span>{c.caption}</span>
        </button>
      ))}
    </div>
  );
}

type PreviewSettings = Settings & Record<string, unknown>;

const currentKeys = ["palette", "accent", "background", "bgImage", "gradientFrom", "gradientTo", "gradientAngle"] as const;

/** The settings a thumbnail is drawn with. */
export function previewSettings(t: Template, current: Readonly<Record<string, unknown>>): PreviewSettings {
  const values: Record<string, unknown> | null =
    t.lk !== undefined && typeof t.lk === "object" && t.lk !== null && typeof t.lk.s === "object" && t.lk.s !== null
      ? t.lk.s
      : t.look !== undefined
        ? { palette: t.look.palette, accent: t.look.accent }
        : null;
  if (t.lookOnly === true || t.lk !== undefined || t.look !== undefined) {
    return { ...defaultSettings, ...(values ?? {}) } as PreviewSettings;
  }
  const kept: Record<string, unknown> = {};
  for (const key of currentKeys) if (current[key] !== undefined) kept[key] = current[key];
  return { ...defaultSettings, ...kept } as PreviewSettings;
}

/** The thumbnail's CSS background. */
export function previewBackground(t: Template, s: PreviewSettings, render: (name: string) => string = renderLookThumb): string {
  const wallpaper = typeof t.lk?.wp === "string" ? t.lk.wp : t.look?.wallpaper;
  if (typeof wallpaper === "string" && wallpaper !== "") {
    const image = render(wallpaper);
    if (isSafeImageAddress(image)) return `url("${image}") center / cover`;
  }
  if (s.background === "image" && isSafeImageAddress(s.bgImage)) return `url("${thumbnailAddress(s.bgImage)}") center / cover`;
  if (s.background === "degrade") {
    const hex = /^#[0-9a-fA-F]{6}$/;
    const from = typeof s.gradientFrom === "string" && hex.test(s.gradientFrom) ? s.gradientFrom : defaultSettings.gradientFrom;
    const to = typeof s.gradientTo === "string" && hex.test(s.gradientTo) ? s.gradientTo : defaultSettings.gradientTo;
    const angle = typeof s.gradientAngle === "number" && Number.isFinite(s.gradientAngle) ? s.gradientAngle : defaultSettings.gradientAngle;
    return `linear-gradient(${angle}deg, ${from}, ${to})`;
  }
  return paletteOf(s.palette).bg;
}

const pct = (v: number) => `${v}%`;

export function TemplatePreview({ t, current }: { t: Template; current: Readonly<Record<string, unknown>> }) {
  const s = previewSettings(t, current);
  const pal = paletteOf(s.palette);
  const accent = typeof s.accent === "string" && /^#[0-9a-fA-F]{6}$/.test(s.accent) ? s.accent : defaultSettings.accent;
  const shape = (style: CSSProperties, key: string | number, cls = "thumb-p") => (
    <span key={key} className={cls} style={{ position: "absolute", ...style }} />
  );
  let content;
  if (t.lookOnly === true) {
    const box = { background: pal.panel, border: `1px solid ${pal.border}` };
    content = [
      shape({ left: "8%", top: "12%", width: "40%", height: "36%", ...box }, 0),
      shape({ left: "52%", top: "12%", width: "40%", height: "76%", ...box }, 1),
      shape({ left: "8%", top: "56%", width: "40%", height: "10%", background: accent }, 2, "thumb-a"),
    ];
  } else {
    content = templatePanels(t).map((p, i) => {
      const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
      const color = typeof p.color === "string" && /^#[0-9a-fA-F]{6}$/.test(p.color) ? p.color : null;
      return shape(
        {
          left: pct((num(p.x) / 24) * 100),
          top: pct((num(p.y) / 13.5) * 100),
          width: `calc(${pct((num(p.w) / 24) * 100)} - 2px)`,
          height: `calc(${pct((num(p.h) / 13.5) * 100)} - 2px)`,
          background: pal.panel,
          border: `1px solid ${color ?? pal.border}`,
          borderTopWidth: color !== null ? 3 : 1,
        },
        i,
      );
    });
  }
  return (
    <span className="thumb" aria-hidden="true" style={{ background: previewBackground(t, s) }}>
      {content}
    </span>
  );
}

const icons = { briefcase: Briefcase, sparkles: Sparkles, folder: Folder } as const;

/** A template's icon: a user template may come from someone else's file, so only known names count. */
function templateIcon(t: Template) {
  return Object.hasOwn(icons, t.icon) ? icons[t.icon] : Sparkles;
}

/** The small delete button of a user template: removes it only after OK to `question`. */
export function TemplateDeleteButton({ label, question, onRemove }: { label: string; question: string; onRemove: () => void }) {
  return (
    <button
      type="button"
      className="tpl-x"
      aria-label={label}
      title="Supprimer ce modèle"
      onClick={async () => {
        if (await confirmBox(question)) onRemove();
      }}
    >
      <X size={14} />
    </button>
  );
}

export interface TemplatePickerProps {
  api: TemplatesApi;
  /** The welcome has been closed once already. */
  welcomed: boolean;
  /** The settings in force (thumbnails of templates without a look). */
  current: Readonly<Record<string, unknown>>;
  /** This window's screen. */
  screenKey: string;
  onClose: () => void;
}

export function TemplatePicker({ api, welcomed, current, screenKey, onClose }: TemplatePickerProps) {
  const lookMode = api.mode === "look";
  return (
    <DialogFrame title={welcomed ? PICKER_TITLE : WELCOME_TITLE} icon={LayoutTemplate} wide onClose={onClose}>
      <p className="s-hint">{welcomed ? PICKER_HINT : WELCOME_HINT}</p>
      {api.screens.length > 1 && (
        <label className="tpl-screen">
          Appliquer sur l'écran :{" "}
          <select value={api.screen} onChange={(e) => api.setScreen(e.target.value)}>
            {api.screens.map((s) => (
              <option key={s.key} value={s.key}>
                {s.key === screenKey ? `${s.name} (celui-ci)` : s.name}
              </option>
            ))}
          </select>
        </label>
      )}
      <TemplateModeChooser value={api.mode} onChange={api.setMode} />
      <div className="tpls">
        {api.list.map((t) => {
          const dim = lookMode && !hasLook(t);
          // A user template may come from someone else's file: only text.
          const Icon = templateIcon(t);
          return (
            <div key={t.id} className="tpl-cell">
              <button
                type="button"
                className={dim ? "tpl dim" : "tpl"}
                title={dim ? NO_LOOK_TITLE : undefined}
                onClick={() => void api.apply(t)}
              >
                <TemplatePreview t={t} current={current} />
                <b>
                  <Icon size={14} /> {t.name}
                </b>
                <span className="tpl-desc">{typeof t.desc === "string" ? t.desc : ""}</span>
                {t.lookOnly === true && <span className="tpl-tag">Apparence seule</span>}
              </button>
              {t.mine === true && (
                <TemplateDeleteButton
                  label={`Supprimer le modèle ${t.name}`}
                  question={deleteQuestion(t.name)}
                  onRemove={() => api.remove(t.id)}
                />
              )}
            </div>
          );
        })}
      </div>
    </DialogFrame>
  );
}
