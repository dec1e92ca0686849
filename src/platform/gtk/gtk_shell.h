// The real application shell on Linux: GTK 3 windows holding one WebKitGTK
// web view each, the app and ombrefile URI schemes, the page bridge, global
// shortcuts (keybinder, X11), desktop notifications (libnotify), the session
// start entry (XDG autostart) and WebDriver automation (--automation).
#pragma once

#include "../shell.h"

#include <memory>

namespace shell {

// Initialises GTK with the process arguments. "--automation" among them lets a
// WebDriver session drive every web view the shell creates. A failure to open
// the display is reported by build().
std::unique_ptr<Shell> make_gtk_shell(int argc, char** argv);

}  // namespace shell
