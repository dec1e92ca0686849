// xfdesktop's desktop icons (XFCE, 4.18): where it keeps them and how its
// grid turns cells into pixels.
//
// Store: $XDG_CONFIG_HOME/xfce4/desktop/icons.screen0-<W>x<H>.rc, W × H the
// work area of workspace 0 less 8 px on each side. An XfceRc key file: one
// group per icon, named by the file's absolute path (the label for an icon
// without a path, such as the trash), holding row= and col=. xfdesktop reads
// it when it builds its icon view, never while the view lives, and saves its
// whole layout 1 s after any move and when the view is destroyed.
//
// Grid: square cells of CELL = 1.9 × icon size + 2 × 6 px (the theme's
// defaults), nrows = (height − 16) / CELL, the space left spread between the
// cells; cell (row, col) starts at origin + margin + col × (CELL + spacing),
// truncated to whole pixels as xfdesktop does.
//
// Taking effect: the xfconf property /desktop-icons/style (0 none, 1 windows,
// 2 files) set to 0 destroys the icon view (a pending save is flushed then),
// set back to 2 builds it again from the file. The writer therefore edits the
// file only between the two, when no view can save over it.
#pragma once

#include "../desktop_manager.h"
#include "../regions.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win::on_linux::xfdesktop {

struct Grid {
    double cell = 0;                 // the cell's side
    int xorigin = 0, yorigin = 0;    // the work area's corner, 8 px in
    int width = 0, height = 0;       // the work area less 16 px
    int ncols = 0, nrows = 0;
    int xspacing = 1, yspacing = 1;
    int xmargin = 0, ymargin = 0;
};

// The grid over a work area (its rectangle as _NET_WORKAREA gives it) for
// icons of `icon_size` px.
Grid grid_over(const RECT& workarea, int icon_size);

// The cell's top-left corner in root pixels.
POINT cell_corner(const Grid& g, int row, int col);

// The cell nearest to a point (its corner closest), held inside the grid.
std::pair<int, int> nearest_cell(const Grid& g, int x, int y);

// The pitch from one cell to the next, rounded: (width, height).
std::pair<int, int> pitch(const Grid& g);

// "icons.screen0-<W>x<H>.rc" for the grid's work area.
std::string rc_name(const Grid& g);

struct Place {
    std::string group;
    int row = 0;
    int col = 0;
};

// Every group of an rc text that holds a row and a column both ≥ 0, in the
// file's order.
std::vector<Place> rc_places(std::string_view text);

// The text with each place's group holding its row and column: the lines of
// an existing group are replaced, a missing group is added at the end. Every
// other group and line is kept as it was.
std::string rc_with_places(std::string_view text, const std::vector<Place>& places);

// The label xfdesktop shows for a group: a file's name for a path (the path
// itself for "/"), the group's name otherwise.
std::string label_of_group(const std::string& group);

// ---------------------------------------------------------------- the running xfdesktop

// Its icons as the store holds them, over the work area (none: the root's
// whole screen of `screen`), the icons of files gone from the disk left out.
std::variant<desktop_manager::Icons, std::string> read(const std::optional<RECT>& workarea, const RECT& screen);

std::variant<std::int64_t, std::string> place(const std::optional<RECT>& workarea, const RECT& screen,
                                              const std::vector<desktop_manager::Move>& moves);

// /desktop-icons/style is 2 (file icons).
std::optional<bool> shown();

std::optional<std::string> show(bool on);

}  // namespace win::on_linux::xfdesktop
