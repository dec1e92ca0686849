// The program of the foreground window, for the automatic layout rules: the
// lower-cased file name of its process's image ("monapp.exe"), or null when
// there is no foreground window or its image cannot be read. The program's own
// windows answer "ombrelune.exe", which the rules' callers ignore.
#pragma once

#include "../base/command_result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace board {

// The buffer active_app reads the image path into, in UTF-16 units.
constexpr std::size_t IMAGE_PATH_UNITS = 520;

// The part of a path after its last "\" or "/" (the whole text when it has
// neither), lower-cased by the full Unicode rules.
std::string image_file_name(std::string_view path);

}  // namespace board

namespace commands {

CommandResult active_app();

}  // namespace commands
