// The editor of a zone's rule, shown by the compartment editor for a zone:
// which categories of icons it takes, words in their names, their age, and
// how they are ordered and placed.

import { useState } from "react";
import { categoryOrder, fileCategories } from "../core/categories";
import "./zoneSettings.css";

export type ZoneRule = Record<string, unknown> & { types: string[]; sort: string; flow: string };

/** The rule a zone starts from: every category, by name, column by column. */
export const defaultZoneRule: Readonly<ZoneRule> = Object.freeze({ types: [], sort: "name", flow: "cols" }) as Readonly<ZoneRule>;

export const TYPES_HINT = "Seules ces catégories vont dans cette zone.";
export const CATCH_ALL_HINT = "Aucune catégorie cochée : cette zone reçoit tout ce que les autres zones n'ont pas pris.";

type Choice = readonly [string, string];

const recentChoices: readonly Choice[] = [["0", "Toujours"], ["1", "24 heures"], ["7", "7 jours"], ["30", "30 jours"], ["365", "1 an"]];
const sortChoices: readonly Choice[] = [["name", "Par nom"], ["date", "Par date"], ["size", "Par taille"], ["type", "Par type"]];
const dirChoices: readonly Choice[] = [["", "Habituel"], ["asc", "Croissant"], ["desc", "Décroissant"]];
const alignChoices: readonly Choice[] = [["left", "Collées à gauche"], ["center", "Centrées dans la zone"]];
const flowChoices: readonly Choice[] = [["cols", "Colonne par colonne"], ["rows", "Ligne par ligne"]];

/** The pinned names of a typed text: split at commas, trimmed, empty parts dropped. */
export function pinsOf(text: string): string[] {
  return text.split(",").map((p) => p.trim()).filter((p) => p !== "");
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

const textOf = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);

export interface ZoneRuleEditorProps {
  rule: Record<string, unknown>;
  onChange: (rule: Record<string, unknown>) => void;
}

export function ZoneRuleEditor({ rule, onChange }: ZoneRuleEditorProps) {
  const types = stringList(rule.types);
  // The pins' text as typed: a trailing comma or blank stays while the user types.
  const [pinsText, setPinsText] = useState(() => stringList(rule.pins).join(", "));
  const change = (fields: Record<string, unknown>) => onChange({ ...rule, ...fields });
  const labels = new Map(fileCategories.map((c) => [c.id as string, c.label]));
  const select = (label: string, value: string, choices: readonly Choice[], write: (v: string) => void) => (
    <label>
      <span className="s-label">{label}</span>
      <select value={value} onChange={(e) => write(e.target.value)}>
        {choices.map(([v, text]) => (
          <option key={v} value={v}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <div className="zrule">
      <span className="s-label">Icônes accueillies</span>
      <div className="zchips">
        {categoryOrder.map((id) => {
          const on = types.includes(id);
          return (
            <button
              key={id}
              type="button"
              className={on ? "on" : undefined}
              aria-pressed={on}
              onClick={() => change({ types: on ? types.filter((t) => t !== id) : [...types, id] })}
            >
              {labels.get(id)}
            </button>
          );
        })}
      </div>
      <p className="s-hint">{types.length > 0 ? TYPES_HINT : CATCH_ALL_HINT}</p>
      <div className="zgrid">
        <label>
          <span className="s-label">Mots dans le nom</span>
          <input type="text" placeholder="facultatif" value={textOf(rule.text, "")} onChange={(e) => change({ text: e.target.value })} />
        </label>
        {select("Modifiés depuis", String(typeof rule.recent === "number" ? rule.recent : 0), recentChoices, (v) => change({ recent: Number(v) }))}
        {select("Tri", textOf(rule.sort, "name"), sortChoices, (sort) => change({ sort }))}
        {select("Sens", textOf(rule.dir, ""), dirChoices, (dir) => {
          if (dir !== "") return change({ dir });
          const { dir: _natural, ...rest } = rule;
          onChange(rest);
        })}
        {select("Alignement", textOf(rule.align, "left"), alignChoices, (align) => change({ align }))}
        {select("Remplissage", textOf(rule.flow, "cols"), flowChoices, (flow) => change({ flow }))}
        <label>
          <span className="s-label">Épinglés en premier</span>
          <input
            type="text"
            placeholder="noms séparés par des virgules"
            value={pinsText}
            onChange={(e) => {
              setPinsText(e.target.value);
              change({ pins: pinsOf(e.target.value) });
            }}
          />
        </label>
      </div>
    </div>
  );
}

/** The compartment editor's rule editor for zones, and the rule a zone without one starts from. */
export const zoneRules = { Editor: ZoneRuleEditor, defaultRule: defaultZoneRule };
