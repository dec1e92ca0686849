// The rows of the compartment editor that belong to one kind: what a tiles
// compartment contains, the clock's display, a zone's frame and rule, the
// buttons of quick actions, the weather's city, the slideshow, the folder
// and its filters, and the countdown's digits. The kinds' record says which
// kind draws which.

import { command, errorText } from "../../core/commands";
import { notice, openDialog } from "../../core/dialogs";
import { isPlainObject } from "../../core/json";
import { categoryOrder, fileCategories, fileCategory } from "../../core/categories";
import {
  clockAlignOptions,
  clockDateOptions,
  clockSizeOptions,
  clockValignOptions,
  contentChoice,
  contentChoiceOf,
  contentValues,
  digitSizeOptions,
  folderGroupOptions,
  folderRecentOptions,
  folderSortDirOptions,
  folderSortOptions,
  slideEveryOptions,
  slideFitOptions,
  zoneStyleOptions,
  zoneTintOptions,
  type Choice,
} from "./choices";
import { CityField, type Geocode, type WeatherPlace } from "./CityField";
import { isPseudoGroup } from "./constants";
import { Chip, Section, SelectRow } from "./fields";
import { DESKTOP_NOT_FOUND, fTypeIds, folderTitle, isBlankTitle, stringList, toggled, withFTypeToggled } from "./folderFields";
import type { QuickActionChoice, ViewVariant, ZoneRules } from "./rowSources";
import { Switch } from "./Switch";
import type { PanelEditorValues } from "./values";

type Update = (change: (values: PanelEditorValues) => PanelEditorValues) => void;

export interface PanelFormProps {
  values: PanelEditorValues;
  /** The values the editor opened with. */
  start: PanelEditorValues;
  groups: readonly string[];
  update: Update;
  quickActions: readonly QuickActionChoice[];
  viewVariants: Readonly<Record<string, readonly ViewVariant[]>>;
  zoneRules?: ZoneRules;
  geocode?: Geocode;
}

function record(value: unknown): Record<string, unknown> {
  return isPlainObject(value) ? value : {};
}

/** Asks for a folder; resolves to the chosen path, or null when cancelled or failed. */
async function chooseFolder(title: string, start: unknown): Promise<string | null> {
  try {
    return await openDialog({ title, directory: true, defaultPath: typeof start === "string" ? start : "" });
  } catch {
    return null;
  }
}

export function TilesRows({ values, start, groups, update }: PanelFormProps) {
  const current = contentChoiceOf(values);
  const groupOptions: Choice<string>[] = groups.filter((g) => !isPseudoGroup(g)).map((g) => ({ value: g, label: g }));
  return (
    <Section label="Que contient ce compartiment ?">
      <div className="choices" role="radiogroup" aria-label="Contenu du compartiment">
        {contentChoice.map((c) => (
          <button
            key={c.id}
            type="button"
            role="radio"
            aria-checked={current === c.id}
            className={current === c.id ? "choice on" : "choice"}
            onClick={() => update((v) => ({ ...v, ...contentValues(c.id, start, groups) }))}
          >
            <b>{c.name}</b>
            <span>{c.caption}</span>
          </button>
        ))}
      </div>
      {current === "group" ? (
        <SelectRow
          label="Groupe affiché"
          value={values.source ?? ""}
          options={groupOptions}
          onChange={(source) => update((v) => ({ ...v, source }))}
        />
      ) : null}
    </Section>
  );
}

export function ClockRows({ values, update }: PanelFormProps) {
  const clock = record(values.clock);
  const setClock = (patch: Record<string, unknown>) => update((v) => ({ ...v, clock: { ...record(v.clock), ...patch } }));
  return (
    <Section label="Affichage de l'horloge">
      <SelectRow
        label="Taille"
        value={clock.size}
        options={clockSizeOptions}
        onChange={(size) => setClock({ size })}
      />
      <SelectRow label="Alignement horizontal" value={clock.align ?? "left"} options={clockAlignOptions} onChange={(align) => setClock({ align })} />
      <SelectRow label="Alignement vertical" value={clock.valign ?? "middle"} options={clockValignOptions} onChange={(valign) => setClock({ valign })} />
      <SelectRow label="Date" value={clock.date ?? "long"} options={clockDateOptions} onChange={(date) => setClock({ date })} />
      <Switch label="Afficher les secondes" checked={clock.seconds === true} onChange={(seconds) => setClock({ seconds })} />
      <Switch label="Format 12 heures (AM / PM)" checked={clock.h12 === true} onChange={(h12) => setClock({ h12 })} />
    </Section>
  );
}

export function ZoneRows({ values, update, zoneRules }: PanelFormProps) {
  const Editor = zoneRules?.Editor;
  return (
    <>
      <SelectRow label="Allure du cadre" value={values.zstyle ?? "couleur"} options={zoneStyleOptions} onChange={(zstyle) => update((v) => ({ ...v, zstyle }))} />
      <SelectRow label="Fond de la zone" value={values.ztint ?? 0} options={zoneTintOptions} onChange={(ztint) => update((v) => ({ ...v, ztint }))} />
      {Editor && zoneRules ? (
        <Editor
          rule={isPlainObject(values.zrule) ? values.zrule : zoneRules.defaultRule}
          onChange={(zrule) => update((v) => ({ ...v, zrule }))}
        />
      ) : null}
    </>
  );
}

export function ActionsRows({ values, update, quickActions }: PanelFormProps) {
  if (quickActions.length === 0) return null;
  const shown = Array.isArray(values.qa) ? stringList(values.qa) : quickActions.map((a) => a.id);
  return (
    <Section label="Boutons affichés">
      <div className="zchips">
        {quickActions.map((action) => (
          <Chip
            key={action.id}
            label={action.label}
            on={shown.includes(action.id)}
            onClick={() => update((v) => ({ ...v, qa: toggled(shown, action.id) }))}
          />
        ))}
      </div>
    </Section>
  );
}

export function WeatherRows({ values, update, geocode }: PanelFormProps) {
  const place = isPlainObject(values.weather) ? (values.weather as WeatherPlace) : undefined;
  return (
    <CityField
      value={place}
      geocode={geocode}
      onPick={(weather) => update((v) => ({ ...v, weather, title: isBlankTitle(v.title) ? "Météo" : v.title }))}
    />
  );
}

export function SlideshowRows({ values, update }: PanelFormProps) {
  const slide = record(values.slide);
  const setSlide = (patch: Record<string, unknown>) => update((v) => ({ ...v, slide: { ...record(v.slide), ...patch } }));
  const browse = async () => {
    const path = await chooseFolder("Choisir un dossier de photos", slide.path);
    if (path === null) return;
    update((v) => ({ ...v, slide: { ...record(v.slide), path }, title: isBlankTitle(v.title) ? "Photos" : v.title }));
  };
  return (
    <Section label="Diaporama">
      <div className="s-row">
        <input
          placeholder="Dossier de photos"
          aria-label="Dossier de photos"
          value={typeof slide.path === "string" ? slide.path : ""}
          onChange={(e) => setSlide({ path: e.target.value })}
        />
        <button type="button" className="s-btn" onClick={() => void browse()}>
          Parcourir…
        </button>
      </div>
      <SelectRow label="Changer toutes les" value={slide.every ?? 15} options={slideEveryOptions} onChange={(every) => setSlide({ every })} />
      <SelectRow label="Cadrage" value={slide.fit ?? "cover"} options={slideFitOptions} onChange={(fit) => setSlide({ fit })} />
      <Switch label="Ordre aléatoire" checked={slide.random !== false} onChange={(random) => setSlide({ random })} />
      <Switch label="Afficher le nom du fichier" checked={slide.caption === true} onChange={(caption) => setSlide({ caption })} />
    </Section>
  );
}

export function FolderRows({ values, update }: PanelFormProps) {
  const set = (patch: PanelEditorValues) => update((v) => ({ ...v, ...patch }));
  const browse = async () => {
    const path = await chooseFolder("Choisir un dossier", values.path);
    if (path === null) return;
    update((v) => ({ ...v, path, title: isBlankTitle(v.title) ? folderTitle(path) : v.title }));
  };
  const desktop = async () => {
    let path: string;
    try {
      path = await command("desktop_dir");
    } catch (reason) {
      notice(DESKTOP_NOT_FOUND + errorText(reason));
      return;
    }
    update((v) => ({ ...v, path, title: isBlankTitle(v.title) ? "Mon Bureau" : v.title }));
  };
  const listed = fTypeIds(values.fType);
  const allTypes = listed.length === 0;
  const hidden = stringList(values.fHide);
  const pins = stringList(values.fPins);
  return (
    <>
      <Section label="Dossier">
        <div className="s-row">
          <input
            placeholder={"C:\\Users\\…"}
            aria-label="Chemin du dossier"
            value={typeof values.path === "string" ? values.path : ""}
            onChange={(e) => set({ path: e.target.value })}
          />
          <button type="button" className="s-btn" onClick={() => void browse()}>
            Parcourir…
          </button>
          <button
            type="button"
            className="s-btn"
            title="Afficher le contenu de ton vrai Bureau Windows (lecture seule : rien n'est déplacé)"
            onClick={() => void desktop()}
          >
            Mon Bureau
          </button>
        </div>
      </Section>
      <Section label="Que montrer ? (aucun coché = tout)">
        <div className="zchips">
          {fileCategories
            .filter((c) => c.id !== "all")
            .map((c) => (
              <Chip
                key={c.id}
                label={c.label}
                on={listed.includes(c.id)}
                onClick={() => update((v) => ({ ...v, fType: withFTypeToggled(v.fType, c.id) }))}
              />
            ))}
        </div>
        {!allTypes ? (
          <Switch label="Tout sauf ces types" checked={values.fExclude === true} onChange={(fExclude) => set({ fExclude })} />
        ) : null}
      </Section>
      <details className="adv">
        <summary>Options avancées (tri, sections, mots, dates…)</summary>
        <Section label="Tri et regroupement">
          <SelectRow label="Tri" value={values.sort ?? "name"} options={folderSortOptions} onChange={(sort) => set({ sort })} />
          <SelectRow
            label="Sens"
            value={values.sortDir}
            options={folderSortDirOptions}
            onChange={(sortDir) => set({ sortDir })}
          />
          <SelectRow label="Sections" value={values.fGroup ?? "none"} options={folderGroupOptions} onChange={(fGroup) => set({ fGroup })} />
        </Section>
        <Section label="Types à masquer complètement">
          <div className="zchips">
            {categoryOrder.map((id) => {
              const on = hidden.includes(id);
              return (
                <Chip
                  key={id}
                  label={fileCategory(id)?.label ?? id}
                  on={on}
                  title={on ? "Masqué : cliquer pour réafficher" : "Cliquer pour masquer"}
                  onClick={() => update((v) => ({ ...v, fHide: toggled(stringList(v.fHide), id) }))}
                />
              );
            })}
          </div>
        </Section>
        {pins.length > 0 ? (
          <p className="s-hint">
            {pins.length + " fichier(s) épinglé(s) en haut. "}
            <button type="button" className="linklike" onClick={() => set({ fPins: [] })}>
              Tout désépingler
            </button>
          </p>
        ) : null}
        <Section label="Filtre par mots et par date">
          <input
            placeholder="Mots dans le nom (facultatif)"
            aria-label="Mots dans le nom"
            value={typeof values.fText === "string" ? values.fText : ""}
            onChange={(e) => set({ fText: e.target.value })}
          />
          <SelectRow label="Date" value={values.fRecent ?? 0} options={folderRecentOptions} onChange={(fRecent) => set({ fRecent })} />
          <Switch label="Inclure les sous-dossiers" checked={values.fDeep === true} onChange={(fDeep) => set({ fDeep })} />
        </Section>
      </details>
    </>
  );
}

export function CountdownRows({ values, update }: PanelFormProps) {
  return (
    <SelectRow
      label="Taille des chiffres"
      value={values.vsz ?? 0}
      options={digitSizeOptions}
      onChange={(vsz) => update((v) => ({ ...v, vsz }))}
    />
  );
}
