// The user's templates in an export file, and the templates an import file
// adds, named so that none takes a name already in use.

import { isPlainObject, parseJsonObject } from "../../core/json";
import { gridRect } from "../model/geometry";
import { TemplateCatalogue, userTemplates, type Template } from "./catalogue";

export const EXPORT_TITLE = "Exporter mes modèles";
export const IMPORT_TITLE = "Importer des modèles";
export const EXPORT_FILE_NAME = "mes-modeles-ombrelune.json";
export const TEMPLATE_FILTERS = [{ name: "Modèles Ombrelune", extensions: ["json"] }];
export const NOTHING_TO_EXPORT =
  "Tu n'as pas encore de modèle personnel à exporter. Enregistre d'abord ton apparence ou une disposition.";
export const NOT_TEMPLATES = "ce fichier ne contient pas de modèles Ombrelune";

export const exportedNotice = (n: number) =>
  `${n} modèle(s) exporté(s). Sur l'autre ordinateur : Personnalisation → Modèles → « Importer des modèles ».`;
export const exportFailed = (error: string) => `Export impossible : ${error}`;
export const importedNotice = (n: number) => `${n} modèle(s) importé(s).`;
export const importFailed = (message: string) => `Import impossible : ${message}`;

/** The export file: one compact JSON text of the whole stored list. */
export function templateExportText(myTpls: unknown): string {
  return JSON.stringify({ app: "ombrelune", kind: "modeles", version: 1, templates: Array.isArray(myTpls) ? myTpls : [] });
}

/** A name not in `taken`: the name, else with " (importé)", else " (importé 3)", " (importé 4)", … */
export function importedName(name: string, taken: ReadonlySet<string>): string {
  if (!taken.has(name)) return name;
  const first = `${name} (importé)`;
  if (!taken.has(first)) return first;
  for (let n = 3; ; n++) {
    const candidate = `${name} (importé ${n})`;
    if (!taken.has(candidate)) return candidate;
  }
}

// A look-only template is stored without compartments; it is taken when it
// carries its look, so that saved appearances travel like layouts.
function isCandidate(value: unknown): value is Record<string, unknown> & { name: string } {
  if (!isPlainObject(value) || typeof value.name !== "string") return false;
  if (value.panels === undefined) return value.lookOnly === true && isPlainObject(value.lk);
  return Array.isArray(value.panels) && value.panels.every(isPlainObject);
}

/**
 * The templates an import file adds to `myTpls`, each with a new id, a free
 * name and `mine` set, their compartments brought onto the grid. Throws
 * NOT_TEMPLATES when the text is not such a file (a parse error throws its
 * own message).
 */
export function importedTemplates(text: string, myTpls: unknown, makeId: () => string): Template[] {
  const file = parseJsonObject(text);
  const list = Array.isArray(file.templates) ? file.templates : [];
  const candidates = list.filter(isCandidate);
  if (file.app !== "ombrelune" || candidates.length === 0) throw new Error(NOT_TEMPLATES);
  const taken = new Set<string>([...TemplateCatalogue.map((t) => t.name), ...userTemplates(myTpls).map((t) => t.name)]);
  return candidates.map((c) => {
    const name = importedName(c.name, taken);
    taken.add(name);
    const imported: Record<string, unknown> = { ...c, id: makeId(), name, mine: true };
    if (Array.isArray(c.panels)) {
      imported.panels = c.panels.map((p) => ({ ...(p as Record<string, unknown>), ...gridRect(p as Record<string, unknown>) }));
    }
    return imported as Template;
  });
}
