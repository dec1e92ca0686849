// The desktop photograph in the Linux backend: device contexts and
// bitmaps, Progman's painting, the displays' colour profiles and the thread's
// DPI awareness.
//
// Progman spans the monitors and paints, monitor by monitor, the registry's
// wallpaper (WallPaper read with gdk-pixbuf, placed as WallpaperStyle and
// TileWallpaper say: centre "0", stretch "2", fit "6", fill "10", span "22",
// tile with TileWallpaper "1"), or else the Background colour ("R G B",
// black when absent); then, only while the icon list view is shown, each
// icon (a tile and its label) at its place.
//
// Fixture section (OMBRELUNE_FIXTURE, control channel capture.seed):
//
//   "capture": {
//     "fail": ["rect" | "print" | "dibits"],   the calls that fail on the desktop
//     "hold_ms": 0,                            PrintWindow waits that long first
//     "dpi_switch": true,                      false: SetThreadDpiAwarenessContext refuses
//     "profiles": {"<device name>": "/path/profile.icc" | null}
//   }
//
// Without the section (the plain run) a device's profile is the one colord
// gives the output of that name; with it, only the listed ones exist.
//
// The control channel reads and seeds it through the fixture
// (fixture/desktop_handlers.cpp).
#pragma once

#include "../../../base/json.h"
#include "../gdi.h"

namespace win::on_linux {

// Device contexts and bitmaps alive now (the screen's context counted while
// it is got).
unsigned live_gdi_objects();

// The calling thread's DPI awareness now, and how many calls asked for a
// context that is not one (a null "previous" passed back, for instance).
DPI_AWARENESS_CONTEXT thread_dpi_context();
unsigned refused_dpi_switches();

// Replaces the capture section (null: the plain run). Throws
// std::runtime_error naming what is wrong.
void capture_load(const json& section);

// What the photograph has done so far: {live_objects, prints}.
json capture_state();

}  // namespace win::on_linux
