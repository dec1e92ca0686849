// The bodies of the compartments this feature draws, by kind. Each is a
// view of its panel (and, for notes and tasks without their own, of the
// document) and writes only through `patch`, which changes that panel.

import type { ReactNode } from "react";
import { isPlainObject } from "../core/json";
import type { DataDocument, Panel, PanelKind } from "../core/types";
import { AgendaPanel, MonthPanel } from "./agenda/panels";
import { ClipboardWidget } from "./ClipboardWidget";
import { weatherServicesOf } from "../core/weather";
import { ClockWidget } from "./ClockWidget";
import type { ClockOptions } from "./clock";
import { panelNotes, panelTodos } from "./content";
import { FolderView } from "./folder/FolderView";
import { MediaWidget } from "./MediaWidget";
import { folderFieldsOf } from "./folder/logic";
import { NotesWidget } from "./NotesWidget";
import { QuickActionsWidget } from "./QuickActionsWidget";
import { TodoWidget } from "./TodoWidget";
import { WeatherWidget, placeOf } from "./weather/WeatherWidget";
import { CountdownWidget } from "./CountdownWidget";
import { countdownsOf } from "./countdown";
import { SlideshowWidget } from "./SlideshowWidget";
import { SystemStatsWidget } from "./SystemStatsWidget";
import { TimerWidget } from "./TimerWidget";
import { WorldClockWidget } from "./WorldClockWidget";
import { worldClockOf } from "./worldclock";

export type WidgetBody = (
  panel: Panel,
  data: DataDocument,
  patch: (patch: Partial<Panel>) => void,
  /** The board's arrangement mode. */
  editing?: boolean,
) => ReactNode;

export const widgetBodies: Readonly<Partial<Record<PanelKind, WidgetBody>>> = Object.freeze({
  clock: (panel) => <ClockWidget opts={isPlainObject(panel.clock) ? (panel.clock as ClockOptions) : {}} />,
  notes: (panel, data, patch) => <NotesWidget value={panelNotes(panel, data)} onChange={(notes) => patch({ notes })} titled={false} />,
  todo: (panel, data, patch) => <TodoWidget todos={panelTodos(panel, data)} onChange={(todos) => patch({ todos })} />,
  agenda: (panel, _data, patch) => <AgendaPanel view={panel.vw} onView={(vw) => patch({ vw })} />,
  month: () => <MonthPanel />,
  clipboard: () => <ClipboardWidget />,
  music: () => <MediaWidget />,
  actions: (panel) => <QuickActionsWidget shown={panel.qa} />,
  folder: (panel, _data, patch) => (
    <FolderView
      {...folderFieldsOf(panel)}
      onView={(view) => patch({ view })}
      onPins={(fPins) => patch({ fPins })}
      onHide={(fHide) => patch({ fHide })}
    />
  ),
  weather: (panel, data, patch) => {
    const services = weatherServicesOf(isPlainObject(data.settings) ? data.settings : {});
    return (
      <WeatherWidget
        cfg={placeOf(panel.weather)}
        // A place chosen from the widget names an untitled compartment.
        onChange={(weather) => patch(typeof panel.title === "string" && panel.title !== "" ? { weather } : { weather, title: "Météo" })}
        view={panel.vw}
        onView={(vw) => patch({ vw })}
        forecastBase={services.forecast}
        geocodeBase={services.geocode}
      />
    );
  },
  system: () => <SystemStatsWidget />,
  timer: (panel, _data, patch) => (
    <TimerWidget cfg={isPlainObject(panel.timer) ? panel.timer : {}} onChange={(timer) => patch({ timer })} />
  ),
  countdown: (panel, _data, patch, editing) => (
    <CountdownWidget
      items={countdownsOf(panel.countdown)}
      onChange={(countdown) => patch({ countdown })}
      editing={editing === true}
      view={panel.vw}
      size={panel.vsz}
      onView={(vw) => patch({ vw })}
    />
  ),
  worldclock: (panel, _data, patch, editing) => (
    <WorldClockWidget
      items={worldClockOf(panel.tzs)}
      onChange={(tzs) => patch({ tzs })}
      editing={editing === true}
      view={panel.vw}
      onView={(vw) => patch({ vw })}
    />
  ),
  slideshow: (panel) => <SlideshowWidget cfg={isPlainObject(panel.slide) ? panel.slide : {}} />,
});
