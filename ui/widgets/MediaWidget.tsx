// The music compartment: what the system's current media session plays, polled
// every 2 s while the page is visible, with the position moved forward locally
// between polls, and the previous, play/pause and next buttons. A poll is
// skipped while the previous one is unanswered, so a slow player never piles
// calls up on the host.

import { EighthNote, Pause, Play, SkipBack, SkipForward } from "lucide-react";
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import { command, type MediaInfo } from "../core/commands";
import { startVisibleTick } from "../core/tick";
import {
  barFill,
  formatMinSec,
  mediaAfterControlMs,
  mediaPollMs,
  mediaRedrawMs,
  playerName,
  shownPosition,
  type MediaAnchor,
} from "./media";
import "./services.css";

export function MediaWidget() {
  const [info, setInfo] = useState<MediaInfo | null | undefined>(undefined);
  const anchor = useRef<MediaAnchor>({ at: 0, pos: 0 });
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const asking = useRef(false);
  const live = useRef(true);
  const later = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const poll = useCallback(() => {
    if (asking.current) return;
    asking.current = true;
    command("media_info").then(
      (answer) => {
        asking.current = false;
        if (!live.current) return;
        anchor.current = { at: Date.now(), pos: answer?.pos ?? 0 };
        setInfo(answer ?? null);
      },
      () => {
        asking.current = false;
        if (live.current) setInfo(null);
      },
    );
  }, []);

  useEffect(() => {
    live.current = true;
    const stop = startVisibleTick(poll, mediaPollMs);
    return () => {
      live.current = false;
      stop();
      clearTimeout(later.current);
    };
  }, [poll]);

  const playing = info?.playing === true;
  useEffect(() => {
    if (!playing) return;
    const timer = setInterval(redraw, mediaRedrawMs);
    return () => clearInterval(timer);
  }, [playing]);

  const control = (action: "prev" | "toggle" | "next") => {
    command("media_control", { action }).then(
      () => {
        if (!live.current) return;
        clearTimeout(later.current);
        later.current = setTimeout(poll, mediaAfterControlMs);
      },
      () => {},
    );
  };

  if (!info) {
    return (
      <div className="widget music empty">
        <EighthNote size={28} />
        <span>{info === undefined ? "Recherche du lecteur…" : "Rien en lecture. Lance Spotify, Amazon Music, YouTube…"}</span>
      </div>
    );
  }

  const position = shownPosition(info, anchor.current, Date.now());
  const second = info.artist || info.album || "\u00a0";
  const secondTip = [info.artist, info.album].filter((t) => t !== "").join(" — ");
  return (
    <div className="widget music">
      <div className="mcover">{info.thumb ? <img src={info.thumb} alt="" /> : <EighthNote size={40} />}</div>
      <div className="minfo">
        <div className="mtitle" title={info.title}>
          {info.title || "Sans titre"}
        </div>
        <div className="martist" title={secondTip}>
          {second}
        </div>
        <div className="mapp">{playerName(info.app)}</div>
        {info.dur > 0 && (
          <div className="mprogress">
            <div
              className="mbar"
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={Math.round(info.dur)}
              aria-valuenow={Math.round(position)}
              aria-label="Progression du morceau"
            >
              <div className="mfill" style={{ width: `${barFill(position, info.dur)}%` }} />
            </div>
            <div className="mtimes">
              <span>{formatMinSec(position)}</span>
              <span>{formatMinSec(info.dur)}</span>
            </div>
          </div>
        )}
        <div className="mctl">
          <button type="button" title="Précédent" aria-label="Morceau précédent" disabled={!info.can_prev} onClick={() => control("prev")}>
            <SkipBack size={18} />
          </button>
          <button
            type="button"
            className="play"
            title={info.playing ? "Pause" : "Lecture"}
            aria-label={info.playing ? "Pause" : "Lecture"}
            onClick={() => control("toggle")}
          >
            {info.playing ? <Pause size={20} /> : <Play size={20} />}
          </button>
          <button type="button" title="Suivant" aria-label="Morceau suivant" disabled={!info.can_next} onClick={() => control("next")}>
            <SkipForward size={18} />
          </button>
        </div>
      </div>
    </div>
  );
}
