export { LayoutRulesDialog } from "./LayoutRulesDialog";
export { matchLayoutRule, parseHhmm, pickLayoutRule, ruleScore, rulesOf, type LayoutRule } from "./logic";
export { useLayoutRules } from "./useLayoutRules";
