// Reading values that came from JSON (the document, the host's answers, the
// messages of other windows), whose shape is never taken on trust.

/** True for `{...}` objects: not null, not an array, not a class instance. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/**
 * The deepest nesting of arrays and objects allowed in a JSON text from
 * outside (the data file, an import, the browser copy): the engine's parser
 * and encoder recurse once per level, and a document nested far deeper
 * loads but can never be encoded again, so it could never be saved.
 */
export const MAX_JSON_DEPTH = 512;

/** The deepest nesting of `[` and `{` in the text, brackets inside strings left out; no recursion. */
export function jsonNestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  let escaped = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (escaped) escaped = false;
      else if (c === 0x5c) escaped = true;
      else if (c === 0x22) inString = false;
      continue;
    }
    if (c === 0x22) inString = true;
    else if (c === 0x5b || c === 0x7b) {
      depth++;
      if (depth > deepest) deepest = depth;
    } else if ((c === 0x5d || c === 0x7d) && depth > 0) depth--;
  }
  return deepest;
}

/**
 * Parses a JSON text that must hold one object nested at most
 * `MAX_JSON_DEPTH` deep; throws an Error saying what is wrong otherwise.
 */
export function parseJsonObject(text: string): Record<string, unknown> {
  if (jsonNestingDepth(text) > MAX_JSON_DEPTH) {
    throw new Error(`imbrication trop profonde (plus de ${MAX_JSON_DEPTH} niveaux)`);
  }
  const value: unknown = JSON.parse(text);
  if (!isPlainObject(value)) throw new Error("le texte n'est pas un objet JSON");
  return value;
}
