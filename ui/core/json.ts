// Reading values that came from JSON (the document, the host's answers, the
// messages of other windows), whose shape is never taken on trust.

/** True for `{...}` objects: not null, not an array, not a class instance. */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}
