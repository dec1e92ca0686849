// The icon of a tile: its custom emoji or text, a folder glyph, the icon
// extracted from its file, the favicon of its web site, or its initials.
// Pictures load and decode only near the view: a big board asks for the
// favicons of the tiles in sight, not of thousands at start.

import { Folder } from "lucide-react";
import { type CSSProperties, useState } from "react";
import type { Tile } from "../../core/types";
import { contrastText } from "../../styles/color";
import { DEFAULT_FAVICON_SERVICE, faviconUrl, hashColor, hostOf } from "./logic";

export interface TileIconProps {
  tile: Tile;
  /** The favicon service's base address (the `faviconService` setting). */
  faviconService?: string;
}

const GLYPHS = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/** The characters a text shows: an emoji of several code points counts once. */
export function glyphCount(text: string): number {
  let n = 0;
  for (const _ of GLYPHS.segment(text)) n++;
  return n;
}

function colorOf(tile: Tile): string | undefined {
  return typeof tile.color === "string" && tile.color !== "" ? tile.color : undefined;
}

export function TileIcon({ tile, faviconService = DEFAULT_FAVICON_SERVICE }: TileIconProps) {
  // Once the favicon fails, this element shows the initials for good.
  const [faviconFailed, setFaviconFailed] = useState(false);
  const color = colorOf(tile);
  if (typeof tile.emoji === "string" && tile.emoji !== "") {
    return (
      <div className="ico custom" style={{ background: color ?? "transparent", "--len": String(glyphCount(tile.emoji)) } as CSSProperties}>
        {tile.emoji}
      </div>
    );
  }
  if (tile.kind === "dir") {
    return (
      <div className="ico folder">
        <Folder aria-hidden="true" />
      </div>
    );
  }
  if (typeof tile.icon === "string" && tile.icon !== "") {
    return <img className="ico img" src={"data:image/png;base64," + tile.icon} alt="" draggable={false} loading="lazy" decoding="async" />;
  }
  if (tile.kind === "url" && !faviconFailed) {
    const host = hostOf(tile.target);
    const src = host === null ? null : faviconUrl(faviconService, host);
    if (src !== null) {
      return (
        <img className="ico img" src={src} alt="" draggable={false} loading="lazy" decoding="async" onError={() => setFaviconFailed(true)} />
      );
    }
  }
  const name = typeof tile.name === "string" ? tile.name : "";
  return (
    <div
      className="ico"
      style={{ background: color ?? hashColor(name), color: color !== undefined ? contrastText(color) : undefined }}
    >
      {name.slice(0, 2).toUpperCase()}
    </div>
  );
}
