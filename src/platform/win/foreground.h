// The foreground window and the image of the process that owns it
// (GetForegroundWindow, GetWindowThreadProcessId, OpenProcess,
// QueryFullProcessImageNameW), as the system declares them.
#pragma once

#include "handles.h"

#include <functional>

namespace win {

// OpenProcess access right: enough to read the process's image name, granted
// for more processes than PROCESS_QUERY_INFORMATION.
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

// QueryFullProcessImageNameW flags: 0 asks for the Win32 path form
// ("C:\\..."), PROCESS_NAME_NATIVE for the native form ("\\Device\\...").
constexpr DWORD PROCESS_NAME_WIN32 = 0;
constexpr DWORD PROCESS_NAME_NATIVE = 1;

// The identifier of the calling process.
DWORD GetCurrentProcessId();

// The window the user is working in, or null when there is none (for
// instance while the foreground changes).
HWND GetForegroundWindow();

// The identifier of the thread that created the window, and through
// process_id (when not null) the identifier of its process; 0 for a window
// that does not exist (process_id is then left as it was).
DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id);

// Opens a process with the requested access rights. Null on failure (no
// such process, access denied), with the reason in GetLastError.
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);

// Writes the full path of the process's executable image into name. size
// holds the buffer's length in WCHAR units on input and, on success, the
// number of units written without the terminating zero. A path that does
// not fit with its terminating zero fails with ERROR_INSUFFICIENT_BUFFER.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, WCHAR* name, DWORD* size);

// Calls `changed` after each change of the window GetForegroundWindow
// answers, for the life of the process; a later call replaces the earlier
// callback. `changed` runs on whichever thread saw the change (the
// system's foreground event hook, or the thread that changed the session's
// foreground), never under the layer's locks: it should only note the change
// and wake whoever looks. (The layer's own call, not the system's: on Windows
// a foreground event hook on a thread of its own.) [any thread]
void watch_foreground(std::function<void()> changed);

}  // namespace win
