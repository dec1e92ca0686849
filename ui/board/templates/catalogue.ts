// The template records and the eight built-in templates: ready-made sets of
// compartments, a look, or both, that the user applies to a screen's layout.

import { isPlainObject } from "../../core/json";
import type { Look, Panel } from "../../core/types";
import { ownPhotoAddresses } from "../../styles/images";

export type TemplateIcon = "briefcase" | "sparkles" | "folder";

/** A compartment of a template: a compartment without its `id`. */
export type TemplatePanel = Partial<Panel>;

/** The look of a built-in template, by names of the look tables. */
export interface CatalogueLook {
  palette: string;
  accent: string;
  surface: string;
  wallpaper: string;
  bgDim: number;
}

export interface Template {
  id: string;
  name: string;
  desc: string;
  icon: TemplateIcon;
  panels?: TemplatePanel[];
  look?: CatalogueLook;
  lk?: Look;
  lookOnly?: boolean;
  mine?: boolean;
  [key: string]: unknown;
}

export type TemplateMode = "all" | "layout" | "look";

/** The page photographs the look-only templates show. */
export const pagePhotos = Object.freeze({
  "beton-bleu": ownPhotoAddresses[0],
  tempete: ownPhotoAddresses[1],
});

function p(kind: string, title: string, x: number, y: number, w: number, h: number, extra: Record<string, unknown> = {}): TemplatePanel {
  return { kind, title, x, y, w, h, ...extra } as TemplatePanel;
}

function own(title: string, x: number, y: number, w: number, h: number): TemplatePanel {
  return p("tiles", title, x, y, w, h, { own: true });
}

function photoLook(palette: string, accent: string, photo: string): Look {
  return {
    s: { palette, accent, surface: "verre", background: "image", bgImage: photo, bgBlur: 0, bgDim: 0 },
  };
}

const clock = (w = 6, h = 4) => p("clock", "", 0, 0, w, h);

export const TemplateCatalogue: readonly Template[] = Object.freeze([
  {
    id: "travail",
    name: "Bureau de travail",
    desc: "Tes applications, ton agenda, des notes et une liste de tâches.",
    icon: "briefcase",
    panels: [
      clock(),
      p("notes", "Notes", 0, 4, 6, 6),
      own("Mes applications", 6, 0, 10, 10),
      p("agenda", "Agenda", 16, 0, 8, 10),
      p("todo", "À faire", 6, 10, 10, 5),
    ],
  },
  {
    id: "simple",
    name: "Simple",
    desc: "Un seul compartiment pour tes applications, et l'heure.",
    icon: "sparkles",
    panels: [clock(), own("Mes applications", 6, 0, 18, 8)],
  },
  {
    id: "bureau-trie",
    name: "Bureau trié",
    desc: "Le contenu de ton Bureau Windows, classé tout seul par type : images, documents, raccourcis… Rien n'est déplacé.",
    icon: "folder",
    panels: [
      clock(),
      p("folder", "Mon Bureau", 6, 0, 18, 14, { path: "@desktop", fGroup: "type", sort: "name", view: "grid", color: "#1971c2" }),
    ],
  },
  {
    id: "papier",
    name: "Papier",
    desc: "Clair et doux, comme un carnet : notes, tâches, agenda et mois.",
    icon: "briefcase",
    look: { palette: "sable", accent: "#d9480f", surface: "sobre", wallpaper: "papier", bgDim: 0 },
    panels: [
      clock(),
      p("month", "Ce mois-ci", 0, 4, 6, 8),
      p("notes", "Notes", 6, 0, 10, 12),
      p("todo", "À faire", 16, 0, 8, 6),
      p("agenda", "Agenda", 16, 6, 8, 6),
    ],
  },
  {
    id: "aurore",
    name: "Aurore",
    desc: "Dégradés violet, bleu et rose en verre cristal : heure, météo, musique, applications.",
    icon: "sparkles",
    look: { palette: "aubergine", accent: "#7048e8", surface: "cristal", wallpaper: "aurore", bgDim: 0 },
    panels: [
      clock(8, 5),
      p("weather", "Météo", 8, 0, 8, 5),
      p("music", "Musique", 16, 0, 8, 5),
      own("Mes applications", 0, 5, 16, 8),
      p("month", "Ce mois-ci", 16, 5, 8, 8),
    ],
  },
  {
    id: "foret",
    name: "Forêt",
    desc: "Apaisant, pour la classe ou le sport : minuteur, tâches, agenda, applications.",
    icon: "folder",
    look: { palette: "foret", accent: "#37b24d", surface: "verre", wallpaper: "foret", bgDim: 10 },
    panels: [
      clock(),
      p("timer", "Minuteur", 0, 4, 6, 7),
      own("Mes applications", 6, 0, 10, 8),
      p("todo", "À faire", 6, 8, 10, 6),
      p("agenda", "Agenda", 16, 0, 8, 14),
    ],
  },
  {
    id: "beton-bleu",
    name: "Béton et bleu",
    desc: "Apparence seule : fond béton et bleu, thème clair.",
    icon: "sparkles",
    lookOnly: true,
    panels: [],
    lk: photoLook("sable", "#1c4a7e", pagePhotos["beton-bleu"]),
  },
  {
    id: "tempete",
    name: "Tempête",
    desc: "Apparence seule : phare dans la tempête, thème sombre et touche turquoise.",
    icon: "sparkles",
    lookOnly: true,
    panels: [],
    lk: photoLook("nuit", "#1f9e91", pagePhotos.tempete),
  },
] satisfies Template[]);

const builtInNames = new Set(TemplateCatalogue.map((t) => t.name));

/** True when `name` is a built-in template's. */
export function isBuiltInName(name: unknown): boolean {
  return typeof name === "string" && builtInNames.has(name);
}

/** The look a template applies: its own `lk`, else one made from its catalogue look, else none. */
export function effectiveLook(t: Template): Look | null {
  if (isPlainObject(t.lk) && isPlainObject(t.lk.s)) return t.lk;
  if (isPlainObject(t.look)) {
    const { palette, accent, surface, wallpaper, bgDim } = t.look;
    return { wp: wallpaper, s: { palette, accent, surface, bgDim, background: "image", bgBlur: 0 } };
  }
  return null;
}

export function hasLook(t: Template): boolean {
  return t.lk !== undefined || t.look !== undefined;
}

/** The user's templates as stored: records with a text name. */
export function userTemplates(myTpls: unknown): Template[] {
  if (!Array.isArray(myTpls)) return [];
  return myTpls.filter((t): t is Template => isPlainObject(t) && typeof t.name === "string" && typeof t.id === "string");
}

/** The listed templates: the built-ins, then the user's not named like a built-in. */
export function mergedCatalogue(myTpls: unknown): Template[] {
  return [...TemplateCatalogue, ...userTemplates(myTpls).filter((t) => !isBuiltInName(t.name))];
}

/** A template's compartments that are records (a user template's may be anything). */
export function templatePanels(t: Template): TemplatePanel[] {
  return Array.isArray(t.panels) ? (t.panels.filter(isPlainObject) as TemplatePanel[]) : [];
}
