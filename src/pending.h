// Commands whose features are not built yet. Each takes its decoded arguments
// and answers "Commande non disponible : NAME"; the feature's own module
// replaces its entry here when it lands.
#pragma once

#include "base/command_result.h"
#include "records.h"

#include <optional>
#include <string>
#include <vector>

namespace commands {

// Hotkeys and the tray menu.
CommandResult set_hotkey(const std::string& combo);
CommandResult set_desktop_hotkey(const std::string& combo);
CommandResult set_tray_layouts(const std::vector<records::TrayLayoutItem>& items, const std::string& active);

// Desktop mode, screens and input regions.
CommandResult set_desktop_mode(bool on, const std::optional<std::string>& screen,
                               const std::optional<records::WinGeo>& win, std::optional<bool> veil);
CommandResult desktop_front(bool front);
CommandResult hide_nusk();
CommandResult window_geometry();
CommandResult list_screens();
CommandResult sync_screens(const std::vector<std::string>& screens, const std::vector<std::string>& veil_screens);
CommandResult identify_screens();
CommandResult set_input_region(const std::string& label, const std::vector<records::RegionRect>& rects);

// Desktop icons, wallpaper and zone tints.
CommandResult desktop_icons();
CommandResult desktop_icons_place(const std::vector<records::IconMove>& moves);
CommandResult desktop_icons_selftest();
CommandResult desktop_wallpaper(bool force);
CommandResult sync_zone_tints(const std::vector<records::ZoneTintSpec>& specs);

// Widgets and system services.
CommandResult show_alert(const std::string& title, const std::string& body);
CommandResult clipboard_history();
CommandResult clipboard_set(const std::string& text);
CommandResult clipboard_clear();
CommandResult media_info();
CommandResult media_control(const std::string& action);
CommandResult sys_stats();
CommandResult quick_action(const std::string& action);
CommandResult fetch_text(const std::string& url);

// The settings window and its title bar.
CommandResult open_settings(const std::optional<std::string>& tab);
CommandResult set_titlebar(const std::string& caption, const std::string& text, const std::string& border,
                           bool dark);

}  // namespace commands
