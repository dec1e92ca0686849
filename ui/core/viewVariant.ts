// A view a compartment can be drawn in, and the rule that picks the view in
// force. The widgets own the table of views per kind; the compartment
// editor shows it as chips.

export interface ViewVariant {
  id: string;
  label: string;
}

/** The view in force: `vw` when it is one of the variants, else the first variant's id, else "". */
export function resolveVariant(variants: readonly ViewVariant[] | undefined, vw: unknown): string {
  if (!variants || variants.length === 0) return "";
  return variants.some((v) => v.id === vw) ? (vw as string) : variants[0].id;
}
