// The dialogs the application root draws over the board, in their order
// (later ones on top), above the page's own context menu and the settings
// overlay that the frame draws first: the tile editor, the
// template picker, the add dialog, the compartment editor, the group editor.

import { GroupEditor, PanelEditor, TileEditor } from "../editors";
import { AddToPanelDialog } from "./AddToPanelDialog";
import { TemplatePicker } from "./TemplatePicker";
import type { EditingApi } from "./useEditing";

export interface EditingOverlaysProps {
  editing: EditingApi;
  /** The groups the editors offer (pseudo-groups excluded). */
  groups: readonly string[];
  /** The welcome has been closed once already. */
  welcomed: boolean;
}

export function EditingOverlays({ editing, groups, welcomed }: EditingOverlaysProps) {
  const { tileEditor, panelEditor, groupEditor, addTarget } = editing;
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
          welcomed={welcomed}
          onNewPanel={() => {
            editing.closeTemplates();
            editing.openNewPanel();
          }}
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
