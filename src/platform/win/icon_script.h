// The Windows layer's own script text: the PowerShell script that extracts a
// file's icon for the tiles. The board starts it; the Linux backend's powershell
// runs it and nothing else.
//
// It reads the file's path from the environment variable NUSK_PATH (the path is
// never written into the script) and prints one line: the icon as a 128 x 128
// PNG in standard Base64, or nothing when no icon could be had. A shortcut
// (*.lnk) gives its icon location's icon, else its target's, so that the
// shortcut arrow is not drawn; a file gets its own icon at 256 pixels when it
// has one, else the icon of its type.
#pragma once

#include <string_view>

namespace win {

extern const std::string_view ICON_SCRIPT;

}  // namespace win
