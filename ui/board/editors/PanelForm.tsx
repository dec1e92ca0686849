// The form step of the compartment editor: the rows every kind has, and the
// rows the kinds' record gives the kind being edited.

import { ColorPicker } from "./ColorPicker";
import { Chip, Section, SelectRow } from "./fields";
import { kindFacts, panelKindOptions } from "../kinds";
import type { PanelFormProps } from "./kindRows";
import { resolveVariant } from "./rowSources";
import { Switch } from "./Switch";
import type { PanelEditorValues } from "./values";

export type { PanelFormProps } from "./kindRows";

function TextRow(props: { label: string; value: unknown; placeholder?: string; autoFocus?: boolean; onChange: (t: string) => void }) {
  return (
    <label className="srow">
      <span className="slabel">{props.label}</span>
      <input
        autoFocus={props.autoFocus}
        placeholder={props.placeholder}
        value={typeof props.value === "string" ? props.value : ""}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </label>
  );
}

function ViewRows({ values, update, viewVariants }: PanelFormProps) {
  const variants = typeof values.kind === "string" && Object.hasOwn(viewVariants, values.kind) ? viewVariants[values.kind] : undefined;
  if (!variants || variants.length === 0) return null;
  const view = resolveVariant(variants, values.vw);
  return (
    <Section label="Affichage">
      <div className="zchips">
        {variants.map((variant) => (
          <Chip key={variant.id} label={variant.label} on={view === variant.id} onClick={() => update((v) => ({ ...v, vw: variant.id }))} />
        ))}
      </div>
    </Section>
  );
}

export function PanelForm(props: PanelFormProps) {
  const { values, update } = props;
  const set = (patch: PanelEditorValues) => update((v) => ({ ...v, ...patch }));
  const kind = values.kind;
  const facts = kindFacts(kind);
  const Rows = facts?.rows;
  const RowsAfterView = facts?.rowsAfterView;
  return (
    <>
      <TextRow label="Titre" autoFocus value={values.title} onChange={(title) => set({ title })} />
      <SelectRow label="Contenu" value={kind} options={panelKindOptions} onChange={(k) => set({ kind: k })} />
      {Rows ? <Rows {...props} /> : null}
      <ViewRows {...props} />
      {RowsAfterView ? <RowsAfterView {...props} /> : null}
      <div className="srow">
        <span className="slabel">Couleur du bandeau</span>
        <ColorPicker value={typeof values.color === "string" ? values.color : undefined} onPick={(color) => set({ color })} />
      </div>
      <Switch label="Réduit à son titre" checked={values.collapsed === true} onChange={(collapsed) => set({ collapsed })} />
      <Switch
        label="Se déroule quand la souris passe dessus"
        checked={values.autoRoll === true}
        onChange={(autoRoll) => set({ autoRoll })}
      />
    </>
  );
}
