// The bodies of the twelve settings pages and the controls only they use.

import { Bell, Check, Image as ImageIcon, ImagePlus, Monitor, Pipette, Plus, RotateCcw, Trash2 } from "lucide-react";
import { useEffect, useState, type ChangeEvent } from "react";
import type { Calendar } from "../core/calendars";
import { command, quietly, type ScreenInfo } from "../core/commands";
import { confirmBox } from "../core/dialogs";
import { failureForUser } from "../core/failures";
import { defaultSettings, type Settings } from "../core/settings";
import { useSettingsSlots, type SettingsHelpActions } from "../core/settingsSlots";
import { contrastText } from "../styles/color";
import { accentSwatches, fontChoices, paletteTable } from "../styles/palettes";
import { AboutSection, type SwitchControl } from "./AboutSection";
import { hexColorOr, isSafeImageAddress } from "./background";
import { AdvancedBlock, ColorDot, KeyCaps, SegmentedChoice, SettingSelect, SettingSlider, SettingsPage } from "./controls";
import { HotkeyField } from "./HotkeyField";
import { dominantColors, downscaleImage } from "./image";
import { SettingField } from "./SettingField";
import { allTabs } from "./tabs";

export type ReminderMode = "both" | "nusk" | "windows";

export interface ReminderValues {
  on: boolean;
  lead: number;
  allDay: boolean;
  mode: ReminderMode;
}

/** The on/off control of the pages; `disabled` greys it out. */
export type PageSwitch = SwitchControl extends React.ComponentType<infer P>
  ? React.ComponentType<P & { disabled?: boolean }>
  : never;

export interface PagesProps {
  s: Settings & Record<string, unknown>;
  onChange: (patch: Partial<Settings> & Record<string, unknown>) => void;
  Switch: PageSwitch;
  hotkey: string;
  onHotkey: (combo: string) => Promise<void>;
  deskHotkey: string;
  onDeskHotkey: (combo: string) => Promise<void>;
  screen: string;
  onScreen: (key: string) => void;
  extra: readonly string[];
  onExtra: (keys: string[]) => void;
  desktop: boolean;
  onDesktop: (on: boolean) => void;
  secondary: boolean;
  remind: ReminderValues;
  onRemind: (patch: Partial<ReminderValues>) => void;
  calendars: readonly Calendar[];
  onCalendars: (calendars: Calendar[]) => void;
  sendTestReminder: (mode: ReminderMode) => Promise<boolean>;
  helpTopic: string | null;
  setHelpTopic: (topic: string | null) => void;
  helpActions: SettingsHelpActions;
}

function tab(id: string) {
  const t = allTabs.find((x) => x.id === id)!;
  return { id: t.id, icon: t.icon, title: t.label, intro: t.intro, help: t.help, reset: t.reset };
}

export function PaletteButton({ id, active, accent, onPick }: { id: string; active: boolean; accent: string; onPick: () => void }) {
  const p = paletteTable[id];
  return (
    <button type="button" className={active ? "s-pal on" : "s-pal"} aria-pressed={active} onClick={onPick}>
      <span className="pv" style={{ background: p.bg, borderColor: p.border }}>
        <span className="side" style={{ background: p.panel }} />
        {[70, 55].map((w, i) => (
          <span key={w} className="tl" style={{ background: p.tile, borderColor: p.border }}>
            <span style={{ background: p.text, width: `${w}%` }} />
            <span style={{ background: p.muted, width: "40%" }} />
            {i === 0 && <span className="dot" style={{ background: accent }} />}
          </span>
        ))}
      </span>
      <span className="nm">{p.name}</span>
      {active && <Check size={14} aria-hidden="true" />}
    </button>
  );
}

// The pages paint stored colours and pictures, which an imported document
// may have set to anything: each is painted only as the appearance engine
// takes it (a "#rrggbb" colour, a safe image address), else as what the
// engine draws in its place.

function ThemeBody({ s, onChange }: PagesProps) {
  const accent = hexColorOr(s.accent, defaultSettings.accent);
  const swatches = accentSwatches.some((c) => c.toLowerCase() === accent.toLowerCase()) ? accentSwatches : [...accentSwatches, accent];
  return (
    <>
      <SettingField label="Ambiance">
        <SegmentedChoice
          value={s.surface}
          options={[["sobre", "Sobre"], ["verre", "Verre"], ["cristal", "Cristal"]]}
          onChange={(surface) => onChange({ surface })}
        />
        {s.surface !== "sobre" && s.background === "uni" && (
          <p className="s-hint">Le verre est bien plus beau sur un fond en image ou en dégradé : il floute ce qu'il y a derrière.</p>
        )}
      </SettingField>
      <SettingField label="Palette">
        <div className="s-pals">
          {Object.keys(paletteTable).map((id) => (
            <PaletteButton key={id} id={id} active={s.palette === id} accent={accent} onPick={() => onChange({ palette: id })} />
          ))}
        </div>
      </SettingField>
      <SettingField label="Couleur d'accent">
        <div className="s-swatches">
          {swatches.map((c) => {
            const on = c.toLowerCase() === accent.toLowerCase();
            return (
              <button
                key={c}
                type="button"
                className={on ? "s-sw on" : "s-sw"}
                style={{ background: c, "--ring": c } as React.CSSProperties}
                aria-label={`Accent ${c}`}
                aria-pressed={on}
                onClick={() => onChange({ accent: c })}
              >
                {on && <Check size={14} color={contrastText(c)} aria-hidden="true" />}
              </button>
            );
          })}
          <label className="s-sw add" title="Choisir une autre couleur">
            <Plus size={14} aria-hidden="true" />
            <input type="color" aria-label="Autre couleur d'accent" value={accent} onChange={(e) => onChange({ accent: e.currentTarget.value.toLowerCase() })} hidden />
          </label>
        </div>
      </SettingField>
    </>
  );
}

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

function BackgroundBody({ s, onChange }: PagesProps) {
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
      const path = await command("windows_wallpaper");
      const b64 = await command("read_image_b64", { path });
      await usePicture(new File([base64Bytes(b64)], "fond", { type: imageMime(path) }));
    } catch (e) {
      setNotice(`Fond d'écran Windows indisponible : ${failureForUser(e)}`);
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
          <SettingSlider label="Flou" unit="px" min={0} max={30} value={s.bgBlur} onChange={(bgBlur) => onChange({ bgBlur })} />
          <SettingSlider label="Assombrir" unit="%" min={0} max={80} value={s.bgDim} onChange={(bgDim) => onChange({ bgDim })} />
        </>
      )}
      {notice && <p className="s-error">{notice}</p>}
    </>
  );
}

/** The system's eye-dropper, where the web view has one. */
interface EyeDropperLike {
  open: () => Promise<{ sRGBHex: string }>;
}
function eyeDropper(): (new () => EyeDropperLike) | undefined {
  return (window as unknown as { EyeDropper?: new () => EyeDropperLike }).EyeDropper;
}

export function IconTintSection({ s, onChange }: Pick<PagesProps, "s" | "onChange">) {
  const [colors, setColors] = useState<string[]>([]);
  // Only a picture the background may show is read for its colours.
  const wanted = s.iconTint === "custom" && isSafeImageAddress(s.bgImage);
  const tint = hexColorOr(s.iconTintColor, defaultSettings.iconTintColor);
  useEffect(() => {
    setColors([]);
    if (!wanted) return;
    // A result for an image no longer set is dropped.
    let live = true;
    void dominantColors(s.bgImage).then((c) => {
      if (live) setColors(c);
    });
    return () => {
      live = false;
    };
  }, [wanted, s.iconTint, s.bgImage]);
  const Dropper = eyeDropper();
  const pick = async () => {
    if (!Dropper) return;
    try {
      const { sRGBHex } = await new Dropper().open();
      onChange({ iconTint: "custom", iconTintColor: sRGBHex.toLowerCase() });
    } catch {
      // Cancelled: nothing changes.
    }
  };
  return (
    <>
      <SettingField label="Teinte des icônes">
        <SegmentedChoice
          value={s.iconTint}
          options={[["off", "Naturelles"], ["accent", "Accent"], ["custom", "Couleur"]]}
          onChange={(iconTint) => onChange({ iconTint })}
        />
      </SettingField>
      {s.iconTint === "custom" && (
        <>
          <div className="s-row">
            <ColorDot value={s.iconTintColor} fallback={defaultSettings.iconTintColor} label="Couleur des icônes" onChange={(iconTintColor) => onChange({ iconTintColor })} />
            {Dropper && (
              <button type="button" title="Cliquer n'importe où sur l'écran pour prendre sa couleur" onClick={() => void pick()}>
                <Pipette size={14} aria-hidden="true" /> Pipette
              </button>
            )}
          </div>
          {colors.length > 0 && (
            <SettingField label="Couleurs de ton fond d'écran">
              <div className="s-tintchips">
                {colors.map((c) => (
                  <button
                    key={c}
                    type="button"
                    className={c.toLowerCase() === tint.toLowerCase() ? "on" : undefined}
                    style={{ background: c }}
                    title={c}
                    aria-label={`Teinte ${c}`}
                    onClick={() => onChange({ iconTintColor: c })}
                  />
                ))}
              </div>
            </SettingField>
          )}
        </>
      )}
      {s.iconTint !== "off" && (
        <SettingSlider
          label="Intensité de la teinte"
          unit="%"
          min={10}
          max={100}
          step={5}
          value={s.iconTintAmount}
          onChange={(iconTintAmount) => onChange({ iconTintAmount })}
        />
      )}
    </>
  );
}

function TilesBody(props: PagesProps) {
  const { s, onChange, Switch } = props;
  return (
    <>
      <SegmentedChoice
        value={s.tileStyle}
        options={[["carte", "Carte"], ["verre", "Verre"], ["minimal", "Sans fond"]]}
        onChange={(tileStyle) => onChange({ tileStyle })}
      />
      <SettingSlider label="Largeur" unit="px" min={76} max={200} value={s.tileSize} onChange={(tileSize) => onChange({ tileSize })} />
      <SettingSlider label="Taille des icônes" unit="px" min={28} max={96} value={s.iconSize} onChange={(iconSize) => onChange({ iconSize })} />
      <AdvancedBlock>
        <SettingSlider label="Arrondi" unit="px" min={0} max={32} value={s.radius} onChange={(radius) => onChange({ radius })} />
        <SettingSlider label="Espacement" unit="px" min={2} max={32} value={s.gap} onChange={(gap) => onChange({ gap })} />
      </AdvancedBlock>
      <Switch label="Afficher les noms" checked={s.showLabels} onChange={(showLabels) => onChange({ showLabels })} />
      <IconTintSection s={s} onChange={onChange} />
    </>
  );
}

function TextBody({ s, onChange, Switch }: PagesProps) {
  return (
    <>
      <SettingField label="Police">
        <SettingSelect
          label="Police"
          value={s.font}
          options={Object.entries(fontChoices).map(([id, f]) => [id, f.name] as const)}
          onChange={(font) => onChange({ font })}
        />
      </SettingField>
      <SettingSlider label="Taille du texte" unit="%" min={80} max={140} step={5} value={s.fontScale} onChange={(fontScale) => onChange({ fontScale })} />
      <SettingField label="Barre latérale">
        <SegmentedChoice
          value={s.sidebar}
          options={[["complete", "Complète"], ["compacte", "Compacte"], ["masquee", "Masquée"]]}
          onChange={(sidebar) => onChange({ sidebar })}
        />
      </SettingField>
      <Switch label="Animations" checked={s.animations} onChange={(animations) => onChange({ animations })} />
    </>
  );
}

function TemplatesBody({ onChange }: PagesProps) {
  const { templates } = useSettingsSlots();
  const resetAll = async () => {
    if (await confirmBox("Rétablir tous les réglages visuels ?")) onChange({ ...defaultSettings });
  };
  return (
    <>
      {templates ?? <p className="s-hint">La galerie des modèles n'est pas encore disponible dans cette version.</p>}
      <AdvancedBlock title="Tout réinitialiser">
        <p className="s-hint">
          Remet tous les réglages visuels (thème, fond, tuiles, texte, widgets) aux valeurs d'origine. Tes tuiles et
          compartiments ne sont pas touchés.
        </p>
        <button type="button" className="s-danger" onClick={() => void resetAll()}>
          <RotateCcw size={14} aria-hidden="true" /> Tout réinitialiser
        </button>
      </AdvancedBlock>
    </>
  );
}

export function ScreenChoice({ screen, onScreen, extra, onExtra, desktop, secondary }: PagesProps) {
  const { ScreensMap } = useSettingsSlots();
  const [screens, setScreens] = useState<ScreenInfo[]>([]);
  useEffect(() => {
    let live = true;
    command("list_screens").then(
      (list) => live && setScreens(Array.isArray(list) ? list : []),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  const identify = (
    <div className="s-identify">
      <button type="button" onClick={() => quietly(command("identify_screens"))}>
        <Monitor size={14} aria-hidden="true" /> Identifier les écrans
      </button>
    </div>
  );
  if (screens.length < 2) {
    return (
      <>
        <p className="s-hint">Un seul écran détecté. Si tu en branches un deuxième, tu pourras choisir ici où Ombrelune s'affiche.</p>
        {identify}
      </>
    );
  }
  const main = screens.find((x) => x.key === screen) ?? screens.find((x) => x.primary) ?? screens[0];
  return (
    <>
      <p className="s-hint">Clique sur l'écran où Ombrelune s'affiche (en mode bureau, et quand tu ouvres la fenêtre).</p>
      {ScreensMap ? (
        <ScreensMap
          screens={screens}
          selected={[main.key]}
          onPick={onScreen}
          label="Écran de Ombrelune"
          badge={(x) => (x.key === main.key ? "Ombrelune" : extra.includes(x.key) ? "Ombrelune aussi" : null)}
        />
      ) : (
        <p className="s-hint">La carte des écrans n'est pas disponible dans cette fenêtre.</p>
      )}
      {!secondary && ScreensMap && (
        <SettingField label="Afficher aussi Ombrelune sur les écrans cochés">
          <ScreensMap
            screens={screens}
            selected={extra}
            label="Écrans supplémentaires"
            disabled={(x) => x.key === main.key}
            badge={(x) => (x.key === main.key ? "écran principal de Ombrelune" : null)}
            onPick={(key) => onExtra(extra.includes(key) ? extra.filter((k) => k !== key) : [...extra, key])}
          />
          {!desktop && <p className="s-hint">Ces fenêtres supplémentaires n'apparaissent qu'en mode bureau.</p>}
        </SettingField>
      )}
      {identify}
    </>
  );
}

function ZonesBody({ desktop, onDesktop, Switch }: PagesProps) {
  const { zoneSettings } = useSettingsSlots();
  return (
    <>
      <Switch label="Mode bureau : Ombrelune prend la place de ton bureau" checked={desktop} onChange={onDesktop} />
      <p className="s-hint">
        Raccourci : <b>Ctrl+Alt+D</b>. Ombrelune se met alors au fond, derrière tes autres fenêtres.
      </p>
      {zoneSettings ?? <p className="s-hint">Les réglages des zones ne sont pas encore disponibles dans cette version.</p>}
    </>
  );
}

export function TestReminderButton({ mode, send }: { mode: ReminderMode; send: (mode: ReminderMode) => Promise<boolean> }) {
  const [hint, setHint] = useState("");
  const run = async () => {
    const delivered = await send(mode).catch(() => false);
    setHint(
      !delivered
        ? "Rien n'a pu s'afficher : vérifie Paramètres > Système > Notifications."
        : mode === "windows"
          ? "Notification envoyée (regarde en bas à droite de l'écran). Si rien n'apparaît, vérifie Paramètres > Système > Notifications, et le mode « Ne pas déranger »."
          : "Rappel envoyé.",
    );
  };
  return (
    <>
      <button type="button" onClick={() => void run()}>
        <Bell size={14} aria-hidden="true" /> Envoyer une notification de test
      </button>
      {hint && <p className="s-hint">{hint}</p>}
    </>
  );
}

const LEADS: readonly (readonly [string, string])[] = [
  ["5", "5 minutes avant"],
  ["10", "10 minutes avant"],
  ["15", "15 minutes avant"],
  ["30", "30 minutes avant"],
  ["60", "1 h avant"],
  ["120", "2 h avant"],
];

function RemindersBody({ remind, onRemind, calendars, onCalendars, Switch, sendTestReminder }: PagesProps) {
  const setNotify = (id: string, notify: boolean) => onCalendars(calendars.map((c) => (c.id === id ? { ...c, notify } : c)));
  return (
    <>
      <Switch label="Activer les rappels" checked={remind.on} onChange={(on) => onRemind({ on })} />
      {remind.on && (
        <>
          <SettingField label="Comment me prévenir">
            <SettingSelect
              label="Façon de prévenir"
              value={remind.mode}
              options={[
                ["both", "Les deux (notification Windows et fenêtre au milieu de l'écran)"],
                ["nusk", "Fenêtre au milieu de l'écran (je la ferme quand je veux)"],
                ["windows", "Notification Windows seulement"],
              ]}
              onChange={(mode) => onRemind({ mode: mode as ReminderMode })}
            />
          </SettingField>
          <SettingField label="Me prévenir">
            <SettingSelect label="Délai du rappel" value={String(remind.lead)} options={LEADS} onChange={(lead) => onRemind({ lead: Number(lead) })} />
          </SettingField>
          <AdvancedBlock>
            <Switch label="Événements « toute la journée » : rappel à 8 h" checked={remind.allDay} onChange={(allDay) => onRemind({ allDay })} />
            {calendars.length > 0 ? (
              <SettingField label="Agendas qui déclenchent un rappel">
                {calendars.map((c) =>
                  // A hidden agenda cannot remind: its switch is off and greyed, its stored choice kept.
                  c.on === false ? (
                    <div key={c.id} className="s-cal off">
                      <Switch label={c.name} checked={false} disabled onChange={() => {}} />
                      <span className="s-hint">agenda masqué</span>
                    </div>
                  ) : (
                    <Switch key={c.id} label={c.name} checked={c.notify !== false} onChange={(on) => setNotify(c.id, on)} />
                  ),
                )}
              </SettingField>
            ) : (
              <p className="s-hint">Ajoute d'abord un agenda dans le compartiment « Agenda ».</p>
            )}
          </AdvancedBlock>
        </>
      )}
      <TestReminderButton mode={remind.mode} send={sendTestReminder} />
    </>
  );
}

function WidgetsBody({ s, onChange, Switch }: PagesProps) {
  return (
    <>
      <Switch label="Horloge et date" checked={s.widgetClock} onChange={(widgetClock) => onChange({ widgetClock })} />
      <Switch label="Agenda Google" checked={s.widgetAgenda} onChange={(widgetAgenda) => onChange({ widgetAgenda })} />
      <Switch label="Notes rapides" checked={s.widgetNotes} onChange={(widgetNotes) => onChange({ widgetNotes })} />
      <Switch label="Liste de tâches" checked={s.widgetTodo} onChange={(widgetTodo) => onChange({ widgetTodo })} />
    </>
  );
}

const IN_APP_KEYS: readonly (readonly [string, string])[] = [
  ["Ctrl+B", "Afficher / masquer la barre latérale (sans effet en mode bureau transparent)."],
  ["Ctrl+J", "Afficher / masquer le bandeau du haut (recherche, « Nouveau », dispositions…). En mode bureau transparent, il apparaît en haut de l'écran."],
  ["Ctrl+Z", "Annuler le dernier changement de compartiments."],
  ["Ctrl+Y", "Rétablir ce qui vient d'être annulé."],
  ["Echap", "Vider la recherche, puis remettre Ombrelune au fond (mode bureau) ou le masquer."],
  ["Shift", "Maintenu pendant qu'on glisse un compartiment sur un autre : le fusionne en onglet."],
];

function KeysBody({ s, onChange, hotkey, onHotkey, deskHotkey, onDeskHotkey }: PagesProps) {
  return (
    <>
      <HotkeyField label="Afficher / masquer Ombrelune" hotkey={hotkey} onHotkey={onHotkey} />
      <HotkeyField label="Entrer / sortir du mode bureau" hotkey={deskHotkey} onHotkey={onDeskHotkey} clearable />
      <SettingField label="Raccourcis dans Ombrelune">
        <ul className="s-keylist">
          {IN_APP_KEYS.map(([combo, text]) => (
            <li key={combo}>
              <KeyCaps combo={combo} /> {text}
            </li>
          ))}
        </ul>
        <p className="s-hint">
          Tout est caché et tu ne retrouves plus les menus ? Fais un clic droit sur un compartiment, ou sur l'icône de
          Ombrelune dans la zone de notification de Windows : « Personnaliser… » et « Bandeau du haut » y sont toujours.
        </p>
      </SettingField>
      <SettingField label="Touche Échap">
        <SegmentedChoice
          value={s.escHides ? "masquer" : "vider"}
          options={[["masquer", "Masque la fenêtre"], ["vider", "Vide la recherche"]]}
          onChange={(v) => onChange({ escHides: v === "masquer" })}
        />
      </SettingField>
    </>
  );
}

function HelpBody({ helpTopic, setHelpTopic, helpActions }: PagesProps) {
  const { help } = useSettingsSlots();
  return help ? <>{help(helpTopic, setHelpTopic, helpActions)}</> : <p className="s-hint">Le mode d'emploi n'est pas encore disponible dans cette version.</p>;
}

function AboutBody({ s, onChange, Switch }: PagesProps) {
  return <AboutSection auto={s.autoUpdate} onAuto={(autoUpdate) => onChange({ autoUpdate })} Switch={Switch} />;
}

const BODIES: readonly (readonly [string, (p: PagesProps) => React.ReactNode])[] = [
  ["aide", HelpBody],
  ["apropos", AboutBody],
  ["theme", ThemeBody],
  ["fond", BackgroundBody],
  ["tuiles", TilesBody],
  ["texte", TextBody],
  ["profils", TemplatesBody],
  ["ecrans", ScreenChoice],
  ["zones", ZonesBody],
  ["rappels", RemindersBody],
  ["widgets", WidgetsBody],
  ["raccourcis", KeysBody],
];

/** The twelve pages; only the current one renders. */
export function SettingsPages(props: PagesProps) {
  return (
    <>
      {BODIES.map(([id, Body]) => (
        <SettingsPage key={id} {...tab(id)}>
          <Body {...props} />
        </SettingsPage>
      ))}
    </>
  );
}
