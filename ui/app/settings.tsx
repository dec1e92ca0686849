// The settings window put together from the root: the settings and the other
// document keys it edits, the shared switch, and the pieces of other
// features (the help, the tour, the search tables, the screen map, the zone
// settings, the template gallery) through the settings slots.

import { useCallback, useContext, useMemo, useState } from "react";
import { RootSettingsPartsContext } from "./settingsParts";
import { calendarsOf, setCalendars, type Calendar } from "../core/calendars";
import { defaultDesktopHotkey, defaultHotkey } from "../core/data";
import { sendEvent, useBus, useShellEvent } from "../core/events";
import { comboInForce, refusalText, useHotkeysInForce } from "../core/hotkeys";
import { useRoot } from "../core/root";
import { SettingsSlotsContext, useSettingsSlots, type SettingsSlots } from "../core/settingsSlots";
import { shellOp } from "../core/shell";
import { GuidedTour, HelpButton, HelpViewer, helpTopics, settingsSearchIndex } from "../help";
import { ScreensMap } from "../screens";
import { SettingField, SettingSelect, SettingsWindow } from "../settings";
import { Switch, TemplateGallery, type GalleryControls } from "../board";
import {
  arrangeZones,
  hasDeskUndo,
  undoArrangement,
  zoneTargets,
  ZoneSettingsSection,
  type ZoneSectionControls,
} from "../zones";
import { defaultReminder, reminderSettingsOf, sendTestReminder, type ReminderSettings } from "../widgets";

/** The zone section's controls: the switch, the screen map and the arrangement of the whole desktop. */
const zoneControls: ZoneSectionControls = {
  Switch,
  ScreensMap,
  arrangeAll: (zones, screens) => arrangeZones(zoneTargets(zones), screens, "all"),
  undoArrangement,
  hasDeskUndo,
  help: (label) => <HelpButton topic="zones" label={label} />,
};

const helpSlots: SettingsSlots = {
  settingsSearchIndex,
  helpTopics,
  help: (topic, setTopic, actions) => <HelpViewer topic={topic} setTopic={setTopic} actions={actions} />,
  tour: (onClose) => <GuidedTour onClose={onClose} />,
  HelpButton,
};

const galleryControls: GalleryControls = { Field: SettingField, Select: SettingSelect };

export function RootSettings({ standalone }: { standalone: boolean }) {
  const root = useRoot();
  const { data, setData, settings, patchSettings, page } = root;
  const given = useSettingsSlots();
  // What the host holds, read again after each change: a combination the
  // session refuses is shown as refused, and every text names the one in force.
  const { inForce, refresh } = useHotkeysInForce();
  const { onHotkey: setHotkey, onDeskHotkey: setDeskHotkey } = root;
  const onHotkey = useCallback((combo: string) => setHotkey(combo).finally(refresh), [setHotkey, refresh]);
  const onDeskHotkey = useCallback((combo: string) => setDeskHotkey(combo).finally(refresh), [setDeskHotkey, refresh]);
  const hotkey = comboInForce(inForce?.hotkey, typeof data.hotkey === "string" ? data.hotkey : defaultHotkey);
  // "" means no desktop-mode hotkey: only an absent one is the default.
  const deskHotkey = comboInForce(inForce?.deskHotkey, typeof data.deskHotkey === "string" ? data.deskHotkey : defaultDesktopHotkey);
  const deskRefused = refusalText(inForce?.deskHotkey);
  const bus = useBus();
  // The screen whose board opened the settings window ("for" in its address,
  // then each time a board raises it); a screen window's own settings are its screen's.
  const [askedFrom, setAskedFrom] = useState(() => page.params.get("for") ?? "");
  useShellEvent("settings-screen", (payload: unknown) => {
    const from = (payload as { screen?: unknown } | null)?.screen;
    if (typeof from === "string") setAskedFrom(from);
  }, standalone);
  const { zp, tplProps } = useContext(RootSettingsPartsContext);
  const zoneSettings = useMemo(() => (zp ? <ZoneSettingsSection zp={zp} controls={zoneControls} /> : undefined), [zp]);
  const templates = useMemo(
    () => (tplProps ? <TemplateGallery tp={tplProps} current={settings} controls={galleryControls} /> : undefined),
    [tplProps, settings],
  );
  // Without the zone settings, the request goes to the board windows as the
  // zone section's own does.
  const onNewZone = useCallback(
    (name: string, types: string[]) => (zp ? zp.onNewZone(name, types) : sendEvent(bus, "new-zone", { name, types })),
    [zp, bus],
  );
  const slots = useMemo<SettingsSlots>(() => {
    const own: SettingsSlots = { ...helpSlots, ScreensMap, onNewZone };
    if (zoneSettings) own.zoneSettings = zoneSettings;
    if (templates) own.templates = templates;
    return { ...own, ...given };
  }, [given, zoneSettings, templates, onNewZone]);

  const onScreen = useCallback(
    (key: string) =>
      setData((doc) => {
        const { screen: _old, ...rest } = doc;
        const extra = Array.isArray(doc.extra) ? doc.extra.filter((k) => k !== key) : doc.extra;
        return key ? { ...rest, screen: key, extra } : { ...rest, extra };
      }),
    [setData],
  );
  const onExtra = useCallback((extra: string[]) => setData((doc) => ({ ...doc, extra })), [setData]);
  const onDesktop = useCallback((desktopMode: boolean) => setData((doc) => ({ ...doc, desktopMode })), [setData]);
  const onRemind = useCallback(
    (patch: Partial<ReminderSettings>) =>
      setData((doc) => ({ ...doc, remind: { ...defaultReminder, ...reminderSettingsOf(doc.remind), ...patch } })),
    [setData],
  );
  const onCalendars = useCallback((list: Calendar[]) => setCalendars(setData, list), [setData]);
  const onClose = useCallback(() => {
    if (standalone) shellOp("window", "close").catch(() => {});
    else root.closeSettingsOverlay();
  }, [standalone, root]);

  return (
    <SettingsSlotsContext.Provider value={slots}>
      <SettingsWindow
        s={settings}
        onChange={patchSettings}
        onClose={onClose}
        standalone={standalone}
        initialTab={standalone ? page.params.get("tab") : undefined}
        Switch={Switch}
        keys={{
          hotkey,
          onHotkey,
          hotkeyRefused: refusalText(inForce?.hotkey),
          deskHotkey,
          onDeskHotkey,
          deskRefused,
        }}
        screens={{
          screen: typeof data.screen === "string" ? data.screen : "",
          onScreen,
          extra: Array.isArray(data.extra) ? data.extra : [],
          onExtra,
          secondary: page.screen !== null,
          own: page.screen ?? (askedFrom || null),
        }}
        desk={{
          desktop: data.desktopMode === true,
          onDesktop,
          deskHotkey,
          deskRefused,
        }}
        reminders={{
          remind: reminderSettingsOf(data.remind),
          onRemind,
          calendars: calendarsOf(data),
          onCalendars,
          sendTestReminder,
        }}
      />
    </SettingsSlotsContext.Provider>
  );
}
