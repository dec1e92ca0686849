// The user's base folders as the XDG base directory rules name them (Linux).
#pragma once

#include <optional>
#include <string>

namespace xdg {

// $HOME when set and not empty, else the user's entry of the password
// database; none when neither names a folder.
std::optional<std::string> home();

// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME, $XDG_STATE_HOME when the
// variable is an absolute path, else ~/.config, ~/.local/share, ~/.cache,
// ~/.local/state; none without a home.
std::optional<std::string> config_home();
std::optional<std::string> data_home();
std::optional<std::string> cache_home();
std::optional<std::string> state_home();

}  // namespace xdg
