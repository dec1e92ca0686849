// The tray icon "main" and its menu: the layouts to switch between, then the
// fixed actions (desktop mode, a new compartment, the top bar, the settings,
// showing the board, quitting).
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../records.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace windows {

inline constexpr const char* TRAY_ID = "main";
// The tooltip set at start; the first successful set_hotkey replaces it by
// the raw combination.
inline constexpr const char* TRAY_TOOLTIP = "Ombrelune (Ctrl+Maj+Espace)";

// One check item per layout ("layout:" + id, checked when id is `active`),
// a separator when there is at least one, then the six fixed items.
std::vector<shell::TrayItem> build_tray_menu(const std::vector<records::TrayLayoutItem>& items,
                                             const std::string& active);

// Creates the icon with the fixed items only; its failure ends start-up.
std::optional<std::string> create_tray_icon(shell::Shell& sh);

// A left click's release shows the board; every other icon event is ignored.
void on_tray_click(shell::Shell& sh, const shell::TrayEvent& ev);
// The action of the chosen menu item.
void on_tray_menu(shell::Shell& sh, const std::string& id);

// After a successful set_hotkey: the tooltip names the combination as given.
void set_tray_hotkey_tooltip(shell::Shell& sh, const std::string& combo);

// Set once the user has been told how to bring back a board that no tray
// shows: that notice comes once per process.
extern std::atomic<bool> WAY_BACK_TOLD;

// The notice's title, told apart from the board's window, which bears the
// product's name alone.
inline constexpr const char* WAY_BACK_TITLE = "Ombrelune : pour le retrouver";

// The notice's text: the show/hide combination that brings the board back
// (as the user reads it), or, without one, a new start of the program.
std::string way_back_text(const std::optional<std::string>& hotkey);

// The window-event handler around `next`: the first time "main" is hidden
// outside desktop mode (not by the hidden start, nor by the show/hide hotkey,
// whose user knows the way back) while no tray shows the icon, a notice tells
// the way back.
shell::WindowEventHandler with_way_back_notice(shell::WindowEventHandler next);

}  // namespace windows

namespace commands {

// Replaces the tray menu by the layouts `items` with `active` checked.
CommandResult set_tray_layouts(const std::vector<records::TrayLayoutItem>& items, const std::string& active);

}  // namespace commands
