// One folder entry, as a tile of the grid or a row of the list: its picture
// or icon, its name and, in a search, its folder below the current one.
// Memoised: an unchanged entry is not drawn again when the listing changes.

import { File, Folder } from "lucide-react";
import { memo, useEffect, useState, type KeyboardEvent, type MouseEvent } from "react";
import { extensionOf } from "../../core/categories";
import type { DirEntry } from "../../core/commands";
import { fileUrl } from "../../core/fileUrl";
import { iconQueue, type EntryIcon } from "./iconQueue";
import { formatFileDate, formatFileSize, iconKeyOf, previewExtensions, relativeFolder } from "./logic";

function useEntryIcon(entry: DirEntry): EntryIcon | undefined {
  const key = iconKeyOf(entry);
  const [icon, setIcon] = useState<{ key: string | null; icon: EntryIcon | undefined }>(() => ({
    key,
    icon: key === null ? null : iconQueue.known(key),
  }));
  useEffect(() => {
    // A known icon was taken when the entry was first drawn: no second drawing for it.
    if (key === null || (icon.key === key && icon.icon !== undefined)) return undefined;
    return iconQueue.request(key, entry.path, (found) => setIcon({ key, icon: found }));
    // The icon is read when the key changes only.
  }, [key, entry.path]); // eslint-disable-line react-hooks/exhaustive-deps
  return icon.key === key ? icon.icon : undefined;
}

function EntryGlyph({ entry }: { entry: DirEntry }) {
  const icon = useEntryIcon(entry);
  if (entry.is_dir) return <Folder className="ico folder" aria-hidden="true" />;
  if (typeof icon === "string") return <img className="ico img" src={icon} alt="" draggable={false} />;
  return <File className="ico file" aria-hidden="true" />;
}

/** The file itself as a picture when it may be shown; its icon when it fails to load. */
function EntryPicture({ entry, canPreview }: { entry: DirEntry; canPreview: boolean }) {
  const [failed, setFailed] = useState(false);
  const preview = canPreview && !failed && !entry.is_dir && previewExtensions.has(extensionOf(entry.name));
  if (!preview) return <EntryGlyph entry={entry} />;
  return <img className="thumb" src={fileUrl(entry.path)} alt="" loading="lazy" decoding="async" draggable={false} onError={() => setFailed(true)} />;
}

export interface FolderEntryProps {
  entry: DirEntry;
  list: boolean;
  /** The folder shown, for a search result's own folder; null outside a search. */
  searchRoot: string | null;
  canPreview: boolean;
  onOpen: (entry: DirEntry) => void;
  onMenu: (entry: DirEntry, event: MouseEvent<HTMLElement>) => void;
}

export const FolderEntry = memo(function FolderEntry({ entry, list, searchRoot, canPreview, onOpen, onMenu }: FolderEntryProps) {
  const sub = searchRoot === null ? "" : relativeFolder(entry.path, searchRoot);
  const date = formatFileDate(entry.modified);
  const common = {
    role: "button",
    tabIndex: 0,
    "data-path": entry.path,
    onClick: () => onOpen(entry),
    onKeyDown: (e: KeyboardEvent<HTMLElement>) => {
      if (e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      onOpen(entry);
    },
    onContextMenu: (e: MouseEvent<HTMLElement>) => onMenu(entry, e),
  };
  if (list) {
    return (
      <div className={entry.is_dir ? "frow dir" : "frow"} title={entry.path} {...common}>
        <span className="fico">
          <EntryGlyph entry={entry} />
        </span>
        <span className="fname">
          {entry.name}
          {sub !== "" && <small className="sub">{sub}</small>}
        </span>
        <span className="fdate">{date}</span>
        <span className="fsize">{entry.is_dir ? "" : formatFileSize(entry.size)}</span>
      </div>
    );
  }
  const preview = canPreview && !entry.is_dir && previewExtensions.has(extensionOf(entry.name));
  const tooltip = `${entry.path}\n${date}${entry.is_dir ? "" : ` · ${formatFileSize(entry.size)}`}`;
  return (
    <div className={`tile ftile${entry.is_dir ? " dir" : ""}${preview ? " pv" : ""}`} title={tooltip} {...common}>
      <EntryPicture entry={entry} canPreview={canPreview} />
      <span className="nm">{entry.name}</span>
      {sub !== "" && <span className="sub">{sub}</span>}
    </div>
  );
});
