// The "powershell" program of the Linux backend.
//
// It runs one script only, the program's icon script (platform/win/icon_script.h),
// given as Windows PowerShell takes it: "-NoProfile" "-NonInteractive"
// "-EncodedCommand" and the script's UTF-16LE bytes in standard Base64. It
// keeps the script's contract with the desktop's real icons: the path comes
// from NUSK_PATH in the child's environment, and standard output is the icon
// as a 128 x 128 PNG in Base64 and a line end, or nothing when the desktop has
// no icon for the file. The icon is the one GIO gives the file (a launcher's
// .desktop file: its own icon, as a shortcut gives its icon location's),
// or the icon of the content type its name suggests when the file cannot be
// read, looked up in the GTK icon theme at 128 pixels and drawn centred on a
// transparent 128 x 128 square.
//
// It also takes the quick actions' three "-Command" scripts (mute, empty the
// recycle bin, show the desktop): each starts the desktop's own equivalent
// (desktop_actions.h), or cannot be started when the desktop has none.
//
// Anything else (another script, an unknown switch, an encoding that is not
// Base64 of UTF-16LE) fails with exit code 1 and a message on standard error.
//
// The fixture's "programs": {"powershell": {"mode": M}} changes its answer to
// the icon script, for the tests of its callers:
//   "icon"    the behaviour above (the default)
//   "padded"  the same Base64 with blanks and line ends on both sides
//   "empty"   exit code 0 and no output
//   "fail"    exit code 1, an error on standard error, and still a Base64
//             line on standard output (a caller must not take it)
//   "hang"    never ends by itself: it waits until its caller ends it
//   "absent"  powershell is not installed (it cannot be started)
#pragma once

#include "programs.h"

#include <optional>
#include <string>

namespace win::on_linux {

ProgramResult powershell_model(const ProgramLaunch& launch);

// False in the "absent" mode.
bool powershell_installed();

// Reads the fixture's "powershell" section (fixture/program_effects.cpp); an absent or null
// section is the default mode. Throws std::runtime_error when malformed.
void powershell_load(const json& section);

// The desktop's icon for the file at path, as a 128 x 128 PNG in standard
// Base64; none when no icon can be found. [any thread; lookups are serialised]
std::optional<std::string> desktop_icon_base64(const std::string& path);

}  // namespace win::on_linux
