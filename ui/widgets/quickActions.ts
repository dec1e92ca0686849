// The quick actions an actions compartment shows, in display order, with the
// confirmation asked before the two that cannot be undone.

export interface QuickAction {
  id: string;
  label: string;
  icon: "lock" | "moon" | "camera" | "volume-2" | "trash" | "monitor" | "activity" | "settings";
  confirm?: string;
}

export const quickActions: readonly QuickAction[] = Object.freeze([
  { id: "lock", label: "Verrouiller", icon: "lock" },
  { id: "sleep", label: "Mettre en veille", icon: "moon", confirm: "Mettre l'ordinateur en veille ?" },
  { id: "snip", label: "Capture d'écran", icon: "camera" },
  { id: "mute", label: "Couper le son", icon: "volume-2" },
  { id: "recycle", label: "Vider la corbeille", icon: "trash", confirm: "Vider définitivement la corbeille ?" },
  { id: "desktop", label: "Afficher le bureau", icon: "monitor" },
  { id: "taskmgr", label: "Gestionnaire des tâches", icon: "activity" },
  { id: "settings", label: "Paramètres Windows", icon: "settings" },
]);

/** The table's entries whose id is in shown (all when shown is absent), in table order. */
export function shownActions(shown: unknown): QuickAction[] {
  if (!Array.isArray(shown)) return [...quickActions];
  return quickActions.filter((a) => shown.includes(a.id));
}

/** An entry's text on one line: runs of white space as one blank, at most 160 characters. */
export function clipLine(text: string): string {
  return Array.from(text.replace(/\s+/gu, " ")).slice(0, 160).join("");
}
