// Desktop mode and the screens, on the page side of the application root:
// the screen list, the push of the mode to the host, the screen windows, the
// rewriting of old screen names, the layouts of extra screens, the recorded
// geometry of the main window, and the keys and focus that send the board back.

import { useEffect, useRef } from "react";
import { command, quietly, type ScreenInfo } from "../core/commands";
import { closeLastOpen, isTextField, somethingOpen } from "../core/escape";
import { useShellEvent } from "../core/events";
import { isVeiled, transparentScreens, withDesktopModeToggled } from "../core/frame/logic";
import type { FrameState } from "../core/frame/useFrame";
import type { PageIdentity } from "../core/page";
import type { Settings } from "../core/settings";
import { shellOp } from "../core/shell";
import type { DataDocument, DataUpdate, WinGeo } from "../core/types";
import { ensureScreenLayouts, mainScreenKey, migrateScreenKeys, screenSync } from "./screens";

/** How long the window must stay still before its geometry is recorded. */
export const geometryDelayMs = 700;

/** A geometry worth keeping: larger than 300 × 200 and not the stored one. */
export function geometryToStore(found: WinGeo | null, stored: unknown): WinGeo | null {
  if (found === null || typeof found !== "object") return null;
  if (!(found.w > 300 && found.h > 200)) return null;
  return JSON.stringify(found) === JSON.stringify(stored) ? null : found;
}

export interface DesktopOptions {
  page: PageIdentity;
  data: DataDocument;
  setData: (update: DataUpdate) => void;
  settings: Settings & Record<string, unknown>;
  frame: FrameState;
  screens: readonly ScreenInfo[];
  /** Enter in the search field: launches the first tile found; false when there is none. */
  launchFirst: () => boolean;
}

export function useDesktop({ page, data, setData, settings, frame, screens, launchFirst }: DesktopOptions): void {
  const isMain = !page.secondary;
  const desktopMode = data.desktopMode === true;
  const mainKey = mainScreenKey(data, screens);
  const veiled = transparentScreens(data);
  const veilJoined = veiled.join("|");

  // Handlers and timers read the current values, not those of the render
  // that installed them.
  const now = useRef({ data, settings, frame, launchFirst });
  now.current = { data, settings, frame, launchFirst };

  // The mode, pushed whenever it or its screen changes. In desktop mode it goes
  // twice at start, the second time once the primary screen (and so whether it
  // is transparent) is known. An ordinary window has no transparency: pushing
  // again then would only put the window back where the first push placed it,
  // undoing a move the user made in between.
  const screen = typeof data.screen === "string" ? data.screen : null;
  const veilKey = desktopMode ? `${veilJoined}#${mainKey}` : "";
  useEffect(() => {
    if (!isMain) return;
    const doc = now.current.data;
    quietly(
      command("set_desktop_mode", {
        on: desktopMode,
        screen,
        win: doc.win ?? null,
        veil: isVeiled(transparentScreens(doc), mainKey),
      }),
    );
    // veilKey stands for the transparency read above.
  }, [isMain, desktopMode, screen, veilKey]); // eslint-disable-line react-hooks/exhaustive-deps

  // One window per extra screen in desktop mode; none otherwise.
  const extraText = JSON.stringify(data.extra ?? null);
  const screensText = JSON.stringify(screens);
  useEffect(() => {
    if (!isMain) return;
    quietly(command("sync_screens", screenSync(now.current.data, screens)));
    // The texts stand for the lists they were made from.
  }, [isMain, extraText, desktopMode, screen, screensText, veilJoined]); // eslint-disable-line react-hooks/exhaustive-deps

  // Old device names become screen keys once the screens are known.
  useEffect(() => {
    if (isMain && screens.length > 0) setData((doc) => migrateScreenKeys(doc, screens));
  }, [isMain, screens, setData]);

  // Also after the tray or a rule removed every screen's entry.
  const assigned = data.screenLayout !== undefined;
  useEffect(() => {
    if (isMain) setData((doc) => ensureScreenLayouts(doc, screens));
  }, [isMain, extraText, desktopMode, mainKey, screens, setData, assigned]);

  // The tray and the hotkey flip the mode through the document.
  useShellEvent("toggle-desktop", () => setData(withDesktopModeToggled), isMain);

  // The main window's place as an ordinary window, 700 ms after it stops moving.
  const geometryTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useShellEvent(
    "shell-window-geometry",
    () => {
      if (geometryTimer.current !== null) clearTimeout(geometryTimer.current);
      geometryTimer.current = setTimeout(() => {
        geometryTimer.current = null;
        if (now.current.data.desktopMode === true) return;
        command("window_geometry").then(
          (found) => {
            const keep = geometryToStore(found, now.current.data.win);
            if (keep !== null) setData((doc) => (JSON.stringify(keep) === JSON.stringify(doc.win) ? doc : { ...doc, win: keep }));
          },
          () => {},
        );
      }, geometryDelayMs);
    },
    isMain,
  );
  useEffect(
    () => () => {
      if (geometryTimer.current !== null) clearTimeout(geometryTimer.current);
    },
    [],
  );

  // Escape, Enter and the window's focus, in every window of the root.
  useEffect(() => {
    const sendBack = () => {
      if (now.current.data.desktopMode === true) quietly(command("desktop_front", { front: false }));
    };
    const onKey = (event: KeyboardEvent) => {
      // A key an open menu has already taken is not the page's.
      if (event.defaultPrevented) return;
      const { frame: f } = now.current;
      if (event.key === "Escape") {
        // What is open closes first; a text field other than the search
        // keeps the key, so the window never goes away under the user's typing.
        if (closeLastOpen()) event.preventDefault();
        else if (f.search !== "") f.setSearch("");
        else if (somethingOpen() || (document.activeElement !== f.searchField.current && isTextField(document.activeElement))) return;
        else {
          // An alert card stands in front of everything without taking the
          // focus: Escape on the board closes it before the board goes away.
          const leave = () => {
            if (now.current.data.desktopMode === true) sendBack();
            else if (now.current.settings.escHides === true) quietly(shellOp("window", "hide"));
          };
          command("close_alert", {}).then((closed) => {
            if (!closed) leave();
          }, leave);
        }
      } else if (event.key === "Enter" && event.target !== null && event.target === f.searchField.current) {
        if (now.current.launchFirst()) event.preventDefault();
      }
    };
    const onFocus = () => now.current.frame.searchField.current?.focus();
    window.addEventListener("keydown", onKey);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", sendBack);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", sendBack);
    };
  }, []);
}
