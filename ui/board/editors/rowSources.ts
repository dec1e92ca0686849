// What some rows of the compartment editor draw from features that bring
// their own tables: the quick actions offered to an actions compartment, the
// view variants of a kind, and the editor of a zone's rule. Each is empty
// (or absent) until its feature provides it; a row with nothing to show is
// not drawn.

import type { ComponentType } from "react";
import type { ViewVariant } from "../../core/viewVariant";

export { resolveVariant, type ViewVariant } from "../../core/viewVariant";

export interface QuickActionChoice {
  id: string;
  label: string;
}

/** A zone's rule as the editor passes it along: an open record. */
export type ZoneRuleValue = Record<string, unknown>;

export interface ZoneRuleEditorProps {
  rule: ZoneRuleValue;
  onChange: (rule: ZoneRuleValue) => void;
}

/** The zone rule editor and the rule a zone without one starts from. */
export interface ZoneRules {
  Editor: ComponentType<ZoneRuleEditorProps>;
  defaultRule: ZoneRuleValue;
}

/**
 * The quick actions an actions compartment can show, in display order.
 * Empty until the composition hands over the widgets' table.
 */
export const quickActionChoices: QuickActionChoice[] = [];

/**
 * The views of each kind that has several; the first is the kind's default.
 * Empty until the composition hands over the widgets' table.
 */
export const viewVariantChoices: Record<string, readonly ViewVariant[]> = {};
