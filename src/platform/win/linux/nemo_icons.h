// nemo-desktop's icons (Cinnamon, nemo 5.6): where it keeps them and its grid.
//
// Store: a file's place is its GIO metadata metadata::nemo-icon-position,
// "x,y", the top-left corner of the icon's picture in pixels of its
// monitor's canvas, with metadata::monitor naming the monitor. The view's
// settings are in $XDG_CONFIG_HOME/nemo/desktop-metadata, one group
// [desktop-monitor-<n>] per monitor: nemo-icon-view-auto-layout (on for a
// desktop nemo never laid out: it then lays every icon out again at each
// load, and the zones refuse to arrange) and desktop-grid-adjust (the grid's
// horizontal and vertical percentages).
//
// nemo reads a place when it builds its view and writes only the icon a hand
// drag moved, so the writer writes every place, quits it (`nemo-desktop
// --quit`) and starts it again with the command line it ran with.
//
// Grid: cells of 130 × 100 px at the standard zoom (times the adjustments),
// as many as fit the monitor's work area, centred in it; nemo lays an icon's
// picture (48 px) centred across its cell and 7 px below its top (the
// default font's label height decides that offset). Only the first monitor
// is handled: icons kept on another one are not listed.
#pragma once

#include "../desktop_manager.h"
#include "../regions.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace win::on_linux::nemo {

struct Grid {
    int snap_x = 130, snap_y = 100;
    int left = 0, top = 0;   // the first cell's corner in root pixels
    int cols = 0, rows = 0;
    int origin_x = 0, origin_y = 0;   // the canvas's corner in root pixels
};

// The grid over a monitor's work area (root pixels) with the adjustments in percent.
Grid grid_over(const RECT& area, int h_adjust = 100, int v_adjust = 100);

// The icon's box (its cell's corner for an icon nemo laid out) from the
// picture's corner nemo keeps, both in root pixels, and back.
POINT box_of(const Grid& g, POINT picture);
POINT picture_of(const Grid& g, POINT box);

// The canvas point nemo keeps for a root point, and back.
POINT canvas_of(const Grid& g, POINT root);
POINT root_of(const Grid& g, POINT canvas);

struct Settings {
    bool auto_layout = true;
    int h_adjust = 100, v_adjust = 100;
};

// The first monitor's group of the desktop-metadata key file.
Settings settings_of(std::string_view key_file);

// ---------------------------------------------------------------- the running nemo-desktop

std::variant<desktop_manager::Icons, std::string> read(const std::optional<RECT>& workarea, const RECT& screen);

// `pid`: the process of its desktop window (0: unknown).
std::variant<std::int64_t, std::string> place(const std::optional<RECT>& workarea, const RECT& screen, std::uint32_t pid,
                                              const std::vector<desktop_manager::Move>& moves);

// org.nemo.desktop desktop-layout shows a desktop on some monitor; none when
// its schema is missing.
std::optional<bool> shown();

// Sets desktop-layout: "false::false" to hide, back to what it was (or
// nemo's default) to show.
std::optional<std::string> show(bool on);

}  // namespace win::on_linux::nemo
