// The processes of the Linux backend and their top-level windows, as far
// as the foreground calls see them: which window is in the foreground, which
// process owns a window, and each process's executable image.
//
// The program's own windows are part of the session: start-up hands the
// shell's window events to the own-window registry (own_windows.h, which this
// file implements for the session), and they belong to the program's own
// process, whose image is OWN_IMAGE. Other processes and windows come from the
// fixture (OMBRELUNE_FIXTURE) or the control channel:
//
//   "processes": [{"pid": 4242, "image": "C:\\App\\MonApp.EXE",
//                  "access": "full" | "limited" | "denied"}],
//   "windows":   [{"hwnd": 4096, "pid": 4242, "title": "...", "class": "...",
//                  "rect": {"x", "y", "width", "height"}, "visible": true, "minimized": false,
//                  "toolwindow": false, "cloaked": 0}],
//   "foreground": 4096 | null
//
// "access" says what OpenProcess grants to the program: everything (the
// default), only PROCESS_QUERY_LIMITED_INFORMATION (an elevated program seen
// from a plain one), or nothing. A window whose pid names no process belongs
// to a process that has ended: it cannot be opened. Fixture handles are below
// OWN_WINDOW_BASE; the program's own windows get handles from there up.
// A fixture window is visible unless said otherwise; its class ("AppWindow"
// unless the fixture names one) and title are
// what GetClassNameW and GetWindowTextLengthW read, its rectangle what
// GetWindowRect reads; "toolwindow" gives it WS_EX_TOOLWINDOW and "cloaked"
// is what DwmGetWindowAttribute answers for DWMWA_CLOAKED. EnumWindows walks
// the own windows kept above, then the other windows, then the own windows
// kept below, then the desktop's.
//
// Each own window keeps the record the shell last reported (update_own_window)
// and the region SetWindowRgn gave it, which it hit-tests and hands to the
// shell's input shape (set_own_region_sink).
//
// On a real X11 desktop the other programs' windows and the foreground come
// from the X server too (x11_session.h): each X11 window is one window of its
// process, with the handle X11_WINDOW_BASE + its X identifier, among the other
// windows in the session's stacking order; the program's own windows keep
// their records. The X11 session's foreground becomes the session's when it
// changes (the desktop in front: Progman); what the fixture, the control
// channel or the shell's focus reports set in between stays until then.
//
// The control channel reads and drives this table through the fixture
// (fixture/window_handlers.cpp).
#pragma once

#include "../../../../base/json.h"
#include "../../handles.h"
#include "../../own_windows.h"
#include "../../window_tree.h"
#include "session_reading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux {

// The image path of the program's own process in the Linux backend.
extern const char* const OWN_IMAGE;
constexpr std::uintptr_t OWN_WINDOW_BASE = 0x40000000;
constexpr std::uintptr_t X11_WINDOW_BASE = 0x60000000;

// The program's own process identifier (the Linux process's).
DWORD own_process_id();

// Makes a window the foreground one (null: none). False, changing nothing,
// for a handle that names no window.
bool set_foreground_window(HWND window);

// Adds a process with one window (the control channel's foreground.set with
// an image); answers the window. access as in the fixture.
HWND add_process_window(const std::string& image, const std::string& access);

// The foreground state, as foreground.read answers it.
json foreground_state();

// The process a handle opened and the rights it was opened with; none for a
// handle that is not open.
struct ProcessHandle {
    DWORD pid = 0;
    DWORD rights = 0;
};
std::optional<ProcessHandle> process_handle(HANDLE handle);

// Process handles open now (OpenProcess without CloseHandle yet).
unsigned open_process_handles();

// Replaces the fixture's processes, windows and foreground (own windows stay).
// Throws std::runtime_error naming what is wrong.
void processes_load(const json& processes, const json& windows, const json& foreground);

// Replaces the X11 session's windows and processes by a new reading of it,
// and follows its foreground when that changed. [any thread]
void mirror_x11_session(const SessionReading& session);

// The program's own windows by label, as the shell last reported them, each
// with its region's pieces in client coordinates (none: the whole window).
struct ListedOwnWindow {
    std::string label;
    HWND window = nullptr;
    OwnWindowState state;
    std::optional<std::vector<ClientRegionPiece>> region;
};
std::vector<ListedOwnWindow> own_windows_listed();

// Whether an own window's region takes a point of its client area (true for
// a window without a region); none for a label that names no own window.
std::optional<bool> own_window_hit(const std::string& label, int x, int y);

// The label of the window a handle names: empty for a window of another
// process, none for a handle that names no window.
std::optional<std::string> window_label(HWND window);

// Another process's window or an own one (not the desktop's): whether it is
// visible, one of its long values (GWL_STYLE, GWL_EXSTYLE), whether it is
// cloaked. None for a handle that names no such window. Take only the
// processes' lock.
bool listed_window_visible(HWND window);
std::optional<LONG_PTR> listed_window_long(HWND window, int index);
std::optional<DWORD> listed_window_cloaked(HWND window);

}  // namespace win::on_linux
