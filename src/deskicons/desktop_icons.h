// The desktop icon commands: every icon's label and place with the icon grid
// and the layout flags, moves by label, the self-test that moves one icon to
// a free cell and back, and the start-up repair of icons left hidden.
//
// The bodies (*_blocking) do the Windows work; each finds the list view
// again and opens and releases its own remote block, so calls may overlap.
// The commands are tasks that hand that work to the blocking pool.
#pragma once

#include "../base/command_result.h"
#include "../platform/win/handles.h"
#include "../records.h"

#include <optional>
#include <string>
#include <vector>

namespace deskicons {

// The marker a wallpaper capture leaves in the data folder while the icons are hidden.
inline constexpr const char* ICONS_TOGGLE_FLAG = "icons-toggle.flag";

CommandResult desktop_icons_blocking();
CommandResult desktop_icons_place_blocking(const std::vector<records::IconMove>& moves);
CommandResult desktop_icons_selftest_blocking();

// Whether the desktop's icons are shown: the desktop-icon manager's answer
// where one draws them, else whether the list view is visible.
bool icons_shown(win::HWND listview);

// Hides shown icons, shows hidden ones: through the manager where one draws
// them, else the list view's toggle. A failure text when it cannot be done.
std::optional<std::string> toggle_icons();

// With the marker present in `data_folder`: shows the icons when the list
// view is hidden, then deletes the marker. Reports nothing.
void restore_icons_in(const std::string& data_folder);

// restore_icons_in on the data folder; stops when it cannot be resolved.
void restore_icons_at_start();

}  // namespace deskicons

namespace commands {

CommandResult desktop_icons();
CommandResult desktop_icons_place(const std::vector<records::IconMove>& moves);
CommandResult desktop_icons_selftest();

}  // namespace commands
