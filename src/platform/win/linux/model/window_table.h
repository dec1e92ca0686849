// The window table the Linux backend's window calls share (internal to
// linux/model/): the processes, their windows and the program's own, the
// foreground, the open process handles, and what the X11 session's last
// reading put there. Every field is under PROCESSES_MUTEX; the files that
// implement the calls (foreground.cpp, window_list.cpp, window_regions.cpp,
// own_windows.cpp) and the table's own (processes.cpp) take it.
#pragma once

#include "../../own_windows.h"
#include "processes.h"
#include "regions.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win::on_linux::table {

enum class Access { Full, Limited, Denied };

struct Process {
    std::string image;   // Win32 path form
    Access access = Access::Full;
};

// The class of every window of the program in the session, and of another
// program's window when the fixture names none.
inline const char* const OWN_CLASS = "OmbreluneWindow";
inline const char* const OTHER_CLASS = "AppWindow";

struct Window {
    DWORD pid = 0;
    std::string title;
    std::string own_label;   // empty for the fixture's windows
    OwnWindowState state;    // own windows: as the shell last reported it; others: the fixture's
    std::optional<RegionShape> region;   // window coordinates; none: the whole window
    std::string cls = OTHER_CLASS;   // others' class (own windows: OWN_CLASS)
    LONG_PTR exstyle = 0;
    DWORD cloaked = 0;
    bool mirrored = false;   // a window of the X11 session (x11_session.h)
};

struct OpenHandle {
    DWORD pid = 0;
    DWORD rights = 0;
    std::string image;   // an open handle keeps its process's image readable
};

extern std::mutex PROCESSES_MUTEX;
extern std::map<DWORD, Process> PROCESSES;             // the fixture's processes
extern std::map<std::uintptr_t, Window> WINDOWS;       // the fixture's and the own windows
extern std::map<std::string, std::uintptr_t> OWN_WINDOWS;
extern std::uintptr_t FOREGROUND;
extern std::map<std::uintptr_t, OpenHandle> HANDLES;
extern std::uintptr_t NEXT_HANDLE;
// The X11 session's processes and the stack of its windows, top first; the
// fixture's processes win over a process of the same number.
extern std::map<DWORD, Process> MIRRORED_PROCESSES;
extern std::vector<std::uintptr_t> MIRRORED_STACK;

// Where an own window's region goes (own_windows.h): set once at start-up,
// called on the main thread, outside the lock.
extern RegionSink REGION_SINK;

inline HWND as_hwnd(std::uintptr_t v) { return reinterpret_cast<HWND>(v); }
inline std::uintptr_t as_value(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// A process of the fixture or of the X11 session; null for none.
const Process* process_locked(DWORD pid);

// The handle of the own window of that label, registered when new.
std::uintptr_t own_window_locked(const std::string& label);

// The pieces of a window's region in client coordinates.
std::vector<ClientRegionPiece> client_pieces(const Window& w);

// What GetForegroundWindow answers: the foreground when it is a listed window
// or the desktop's, else none (foreground.cpp).
std::uintptr_t answered_foreground_locked();

// Tells the watcher (watch_foreground) when the answer changed between two
// readings; called once the processes' lock is released (foreground.cpp).
void foreground_moved(std::uintptr_t before, std::uintptr_t after);

}  // namespace win::on_linux::table
