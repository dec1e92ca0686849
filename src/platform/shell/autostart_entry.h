// The session start entry that starts the program hidden (autostart_entry.cpp).
#pragma once

#include <optional>
#include <string>

namespace shell {

// The session start entry: the folder is $XDG_CONFIG_HOME (or ~/.config)
// + "/autostart", the file "ombrelune.desktop"; none without a home folder.
std::optional<std::string> autostart_entry_path();
// The entry's text: Exec runs `exe` with the one argument "--hidden", the
// path quoted and escaped as desktop entries require.
std::string autostart_entry_text(const std::string& exe, const std::string& name);

}  // namespace shell
