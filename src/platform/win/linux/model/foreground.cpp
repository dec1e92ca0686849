// The foreground calls (foreground.h) and handle closing (handles.h) on the
// window table: a window's process, opening a process with the rights it
// grants, its image's name, who is told when the foreground changes.
#include "../../foreground.h"

#include "../../handles.h"
#include "../../text.h"
#include "desktop.h"
#include "errors.h"
#include "window_table.h"

#include <cctype>
#include <functional>
#include <mutex>

namespace win {

namespace on_linux::table {

namespace {

// Who is told when GetForegroundWindow's answer changes (watch_foreground);
// its own lock, so that the callback is copied out and called with no lock held.
std::mutex FOREGROUND_WATCH_MUTEX;
std::function<void()> FOREGROUND_WATCH;

}  // namespace

// The caller holds PROCESSES_MUTEX, as GetForegroundWindow does. A recorded handle that is neither
// in the window table nor one of the desktop's windows is answered as 0.
std::uintptr_t answered_foreground_locked() {
    if (FOREGROUND == 0) return 0;
    if (WINDOWS.count(FOREGROUND) || on_linux::desktop_window_process(as_hwnd(FOREGROUND))) return FOREGROUND;
    return 0;
}

// Takes the answers from before and after a change, and stays silent when they are equal. The
// watcher is copied under its lock, so it may call watch_foreground from inside the callback.
void foreground_moved(std::uintptr_t before, std::uintptr_t after) {
    if (before == after) return;
    std::function<void()> watch;
    {
        std::lock_guard lock(FOREGROUND_WATCH_MUTEX);
        watch = FOREGROUND_WATCH;
    }
    if (watch) watch();
}

}  // namespace on_linux::table

using namespace on_linux::table;

namespace {

// Either of these rights is enough to ask for the image name.
constexpr DWORD QUERY_RIGHTS = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;

// The native path form of a Win32 path: the drive becomes its volume device.
std::string native_path(const std::string& win32) {
    if (win32.size() >= 2 && win32[1] == ':' && std::isalpha(static_cast<unsigned char>(win32[0]))) {
        // The letter's place in the alphabet gives the volume number, in either case: for
        // "c:\a.exe", 'C' - 'A' + 1 is 3, and substr(2) drops "c:", giving
        // "\Device\HarddiskVolume3\a.exe".
        const int volume = std::toupper(static_cast<unsigned char>(win32[0])) - 'A' + 1;
        return "\\Device\\HarddiskVolume" + std::to_string(volume) + win32.substr(2);
    }
    return win32;
}

}  // namespace

DWORD GetCurrentProcessId() { return on_linux::own_process_id(); }

HWND GetForegroundWindow() {
    std::lock_guard lock(PROCESSES_MUTEX);
    return as_hwnd(answered_foreground_locked());
}

void watch_foreground(std::function<void()> changed) {
    std::lock_guard lock(FOREGROUND_WATCH_MUTEX);
    FOREGROUND_WATCH = std::move(changed);
}

// Looks in the window table first, then among the desktop's windows. A null or unknown handle
// returns 0, sets the last error and leaves *process_id untouched.
DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    std::optional<DWORD> pid;
    if (window != nullptr && it != WINDOWS.end()) pid = it->second.pid;
    else if (window != nullptr) pid = on_linux::desktop_window_process(window);
    if (!pid) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (process_id) *process_id = *pid;
    return *pid + 1;   // the model's thread identifier: one thread per process
}

// Tries the own process first, then the process table, then Explorer; identifier 0 or an unknown
// one ends in ERROR_INVALID_PARAMETER. The lock is held throughout, so taking NEXT_HANDLE and
// filling HANDLES are one step.
HANDLE OpenProcess(DWORD desired_access, BOOL /*inherit_handle*/, DWORD process_id) {
    std::lock_guard lock(PROCESSES_MUTEX);
    std::string image;
    // The own process is opened with whatever rights are asked, without an access check.
    if (process_id != 0 && process_id == on_linux::own_process_id()) {
        image = on_linux::OWN_IMAGE;
    } else {
        const Process* proc = process_id == 0 ? nullptr : process_locked(process_id);
        if (!proc && process_id != 0) {
            // Explorer, when the session has a desktop.
            if (auto granted = on_linux::desktop_process_access(process_id)) {
                // One bit outside the granted mask refuses the whole request: with 0x0400 granted
                // and 0x0410 asked, 0x0010 remains and the call fails.
                if (desired_access & ~*granted) {
                    on_linux::set_last_error(ERROR_ACCESS_DENIED);
                    return nullptr;
                }
                const std::uintptr_t h = NEXT_HANDLE;
                NEXT_HANDLE += 4;
                HANDLES[h] = OpenHandle{process_id, desired_access, on_linux::EXPLORER_IMAGE};
                return reinterpret_cast<HANDLE>(h);
            }
        }
        if (!proc) {
            on_linux::set_last_error(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const Access a = proc->access;
        // A limited process opens only for the limited query right; one further bit in the request
        // is enough to be denied.
        if (a == Access::Denied || (a == Access::Limited && (desired_access & ~PROCESS_QUERY_LIMITED_INFORMATION))) {
            on_linux::set_last_error(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        image = proc->image;
    }
    const std::uintptr_t h = NEXT_HANDLE;
    NEXT_HANDLE += 4;
    // The handle keeps the rights that were asked for, which QueryFullProcessImageNameW checks
    // later, and its own copy of the image path, so that call does not go back to the process
    // table.
    HANDLES[h] = OpenHandle{process_id, desired_access, image};
    return reinterpret_cast<HANDLE>(h);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, WCHAR* name, DWORD* size) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = HANDLES.find(reinterpret_cast<std::uintptr_t>(process));
    if (it == HANDLES.end()) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!(it->second.rights & QUERY_RIGHTS)) {
        on_linux::set_last_error(ERROR_ACCESS_DENIED);
        return 0;
    }
    if ((flags != PROCESS_NAME_WIN32 && flags != PROCESS_NAME_NATIVE) || !size || !name) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string path =
        utf8_to_utf16(flags == PROCESS_NAME_NATIVE ? native_path(it->second.image) : it->second.image);
    // *size counts UTF-16 units: room including the terminator on entry, length without it on
    // success. A path of 10 units needs at least 11 and leaves 10; a failure leaves *size and the
    // buffer unchanged.
    if (path.size() + 1 > *size) {
        on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (std::size_t i = 0; i < path.size(); ++i) name[i] = path[i];
    name[path.size()] = 0;
    *size = static_cast<DWORD>(path.size());
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard lock(PROCESSES_MUTEX);
    // Nothing erased means the handle was unknown or already closed.
    if (HANDLES.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

}  // namespace win
