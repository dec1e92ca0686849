// The slideshow: the pictures of one folder, one after another with a
// crossfade; a click opens the current one. Each picture is shown drawn once
// at the size of the frame (the previous, the current and the next one are
// kept ready), so that the fade blends two small pictures; until a picture is
// drawn, or where the engine cannot draw it, the file itself is shown.

import { ImageOff } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { command, errorText, quietly } from "../core/commands";
import { fileUrl } from "../core/fileUrl";
import { baseName, drawnSize, scaledPicture, slidePictures, slideSeconds, type SlideshowConfig } from "./slideshow";
import "./timers.css";

type Size = { w: number; h: number };

/** The frame's size in device pixels (in steps, see drawnSize), followed while it is drawn. */
function useFrameSize(): [(el: HTMLElement | null) => void, Size | null] {
  const [size, setSize] = useState<Size | null>(null);
  const observer = useRef<ResizeObserver | null>(null);
  const ref = useCallback((el: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (el === null || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1) return;
      const next = drawnSize(r.width, r.height, window.devicePixelRatio || 1);
      setSize((s) => (s !== null && s.w === next.w && s.h === next.h ? s : next));
    };
    observer.current = new ResizeObserver(measure);
    observer.current.observe(el);
    measure();
  }, []);
  useEffect(() => () => observer.current?.disconnect(), []);
  return [ref, size];
}

/**
 * The drawn copies of `paths` at `size` and `fit`, by path: made as they are
 * asked for, each one dropped (and its object URL given back) once it is no
 * longer asked for or the size changes.
 */
function useScaledPictures(paths: readonly string[], size: Size | null, fit: "cover" | "contain"): ReadonlyMap<string, string> {
  const [made, setMade] = useState<ReadonlyMap<string, string>>(new Map());
  const key = size === null ? "" : `${size.w}x${size.h}:${fit}`;
  const wanted = paths.join("\n");
  const store = useRef({ key: "", urls: new Map<string, string>(), asked: new Set<string>() });
  useEffect(() => {
    const s = store.current;
    const keep = new Set(wanted === "" ? [] : wanted.split("\n"));
    if (s.key !== key) {
      for (const url of s.urls.values()) URL.revokeObjectURL(url);
      s.urls = new Map();
      s.asked = new Set();
      s.key = key;
    }
    let dropped = false;
    for (const [path, url] of s.urls)
      if (!keep.has(path)) {
        URL.revokeObjectURL(url);
        s.urls.delete(path);
        dropped = true;
      }
    for (const path of s.asked) if (!keep.has(path)) s.asked.delete(path);
    if (dropped) setMade(new Map(s.urls));
    if (size === null) return;
    for (const path of keep) {
      if (s.asked.has(path)) continue;
      s.asked.add(path);
      scaledPicture(fileUrl(path), size.w, size.h, fit).then(
        (url) => {
          // A copy made for a size or a list gone by is given back at once.
          if (s.key !== key || !s.asked.has(path)) return URL.revokeObjectURL(url);
          s.urls.set(path, url);
          setMade(new Map(s.urls));
        },
        () => {},
      );
    }
  }, [wanted, key, size, fit]);
  useEffect(
    () => () => {
      for (const url of store.current.urls.values()) URL.revokeObjectURL(url);
      store.current.urls = new Map();
      store.current.asked = new Set();
      store.current.key = "";
    },
    [],
  );
  return made;
}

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
        ({ entries }) => {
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
  const [frame, size] = useFrameSize();
  const ready =
    shown === null || count === 0
      ? []
      : [...new Set([shown.prev, shown.cur, (shown.cur + 1) % count].filter((i): i is number => i !== null).map((i) => shown.list[i]))];
  const scaled = useScaledPictures(ready, size, fit);
  const src = (path: string) => scaled.get(path) ?? fileUrl(path);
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
    <div ref={frame} className="widget slide" title="Cliquer pour ouvrir la photo" onClick={() => quietly(command("launch", { target: current }))}>
      {previous !== null && <img key={`out-${previous}`} className={`sl-img out ${fit}`} src={src(previous)} alt="" />}
      <img key={`in-${current}`} className={`sl-img in ${fit}`} src={src(current)} alt="" />
      {cfg.caption === true && <div className="sl-cap">{baseName(current)}</div>}
    </div>
  );
}
