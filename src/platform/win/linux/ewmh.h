// The X11 session's windows as the Linux backend sees them, read from
// the window manager's standard properties (EWMH and ICCCM). This part holds
// no connection: it turns a set of properties, as the X server gave them, into
// the windows and the foreground the session answers for (x11_session.h reads
// the properties and follows their changes).
//
// - The window manager is there when the root's _NET_SUPPORTING_WM_CHECK
//   names a window whose own property names itself; without one the session
//   keeps its model.
// - The windows are the root's _NET_CLIENT_LIST_STACKING (else
//   _NET_CLIENT_LIST), top of the stack first; the program's own windows
//   (_NET_WM_PID is this process) and the desktop's windows
//   (_NET_WM_WINDOW_TYPE_DESKTOP, which stand as Progman) are not listed.
// - A window's process is its _NET_WM_PID, unless WM_CLIENT_MACHINE names
//   another machine (the number is then another machine's); without one (an
//   Xt program such as xmessage sets none), the process the X server knows on
//   the local connection that made the window (X-Resource). Its image is
//   /proc/PID/exe. Its class is WM_CLASS's class part, its title
//   _NET_WM_NAME (else WM_NAME), its rectangle the client area grown by
//   _NET_FRAME_EXTENTS. _NET_WM_STATE_HIDDEN reads as minimized, a window on
//   another workspace (_NET_WM_DESKTOP) as cloaked by the shell, a window
//   kept out of the taskbar or of a panel's or a menu's type as a tool window.
// - The desktop is in front when _NET_SHOWING_DESKTOP is set, or when
//   _NET_ACTIVE_WINDOW is none, the root or a desktop-type window.
#pragma once

#include "../regions.h"
#include "model/session_reading.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux::ewmh {

// One property as the server holds it: its type's name and its items, 32-bit
// items as numbers (atoms already turned into their names in `names`), 8-bit
// items as bytes.
struct Property {
    std::string type;                 // "CARDINAL", "WINDOW", "ATOM", "UTF8_STRING", "STRING", ...
    std::vector<std::uint32_t> numbers;
    std::vector<std::string> names;   // an ATOM property's atoms
    std::string bytes;                // 8-bit properties
};
using Properties = std::map<std::string, Property>;

struct XWindow {
    Properties props;
    bool viewable = false;   // mapped, and every ancestor too
    RECT area{};             // the client area in root coordinates
    // The process of the local connection that made the window, as the X
    // server reports it (X-Resource); none for a remote one or an older server.
    std::optional<std::uint32_t> client_pid;
};

struct Snapshot {
    std::uint32_t root = 0;
    Properties root_props;
    std::map<std::uint32_t, XWindow> windows;   // the clients and the manager's check window
};

// The reading the window table takes (model/session_reading.h).
using Window = SessionWindow;
using Front = SessionFront;
using Session = SessionReading;

struct Context {
    DWORD own_pid = 0;
    std::string host_name;
    // The executable of a process (default: /proc/PID/exe).
    std::function<std::optional<std::string>(DWORD pid)> image_of;
};

// The executable of a process as /proc/PID/exe names it (a replaced file's
// " (deleted)" mark dropped); none when it cannot be read.
std::optional<std::string> proc_image(DWORD pid);

Session read_session(const Snapshot& snapshot, const Context& context);

}  // namespace win::on_linux::ewmh
