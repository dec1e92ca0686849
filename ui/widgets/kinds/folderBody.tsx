import { FolderView } from "../folder/FolderView";
import { folderFieldsOf } from "../folder/logic";
import type { BodyProps } from "./props";

export default function FolderBody({ panel, patch }: BodyProps) {
  return (
    <FolderView
      {...folderFieldsOf(panel)}
      onView={(view) => patch({ view })}
      onPins={(fPins) => patch({ fPins })}
      onHide={(fHide) => patch({ fHide })}
    />
  );
}
