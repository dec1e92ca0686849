// The program that draws the desktop's icons where there is no Explorer: on a
// Linux desktop, its desktop-icon manager (xfdesktop, caja, nemo-desktop,
// pcmanfm, pcmanfm-qt). It answers what the desktop's list view answers on
// Windows: every icon's label and place, the grid, the layout flags; it moves
// icons by label and shows or hides them all.
//
// On Windows the icons are Explorer's list view (deskicons/listview.h): the
// real layer answers that no such program is in use, and so does the Linux
// layer while a fixture stands in a modelled Explorer desktop.
//
// Places are the top-left corner of the icon's box in pixels from the
// virtual screen's corner (the root window's on X11), whatever point the
// manager keeps itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace win::desktop_manager {

struct Icon {
    std::string name;
    int x = 0;
    int y = 0;
};

struct Icons {
    std::vector<Icon> icons;
    int cell_w = 0;
    int cell_h = 0;
    bool auto_arrange = false;
    bool snap_grid = false;
};

struct Move {
    std::string name;
    int x = 0;
    int y = 0;
};

// Whether the desktop's icons come from such a program (false: from
// Explorer's list view).
bool in_use();

// The icons, or a French sentence saying why they cannot be read (no manager
// runs, its store cannot be read).
std::variant<Icons, std::string> read();

// Puts each named icon at its place, all in one go, then reads the manager
// back: the number of icons that stand where they were sent, or a failure
// sentence. Unknown names are left out.
std::variant<std::int64_t, std::string> place(const std::vector<Move>& moves);

// Whether the icons are shown; none when no manager runs.
std::optional<bool> shown();

// Shows or hides all the icons; a French sentence when the manager cannot.
std::optional<std::string> show(bool on);

}  // namespace win::desktop_manager
