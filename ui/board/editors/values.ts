// What the compartment editor edits and hands back.

/**
 * The fields the editor works on. A field cleared in the editor ("Sens
 * habituel", "Couleur automatique"…) stays as a key whose value is
 * undefined, so that storing the result removes it.
 */
export type PanelEditorValues = Record<string, unknown> & {
  title?: unknown;
  kind?: unknown;
  source?: unknown;
  own?: unknown;
};
