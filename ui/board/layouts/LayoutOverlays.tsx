// The layout dialogs drawn over the board: the deletion of layouts and the
// automatic rules.

import { useMemo } from "react";
import type { DataDocument, DataUpdate } from "../../core/types";
import { LayoutRulesDialog } from "../rules/LayoutRulesDialog";
import { rulesOf, type LayoutRule } from "../rules/logic";
import { DeleteLayoutsDialog } from "./DeleteLayoutsDialog";
import { layoutList } from "./logic";
import type { LayoutsApi } from "./useLayouts";

export interface LayoutOverlaysProps {
  api: LayoutsApi;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  /** Forgets the rules engine's last pick (after an edit of the rules). */
  resetRulePick: () => void;
}

export function LayoutOverlays({ api, data, setData, resetRulePick }: LayoutOverlaysProps) {
  const layouts = useMemo(() => layoutList(data), [data]);
  const rules = useMemo(() => rulesOf(data), [data]);
  const names = useMemo(() => layouts.map((l) => ({ id: l.id, name: typeof l.name === "string" ? l.name : "" })), [layouts]);
  return (
    <>
      {api.deleteDialogOpen && (
        <DeleteLayoutsDialog layouts={layouts} currentId={api.currentId} onDelete={(id) => void api.deleteLayout(id)} onClose={api.closeDeleteLayouts} />
      )}
      {api.rulesOpen && (
        <LayoutRulesDialog
          rules={rules}
          layouts={names}
          enabled={data.autoOff !== true}
          onToggle={(on) => setData((doc) => ({ ...doc, autoOff: !on }))}
          onChange={(next: LayoutRule[]) => {
            setData((doc) => ({ ...doc, rules: next }));
            resetRulePick();
          }}
          onClose={api.closeRules}
        />
      )}
    </>
  );
}
