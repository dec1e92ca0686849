/*
 * Answers each command of the pending set with command_unavailable and the command's own name, so
 * a caller learns which one it asked for. The functions keep no state, call nothing else and leave
 * their parameters unnamed, since no argument influences the answer. Each signature has to match
 * its declaration in the header: a differing one would define a separate overload and leave the
 * declared function without a body at link time. For the same reason a real implementation and its
 * entry here cannot both be linked in.
 */
#include "pending.h"

namespace commands {

CommandResult set_hotkey(const std::string&) { return command_unavailable("set_hotkey"); }
CommandResult set_desktop_hotkey(const std::string&) { return command_unavailable("set_desktop_hotkey"); }
// The items are not looked at, so an empty list and a full one get the same answer.
CommandResult set_tray_layouts(const std::vector<records::TrayLayoutItem>&, const std::string&) {
    return command_unavailable("set_tray_layouts");
}

// An absent screen, geometry or veil is not told apart from a given one, and turning the mode off
// is refused just like turning it on.
CommandResult set_desktop_mode(bool, const std::optional<std::string>&, const std::optional<records::WinGeo>&,
                               std::optional<bool>) {
    return command_unavailable("set_desktop_mode");
}
CommandResult desktop_front(bool) { return command_unavailable("desktop_front"); }
CommandResult hide_nusk() { return command_unavailable("hide_nusk"); }
CommandResult window_geometry() { return command_unavailable("window_geometry"); }
CommandResult list_screens() { return command_unavailable("list_screens"); }
CommandResult sync_screens(const std::vector<std::string>&, const std::vector<std::string>&) {
    return command_unavailable("sync_screens");
}
CommandResult identify_screens() { return command_unavailable("identify_screens"); }
CommandResult set_input_region(const std::string&, const std::vector<records::RegionRect>&) {
    return command_unavailable("set_input_region");
}

// Queries are refused like actions: the caller gets the refusal, not an empty list that could pass
// for a desktop without icons.
CommandResult desktop_icons() { return command_unavailable("desktop_icons"); }
CommandResult desktop_icons_place(const std::vector<records::IconMove>&) {
    return command_unavailable("desktop_icons_place");
}
CommandResult desktop_icons_selftest() { return command_unavailable("desktop_icons_selftest"); }
CommandResult desktop_wallpaper(bool) { return command_unavailable("desktop_wallpaper"); }
CommandResult sync_zone_tints(const std::vector<records::ZoneTintSpec>&) { return command_unavailable("sync_zone_tints"); }

CommandResult show_alert(const std::string&, const std::string&) { return command_unavailable("show_alert"); }
CommandResult clipboard_history() { return command_unavailable("clipboard_history"); }
CommandResult clipboard_set(const std::string&) { return command_unavailable("clipboard_set"); }
CommandResult clipboard_clear() { return command_unavailable("clipboard_clear"); }
CommandResult media_info() { return command_unavailable("media_info"); }
CommandResult media_control(const std::string&) { return command_unavailable("media_control"); }
CommandResult sys_stats() { return command_unavailable("sys_stats"); }
CommandResult quick_action(const std::string&) { return command_unavailable("quick_action"); }
CommandResult fetch_text(const std::string&) { return command_unavailable("fetch_text"); }

CommandResult open_settings(const std::optional<std::string>&) { return command_unavailable("open_settings"); }
CommandResult set_titlebar(const std::string&, const std::string&, const std::string&, bool) {
    return command_unavailable("set_titlebar");
}

}  // namespace commands
