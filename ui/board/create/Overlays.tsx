// The dialogs the application root draws over the board, in their order
// (later ones on top), above the page's own context menu and the settings
// overlay that the frame draws first: the tile editor, the
// template picker, the add dialog, the compartment editor, the group editor.

import { useMemo } from "react";
import { useFrameState } from "../../core/frame/useFrame";
import { useRoot } from "../../core/root";
import { geocodeCity, weatherServicesOf } from "../../core/weather";
import { GroupEditor, PanelEditor, TileEditor, type ZoneRules } from "../editors";
import { AddToPanelDialog } from "./AddToPanelDialog";
import { TemplatePicker, type TemplatesApi } from "../templates";
import type { EditingApi } from "./useEditing";

export interface EditingOverlaysProps {
  editing: EditingApi;
  /** The groups the editors offer (pseudo-groups excluded). */
  groups: readonly string[];
  /** The welcome has been closed once already. */
  welcomed: boolean;
  /** The templates the picker lists and applies. */
  templates: TemplatesApi;
  /** The zone rule editor the compartment editor shows for a zone. */
  zoneRules?: ZoneRules;
}

export function EditingOverlays({ editing, groups, welcomed, templates, zoneRules }: EditingOverlaysProps) {
  const { tileEditor, panelEditor, groupEditor, addTarget } = editing;
  const { settings } = useRoot();
  const { screenKey } = useFrameState();
  const geocodeBase = weatherServicesOf(settings).geocode;
  const geocode = useMemo(() => (text: string) => geocodeCity(text, geocodeBase), [geocodeBase]);
  return (
    <>
      {tileEditor !== null && (
        <TileEditor
          key={tileEditor.id}
          initial={tileEditor.initial}
          groups={groups}
          onSave={editing.saveTile}
          onClose={editing.closeTileEditor}
        />
      )}
      {editing.templatesOpen && (
        <TemplatePicker
          api={templates}
          welcomed={welcomed}
          current={settings}
          screenKey={screenKey}
          onClose={editing.closeTemplates}
        />
      )}
      {addTarget !== null && (
        <AddToPanelDialog
          key={addTarget.id}
          panel={addTarget}
          onFiles={() => void editing.addFiles()}
          onFolders={() => void editing.addFolders()}
          onLink={editing.addLink}
          onClose={editing.closeAddDialog}
        />
      )}
      {panelEditor !== null && (
        <PanelEditor
          key={panelEditor.target === "new" ? "new" : panelEditor.target.id}
          initial={panelEditor.initial}
          groups={groups}
          isNew={panelEditor.target === "new"}
          geocode={geocode}
          zoneRules={zoneRules}
          onSave={(values) => void editing.savePanel(values)}
          onClose={editing.closePanelEditor}
        />
      )}
      {groupEditor !== null && (
        <GroupEditor
          key={groupEditor.name}
          initial={groupEditor.initial}
          onSave={editing.saveGroup}
          onDelete={() => void editing.deleteEditedGroup()}
          onClose={editing.closeGroupEditor}
        />
      )}
    </>
  );
}
