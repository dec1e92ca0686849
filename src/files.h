// File, folder and launch commands.
#pragma once

#include "command_result.h"

#include <optional>
#include <string>

namespace commands {

CommandResult launch(const std::string& target, const std::optional<std::string>& args);
CommandResult list_dir(const std::string& path);
CommandResult allow_dir(const std::string& path);
CommandResult desktop_dir();
CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& content);
CommandResult read_image_b64(const std::string& path);
CommandResult windows_wallpaper();
CommandResult desktop_wallpaper_stamp();

}  // namespace commands
