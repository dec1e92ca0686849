// The key of a recorded global hotkey, named as the host parses it (the
// shared key-name table). Letters follow the keyboard layout: on a French
// keyboard the key labelled A is "A", as the host grabs it by its symbol.

import keyNames from "../core/keyNames.json";

/** A key's character (",") to its name ("Comma"). */
const BY_CHARACTER: ReadonlyMap<string, string> = new Map(
  keyNames.keys.flatMap((k) => k.also.filter((a) => [...a].length === 1).map((a) => [a, k.name] as const)),
);

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta", "AltGraph", "OS"]);

export type HotkeyPress =
  | { kind: "escape" }
  | { kind: "modifier" }
  | { kind: "no-modifier" }
  | { kind: "combo"; combo: string };

type KeyFacts = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "altKey" | "shiftKey">;

/** The key's name: the layout's letter, else the character's name on a letter key, else the code without "Key"/"Digit". */
export function hotkeyKeyName(e: Pick<KeyboardEvent, "key" | "code">): string {
  if (/^[a-zA-Z]$/.test(e.key)) return e.key.toUpperCase();
  if (/^Key[A-Z]$/.test(e.code)) {
    const named = BY_CHARACTER.get(e.key);
    if (named) return named;
  }
  return e.code.replace(/^(Key|Digit)/, "");
}

/** What one key press means while a hotkey is being recorded. */
export function hotkeyPress(e: KeyFacts): HotkeyPress {
  if (e.key === "Escape") return { kind: "escape" };
  if (MODIFIER_KEYS.has(e.key)) return { kind: "modifier" };
  if (!e.ctrlKey && !e.altKey && !e.shiftKey) return { kind: "no-modifier" };
  const parts: string[] = [];
  if (e.ctrlKey) parts.push("Ctrl");
  if (e.altKey) parts.push("Alt");
  if (e.shiftKey) parts.push("Shift");
  parts.push(hotkeyKeyName(e));
  return { kind: "combo", combo: parts.join("+") };
}
