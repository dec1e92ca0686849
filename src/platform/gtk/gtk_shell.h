// The real application shell on Linux: GTK 3 windows holding one WebKitGTK
// web view each, the app and ombrefile URI schemes, the page bridge, global
// shortcuts (keybinder, X11), desktop notifications (libnotify), the session
// start entry (XDG autostart) and WebDriver automation (--automation).
#pragma once

#include "../shell.h"

#include <memory>
#include <string>

namespace shell {

// Initialises GTK with the process arguments. "--automation" among them lets a
// WebDriver session drive every web view the shell creates. A failure to open
// the display is reported by build(). A restart starts `exe_path` (the
// executable's path read at start-up: once an update has been renamed over
// it, procfs names the old, deleted file) with the same arguments.
std::unique_ptr<Shell> make_gtk_shell(int argc, char** argv, std::string exe_path);

// Hands X11's CLIPBOARD selection to the Windows layer as the desktop's
// clipboard (platform/win/clipboard.h). After make_gtk_shell.
void attach_gtk_clipboard();

}  // namespace shell
