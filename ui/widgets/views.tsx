// The views a widget kind can be drawn in, the rule that picks a
// compartment's view, and the small switcher drawn on the widget. The same
// table gives the compartment editor its "Affichage" chips.

import type { PanelKind } from "../core/types";
import { resolveVariant, type ViewVariant } from "../core/viewVariant";

function variants(list: string): readonly ViewVariant[] {
  return Object.freeze(
    list.split("|").map((pair) => {
      const [id, label] = pair.split("=");
      return Object.freeze({ id, label });
    }),
  );
}

/** Per kind, in display order; the first variant is the kind's default. */
export const viewVariants: Readonly<Partial<Record<PanelKind, readonly ViewVariant[]>>> = Object.freeze({
  countdown: variants("list=Liste|big=Grands chiffres|compact=Compact"),
  worldclock: variants("list=Liste|dials=Cadrans|cards=Grandes cartes"),
  weather: variants("now=Aujourd'hui|hours=Heures|week=Semaine"),
  agenda: variants("list=Liste|day=Jour|d3=3 jours|week=Semaine"),
});

function variantsOf(kind: string): readonly ViewVariant[] {
  return Object.hasOwn(viewVariants, kind) ? (viewVariants[kind as PanelKind] ?? []) : [];
}

/** `vw` when it is one of the kind's views, else the kind's first view; "" for a kind without views. */
export function resolveView(kind: string, vw: unknown): string {
  return resolveVariant(variantsOf(kind), vw);
}

export interface ViewSwitcherProps {
  kind: string;
  value: string;
  onChange: (id: string) => void;
  /** Shorter button texts by view id (the tooltip keeps the label). */
  short?: Readonly<Record<string, string>>;
}

/** A radio group of the kind's views; the stylesheet shows it while the widget is hovered or focused. */
export function ViewSwitcher({ kind, value, onChange, short }: ViewSwitcherProps) {
  return (
    <div className="vsw" role="radiogroup" aria-label="Affichage">
      {variantsOf(kind).map((v) => (
        <button
          key={v.id}
          type="button"
          role="radio"
          aria-checked={v.id === value}
          className={v.id === value ? "on" : undefined}
          title={v.label}
          onClick={() => onChange(v.id)}
        >
          {short !== undefined && Object.hasOwn(short, v.id) ? short[v.id] : v.label}
        </button>
      ))}
    </div>
  );
}
