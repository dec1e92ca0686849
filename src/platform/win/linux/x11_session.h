// The Linux backend on a real X11 desktop: a connection of its own to the
// X server (xcb, never the shell's), on a thread of its own that follows the
// window manager's properties (ewmh.h) through PropertyNotify on the root and
// on each client, and hands every change to the session's window list and
// foreground (processes.h). Nothing is polled.
//
// Without a display, or while no EWMH window manager runs, the session keeps
// its model (the fixture's windows, the control channel, the program's own
// windows). A window manager that starts later is followed from then on.
#pragma once

#include "ewmh.h"

#include <optional>
#include <string>

namespace win::on_linux {

// Starts following the X server of $DISPLAY, once per process. [any thread]
void follow_x11_session();

// The last reading of the session (managed false before any, or without a
// window manager).
ewmh::Session x11_session();

// Asks the window manager to show the desktop, or to show the windows again
// when it shows the desktop (_NET_SHOWING_DESKTOP toggled by a client message
// to the root). False, asking nothing, without an EWMH window manager.
bool toggle_showing_desktop();

// The name RandR gives the primary output (e.g. "HDMI-1"); none without a
// display, without RandR or without a primary output.
std::optional<std::string> primary_output_name();

}  // namespace win::on_linux
