// The slideshow: the pictures of one folder, one after another with a
// crossfade; a click opens the current one.

import { ImageOff } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { command, errorText, quietly } from "../core/commands";
import { fileUrl } from "../core/fileUrl";
import { baseName, slidePictures, slideSeconds, type SlideshowConfig } from "./slideshow";
import "./timers.css";

interface Shown {
  list: string[];
  cur: number;
  prev: number | null;
}

export function SlideshowWidget({ cfg = {} }: { cfg?: SlideshowConfig }) {
  const path = typeof cfg.path === "string" ? cfg.path : "";
  const random = cfg.random !== false;
  const fit = cfg.fit === "contain" ? "contain" : "cover";
  const seconds = slideSeconds(cfg.every);
  const [shown, setShown] = useState<Shown | null>(null);
  const [error, setError] = useState("");

  useEffect(() => {
    setShown(null);
    setError("");
    if (path === "") return;
    let current = true;
    command("allow_dir", { path })
      .then(() => command("list_dir", { path }))
      .then(
        (entries) => {
          if (current) setShown({ list: slidePictures(entries, random), cur: 0, prev: null });
        },
        (reason) => {
          if (current) setError(errorText(reason));
        },
      );
    return () => {
      current = false;
    };
  }, [path, random]);

  const count = shown?.list.length ?? 0;
  useEffect(() => {
    if (count < 2) return;
    const timer = setInterval(
      () => setShown((s) => (s === null ? s : { ...s, prev: s.cur, cur: (s.cur + 1) % s.list.length })),
      seconds * 1000,
    );
    return () => clearInterval(timer);
  }, [count, seconds]);

  const empty = (content: ReactNode) => <div className="widget slide empty">{content}</div>;
  if (path === "")
    return empty(
      <>
        <ImageOff size={28} />
        <span>Choisis un dossier de photos dans « Modifier le compartiment ».</span>
      </>,
    );
  if (error !== "") return empty(<span>{error}</span>);
  if (shown === null) return empty(<span>Chargement…</span>);
  if (count === 0)
    return empty(
      <>
        <ImageOff size={28} />
        <span>Aucune image dans ce dossier.</span>
      </>,
    );
  const current = shown.list[shown.cur];
  const previous = shown.prev !== null && shown.prev !== shown.cur ? shown.list[shown.prev] : null;
  return (
    <div className="widget slide" title="Cliquer pour ouvrir la photo" onClick={() => quietly(command("launch", { target: current }))}>
      {previous !== null && <img key={`out-${previous}`} className={`sl-img out ${fit}`} src={fileUrl(previous)} alt="" />}
      <img key={`in-${current}`} className={`sl-img in ${fit}`} src={fileUrl(current)} alt="" />
      {cfg.caption === true && <div className="sl-cap">{baseName(current)}</div>}
    </div>
  );
}
