// The settings section of desktop mode and zones: the transparent screens,
// the zone switches, zone creation through the board windows, and the
// arrangement of the whole desktop.

import { Plus, Undo2, WandSparkles } from "lucide-react";
import { useState, type ComponentType, type ReactNode } from "react";
import type { ScreenInfo } from "../core/commands";
import { useScreenList } from "../core/screenList";
import { isPlainObject } from "../core/json";
import type { ScreensMapProps } from "../core/settingsSlots";
import type { Panel } from "../core/types";
import { applyZoneMembers } from "./arrange";
import { WallpaperReshotButton } from "./WallpaperReshotButton";
import "./zoneSettings.css";

export interface ZoneSettingsProps {
  /** The zones of the transparent layouts. */
  zonePanels: readonly Panel[];
  veilScreens: readonly string[];
  auto: boolean;
  onVeilScreens: (screens: string[]) => void;
  onAuto: (on: boolean) => void;
  hideIcons: boolean;
  onHideIcons: (on: boolean) => void;
  colorMatch: boolean;
  onColorMatch: (on: boolean) => void;
  onZonePatch: (id: string, patch: Partial<Panel>) => void;
  onNewZone: (name: string, types: string[], screen?: string) => void;
}

export interface ArrangeOutcome {
  moved: number;
  skipped: number;
  members: Record<string, string[]>;
  need: Record<string, unknown>;
}

/** What the section draws with and runs, given by the composition. */
export interface ZoneSectionControls {
  Switch: ComponentType<{ label: string; checked: boolean; onChange: (on: boolean) => void }>;
  ScreensMap: ComponentType<ScreensMapProps>;
  /** The help button of a topic, when the help is there. */
  help?: (label: string) => ReactNode;
  /** The arrangement of every measured zone; absent until the icon arrangement is there. */
  arrangeAll?: (zones: readonly Panel[], screens: readonly ScreenInfo[]) => Promise<ArrangeOutcome>;
  undoArrangement?: () => Promise<number>;
  hasDeskUndo?: () => boolean;
}

export const NOT_YET = "Le rangement des icônes n'est pas encore disponible dans cette version.";
export const LONG_SUFFIX = " Elle n'apparaîtra qu'en mode bureau transparent : active-le pour cet écran ci-dessus.";

/** The zones that have been measured on a screen, in their order. */
export function measuredZones(zonePanels: readonly Panel[]): Panel[] {
  return zonePanels.filter((p) => p.kind === "zone" && isPlainObject(p.zpx));
}

/** The screen a new zone goes to: with several screens, the picked one, else the first transparent, else the primary; none otherwise. */
export function newZoneTarget(screens: readonly ScreenInfo[], picked: string, veilScreens: readonly string[]): string | undefined {
  if (screens.length <= 1) return undefined;
  if (picked !== "") return picked;
  const veiled = veilScreens.find((k) => k !== "*");
  if (veiled !== undefined) return veiled;
  return screens.find((s) => s.primary)?.key ?? screens[0].key;
}

/** The creation message; the longer one when the new zone's screen is not transparent. */
export function creationMessage(name: string, target: string | undefined, veilScreens: readonly string[]): string {
  const shown =
    veilScreens.includes("*") || (target !== undefined ? veilScreens.includes(target) : veilScreens.length > 0);
  return `Zone « ${name} » créée.${shown ? "" : LONG_SUFFIX}`;
}

/** The transparent screens after a pick on the map: "*" first becomes every listed screen. */
export function veilScreensPicked(veilScreens: readonly string[], listed: readonly string[], key: string): string[] {
  const start = veilScreens.includes("*") ? [...listed] : [...veilScreens];
  return start.includes(key) ? start.filter((k) => k !== key) : [...start, key];
}

/** The text of an arrangement's result. */
export function arrangeText(result: ArrangeOutcome): string {
  let text = `${result.moved} icône(s) rangée(s)`;
  if (result.skipped > 0) text += ` (${result.skipped} icône(s) système laissée(s) en place)`;
  text += ".";
  if (isPlainObject(result.need) && Object.keys(result.need).length > 0) text += " Certaines zones sont trop petites : agrandis-les.";
  return text;
}

const zoneButtons: readonly { label: string; name: string; types: string[] }[] = [
  { label: " Photos", name: "Photos", types: ["img", "raw"] },
  { label: " Applications", name: "Applications", types: ["lnk", "app"] },
  { label: " Documents", name: "Documents", types: ["pdf", "doc", "xls", "ppt"] },
  { label: " Tout le reste", name: "Le reste", types: [] },
];

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function ZoneSettingsSection({ zp, controls }: { zp: ZoneSettingsProps; controls: ZoneSectionControls }) {
  const { Switch, ScreensMap } = controls;
  const screens = useScreenList();
  const [picked, setPicked] = useState("");
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const [created, setCreated] = useState<string | null>(null);
  const [canUndo, setCanUndo] = useState(() => controls.hasDeskUndo?.() ?? false);

  // Read at every render: zones measured while the section is open count at once.
  const measured = measuredZones(zp.zonePanels);
  const veil = zp.veilScreens;
  const listed = screens.map((s) => s.key);
  const target = newZoneTarget(screens, picked, veil);

  const askZone = (name: string, types: string[]) => {
    zp.onNewZone(name, types, target);
    setCreated(creationMessage(name, target, veil));
  };

  const run = async (work: () => Promise<string>) => {
    setBusy(true);
    setResult(null);
    try {
      setResult({ ok: true, text: await work() });
    } catch (error) {
      setResult({ ok: false, text: errorText(error) });
    } finally {
      setBusy(false);
      setCanUndo(controls.hasDeskUndo?.() ?? false);
    }
  };

  const arrangeAll = () =>
    run(async () => {
      if (controls.arrangeAll === undefined) throw new Error(NOT_YET);
      const outcome = await controls.arrangeAll(measured, screens);
      // Every zone of the list, measured or not, gives up the labels another zone took.
      applyZoneMembers(zp.zonePanels, outcome.members, zp.onZonePatch);
      return arrangeText(outcome);
    });
  const undo = () =>
    run(async () => {
      if (controls.undoArrangement === undefined) throw new Error(NOT_YET);
      return `${await controls.undoArrangement()} icône(s) remise(s) à leur place d'avant.`;
    });

  const everyScreen = veil.includes("*");
  return (
    <div className="zsettings">
      <p className="s-hint">
        Une <b>zone du bureau</b> est un compartiment comme les autres, qui range les icônes de ton <b>vrai bureau Windows</b> par
        type, date ou nom. Tu la déplaces et la redimensionnes comme un compartiment, et ses icônes la suivent. Ombrelune ne déplace que
        les icônes, jamais les fichiers.
      </p>
      <div className="s-field">
        <span className="s-label">
          Mode bureau transparent (on voit ton vrai bureau à travers Ombrelune) {controls.help?.("Mode transparent")}
        </span>
        <p className="s-hint">Clique sur un écran pour y activer ou désactiver le mode transparent.</p>
        {screens.length > 0 ? (
          <ScreensMap
            label="Écrans en mode transparent"
            screens={screens}
            selected={everyScreen ? listed : veil}
            badge={(s) => (everyScreen || veil.includes(s.key) ? "Transparent" : "Ombrelune classique")}
            onPick={(key) => zp.onVeilScreens(veilScreensPicked(veil, listed, key))}
          />
        ) : (
          <Switch label="Activer" checked={veil.length > 0} onChange={(on) => zp.onVeilScreens(on ? ["*"] : [])} />
        )}
        <p className="s-hint">
          Nécessite le mode bureau. Sur un écran transparent, l'intérieur des zones et les espaces vides laissent passer la souris vers tes
          vraies icônes Windows ; l'autre écran garde Ombrelune classique, avec son fond.
        </p>
      </div>
      <Switch label="Ranger automatiquement les nouvelles icônes" checked={zp.auto} onChange={zp.onAuto} />
      <Switch label="Masquer les icônes d'une zone quand je la réduis" checked={zp.hideIcons} onChange={zp.onHideIcons} />
      <p className="s-hint">
        Une zone réduite recouvre ses icônes avec ton fond d'écran, photographié sans les icônes. Les icônes ne bougent pas : rouvre la
        zone et elles réapparaissent. Il faut un fond d'écran fixe (pas un diaporama).
      </p>
      <Switch label="Couleurs de Ombrelune identiques à celles du bureau Windows" checked={zp.colorMatch} onChange={zp.onColorMatch} />
      <p className="s-hint">
        Nécessaire pour qu'une zone réduite ait exactement la teinte de ton fond d'écran quand ton écran a un profil de couleur calibré.
        Redémarre Ombrelune après l'avoir changé. Contrepartie : les photos affichées dans Ombrelune (diaporama) ne sont plus corrigées par
        le profil de ton écran.
      </p>
      <WallpaperReshotButton />
      <div className="s-field">
        <span className="s-label">Créer une zone {controls.help?.("Zones du bureau")}</span>
        {screens.length > 1 && (
          <>
            <p className="s-hint">Sur quel écran ? Clique sur celui où la zone doit apparaître.</p>
            <ScreensMap
              label="Écran de la nouvelle zone"
              screens={screens}
              selected={target !== undefined ? [target] : []}
              onPick={setPicked}
            />
          </>
        )}
        <div className="s-row zbtns">
          {zoneButtons.map((b) => (
            <button key={b.name} type="button" className="s-btn" onClick={() => askZone(b.name, b.types)}>
              <Plus size={16} />
              {b.label}
            </button>
          ))}
        </div>
        <p className="s-hint">
          Tu peux aussi créer une zone depuis « Nouveau compartiment », en choisissant « Zone du bureau ». Les règles se règlent dans «
          Modifier le compartiment ».
        </p>
      </div>
      <div className="s-row zbtns">
        <button type="button" className="s-btn on" disabled={busy || measured.length === 0} onClick={() => void arrangeAll()}>
          <WandSparkles size={16} /> Ranger tout le bureau maintenant
        </button>
        <button type="button" className="s-btn" disabled={busy || !canUndo} onClick={() => void undo()}>
          <Undo2 size={16} /> Annuler le rangement
        </button>
      </div>
      <p className="s-hint">
        {measured.length > 0
          ? `${measured.length} zone(s) mesurée(s) sur cette page.`
          : "Aucune zone mesurée : crée-en une, passe en mode bureau, puis range."}
      </p>
      {created !== null && <p className="s-hint">{created}</p>}
      {result !== null && <p className={result.ok ? "s-hint" : "s-hint s-error"}>{result.text}</p>}
    </div>
  );
}
