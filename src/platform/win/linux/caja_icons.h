// caja's desktop icons (MATE, 1.26): where it keeps them and how its places
// map to the icons' boxes.
//
// Store: a file's place is its GIO metadata metadata::caja-icon-position,
// "x,y", the top-left corner of the icon's picture in root pixels (caja's
// single desktop window covers the whole screen; canvas units are pixels at
// the standard zoom). The icons that are no files (computer, home, trash)
// and the desktop folder's own settings are in the key file
// $XDG_CONFIG_HOME/caja/desktop-metadata: a group per icon with
// caja-icon-position, and [directory] with caja-icon-view-auto-layout (the
// "Organiser" mode) and caja-icon-view-keep-aligned.
//
// caja reads a place when it adds the icon to its view, never while the view
// lives; it writes only the icon a hand drag moved. The writer therefore
// writes every place, quits caja (`caja -q`) and starts it again with the
// command line it ran with.
//
// Grid: caja lays its icons down in columns centred on x = 10 + 78 + 156 k
// and rows 80 px apart from y = 10, the picture 48 px wide and 12 px below
// the row's top. A box is that cell: 156 × 80 from its corner, the picture at
// (+54, +12).
#pragma once

#include "../desktop_manager.h"
#include "../regions.h"
#include "metadata_icons.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace win::on_linux::caja {

constexpr int CELL_W = 156;
constexpr int CELL_H = 80;

// The icon's box from the picture's corner caja keeps, and back.
POINT box_of(POINT picture);
POINT picture_of(POINT box);

struct Flags {
    bool auto_layout = false;
    bool keep_aligned = false;
};

// The [directory] flags of the desktop-metadata key file.
Flags flags_of(std::string_view key_file);

// The key file's icons (every group but [directory] with a place).
std::vector<metadata_icons::KeyPlace> key_places(std::string_view key_file);

// ---------------------------------------------------------------- the running caja

std::variant<desktop_manager::Icons, std::string> read();

// `pid`: the process of its desktop window (0: unknown).
std::variant<std::int64_t, std::string> place(std::uint32_t pid, const std::vector<desktop_manager::Move>& moves);

// org.mate.background show-desktop-icons; none when its schema is missing.
std::optional<bool> shown();

// Sets show-desktop-icons. Outside a MATE session caja then ends with its
// desktop: showing them again starts it with the command line it ran with
// (`pid`, or the one remembered when it hid them).
std::optional<std::string> show(bool on, std::uint32_t pid);

// Whether caja's icons may be hidden with no desktop of caja's to show it:
// this program hid them and caja has not drawn them since, or
// show-desktop-icons is off (a program that hid them for a photograph and
// died before showing them again leaves it so; its flag file says it did).
bool hidden_without_desktop();

}  // namespace win::on_linux::caja
