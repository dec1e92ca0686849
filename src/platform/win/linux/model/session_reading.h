// A reading of the desktop session the program runs in, as the window table
// (processes.h) mirrors it: whether a window manager runs, the other
// programs' windows top of the stack first, and what is in front. The Linux
// backend reads it from the X server (ewmh.h, x11_session.h) and hands it
// over; the model itself reads nothing.
#pragma once

#include "../../regions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux {

struct SessionWindow {
    std::uint32_t id = 0;
    DWORD pid = 0;                       // 0: unknown
    std::optional<std::string> image;    // the executable's path; none: cannot be read
    std::string cls;
    std::string title;
    RECT outer{};
    bool visible = false;
    bool minimized = false;
    bool tool = false;
    DWORD cloaked = 0;
};

enum class SessionFront {
    Unknown,   // no window manager: the session keeps its own foreground
    Own,       // one of the program's windows
    Desktop,   // the desktop itself
    Other,     // another program's window (front_window)
};

struct SessionReading {
    bool managed = false;   // an EWMH window manager runs
    SessionFront front = SessionFront::Unknown;
    std::uint32_t front_window = 0;
    bool showing_desktop = false;
    std::vector<SessionWindow> windows;   // top of the stack first
};

}  // namespace win::on_linux
