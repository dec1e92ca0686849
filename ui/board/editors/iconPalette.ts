// The emojis offered for tiles and groups, in the order the picker shows them.

export const iconPalette: readonly string[] = Object.freeze([
  "⭐", "💼", "📁", "🎨", "📷", "🎬", "🎵", "🎮", "💻", "🌐", "📧", "📅", "🧾",
  "💶", "📊", "🛠\u{FE0F}", "🏠", "🔒", "☁\u{FE0F}", "🚀", "📝", "📚", "🎓", "🏃", "🌿", "❤\u{FE0F}",
]);

/** The longest free-text icon, in UTF-16 code units: one or two emojis. */
export const FREE_ICON_UNITS = 4;

/**
 * Cuts a text to at most `units` UTF-16 code units without splitting a
 * surrogate pair (a cut pair would leave half a character).
 */
export function capUnits(text: string, units: number): string {
  if (text.length <= units) return text;
  let end = units;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, end);
}
