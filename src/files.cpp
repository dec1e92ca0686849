#include "files.h"

namespace commands {

CommandResult launch(const std::string&, const std::optional<std::string>&) { return command_unavailable("launch"); }
CommandResult list_dir(const std::string&) { return command_unavailable("list_dir"); }
CommandResult allow_dir(const std::string&) { return command_unavailable("allow_dir"); }
CommandResult desktop_dir() { return command_unavailable("desktop_dir"); }
CommandResult read_text_file(const std::string&) { return command_unavailable("read_text_file"); }
CommandResult write_text_file(const std::string&, const std::string&) { return command_unavailable("write_text_file"); }
CommandResult read_image_b64(const std::string&) { return command_unavailable("read_image_b64"); }
CommandResult windows_wallpaper() { return command_unavailable("windows_wallpaper"); }
CommandResult desktop_wallpaper_stamp() { return command_unavailable("desktop_wallpaper_stamp"); }

}  // namespace commands
