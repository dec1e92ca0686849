// The tile editor: name, target, arguments, group, icon and colour of one
// tile, edited on a copy and handed back whole on "Enregistrer".

import { useState } from "react";
import { Pencil } from "lucide-react";
import type { Tile } from "../../core/types";
import { isPseudoGroup } from "./constants";
import { DialogFrame } from "./DialogFrame";
import { LookRows, optionalText } from "./fields";

/** What the editor starts from: a tile, or at least these fields of one. */
export type TileEditorInitial = Pick<Tile, "name" | "target"> & Partial<Pick<Tile, "args" | "group" | "emoji" | "color">>;

/**
 * What "Enregistrer" hands back. `args`, `emoji` and `color` are always
 * present, undefined when cleared, so a merge removes the stored value;
 * `kind` and `icon` are present (undefined) only when the target changed, so
 * that the tile is inspected again.
 */
export interface TileEditResult {
  name: string;
  target: string;
  args: string | undefined;
  group: string;
  emoji: string | undefined;
  color: string | undefined;
  kind?: undefined;
  icon?: undefined;
}

export interface TileEditorProps {
  initial: TileEditorInitial;
  groups: readonly string[];
  onSave: (values: TileEditResult) => void;
  onClose: () => void;
}

interface Values {
  name: string;
  target: string;
  args: string;
  group: string;
  emoji: string | undefined;
  color: string | undefined;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** The group the list starts on: the tile's own, or the first group when the tile has none. */
function startGroup(group: string, groups: readonly string[]): string {
  if (group !== "" && !isPseudoGroup(group)) return group;
  return groups.find((g) => !isPseudoGroup(g)) ?? "";
}

/** The result of the edited values, given the target the tile had. */
export function tileEditResult(values: Values, previousTarget: string): TileEditResult {
  const target = values.target.trim();
  const args = values.args.trim();
  const result: TileEditResult = {
    name: values.name.trim(),
    target,
    args: args === "" ? undefined : args,
    group: values.group,
    emoji: values.emoji,
    color: values.color,
  };
  if (target !== previousTarget.trim()) {
    result.kind = undefined;
    result.icon = undefined;
  }
  return result;
}

export function TileEditor({ initial, groups, onSave, onClose }: TileEditorProps) {
  const [start] = useState(() => ({ ...initial }));
  const [values, setValues] = useState<Values>(() => ({
    name: text(start.name),
    target: text(start.target),
    args: text(start.args),
    group: startGroup(text(start.group), groups),
    emoji: optionalText(start.emoji),
    color: optionalText(start.color),
  }));
  const set = (patch: Partial<Values>) => setValues((v) => ({ ...v, ...patch }));
  const choices = groups.filter((g) => !isPseudoGroup(g));
  // A tile whose group is missing from the list still shows the group it will keep.
  if (values.group !== "" && !isPseudoGroup(values.group) && !choices.includes(values.group)) choices.unshift(values.group);
  const ready = values.name.trim() !== "" && values.target.trim() !== "";

  return (
    <DialogFrame title="Modifier la tuile" icon={Pencil} keep onClose={onClose}>
      <label className="srow">
        <span className="slabel">Nom</span>
        <input autoFocus value={values.name} onChange={(e) => set({ name: e.target.value })} />
      </label>
      <label className="srow">
        <span className="slabel">Cible (chemin ou lien)</span>
        <input value={values.target} onChange={(e) => set({ target: e.target.value })} />
      </label>
      <label className="srow">
        <span className="slabel">Arguments (facultatif)</span>
        <input placeholder={'ex. "C:\\mon projet"'} value={values.args} onChange={(e) => set({ args: e.target.value })} />
      </label>
      <label className="srow">
        <span className="slabel">Groupe</span>
        <select value={values.group} onChange={(e) => set({ group: e.target.value })}>
          {choices.map((g) => (
            <option key={g} value={g}>
              {g}
            </option>
          ))}
        </select>
      </label>
      <LookRows iconLabel="Icône personnalisée" emoji={values.emoji} color={values.color} onPick={set} />
      <div className="dfoot">
        <button type="button" onClick={() => onClose()}>
          Annuler
        </button>
        <button type="button" className="on" disabled={!ready} onClick={() => onSave(tileEditResult(values, text(start.target)))}>
          Enregistrer
        </button>
      </div>
    </DialogFrame>
  );
}
