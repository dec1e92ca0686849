// The foreground calls and handle closing are the system's own: the layer's
// declarations take the same arguments, so each call goes straight through.
// The layer's headers come first: the system's headers define the same names
// as macros.
#include "../foreground.h"

namespace {

// These copies are taken before win32.h is included: once the macros exist, a name such as
// win::ERROR_ACCESS_DENIED would expand to win:: followed by a number and not compile.
constexpr win::DWORD LAYER_QUERY_INFORMATION = win::PROCESS_QUERY_INFORMATION;
constexpr win::DWORD LAYER_QUERY_LIMITED_INFORMATION = win::PROCESS_QUERY_LIMITED_INFORMATION;
constexpr win::DWORD LAYER_NAME_NATIVE = win::PROCESS_NAME_NATIVE;
constexpr win::DWORD LAYER_ACCESS_DENIED = win::ERROR_ACCESS_DENIED;
constexpr win::DWORD LAYER_INVALID_HANDLE = win::ERROR_INVALID_HANDLE;
constexpr win::DWORD LAYER_INVALID_PARAMETER = win::ERROR_INVALID_PARAMETER;
constexpr win::DWORD LAYER_INSUFFICIENT_BUFFER = win::ERROR_INSUFFICIENT_BUFFER;
constexpr win::DWORD LAYER_INVALID_WINDOW_HANDLE = win::ERROR_INVALID_WINDOW_HANDLE;

}  // namespace

#include "win32.h"

#include <mutex>
#include <thread>

// Here the right-hand names are the system's macros. The wrappers below pass rights, flags and
// error codes on untranslated, so a differing value must stop the build.
static_assert(LAYER_QUERY_INFORMATION == PROCESS_QUERY_INFORMATION, "the right's documented value");
static_assert(LAYER_QUERY_LIMITED_INFORMATION == PROCESS_QUERY_LIMITED_INFORMATION, "the right's documented value");
static_assert(LAYER_NAME_NATIVE == PROCESS_NAME_NATIVE, "the flag's documented value");
static_assert(LAYER_ACCESS_DENIED == ERROR_ACCESS_DENIED, "the error's documented value");
static_assert(LAYER_INVALID_HANDLE == ERROR_INVALID_HANDLE, "the error's documented value");
static_assert(LAYER_INVALID_PARAMETER == ERROR_INVALID_PARAMETER, "the error's documented value");
static_assert(LAYER_INSUFFICIENT_BUFFER == ERROR_INSUFFICIENT_BUFFER, "the error's documented value");
static_assert(LAYER_INVALID_WINDOW_HANDLE == ERROR_INVALID_WINDOW_HANDLE, "the error's documented value");
// The pointer casts in QueryFullProcessImageNameW and GetWindowThreadProcessId let the system
// write straight into the layer's types, which needs equal sizes.
static_assert(sizeof(win::WCHAR) == sizeof(::WCHAR), "the system's wide units");
static_assert(sizeof(win::DWORD) == sizeof(::DWORD), "the system's DWORD");

namespace win {

DWORD GetCurrentProcessId() { return ::GetCurrentProcessId(); }

HWND GetForegroundWindow() { return reinterpret_cast<HWND>(::GetForegroundWindow()); }

namespace {

// Guards WATCH, which callers of watch_foreground write and the hook's thread reads.
std::mutex WATCH_MUTEX;
std::function<void()> WATCH;
std::once_flag HOOKED;

// Runs on the hook's thread. The callback is copied under the lock and called after its release,
// so it may itself call watch_foreground without deadlocking; a callback just replaced can
// therefore still run once more.
void CALLBACK foreground_event(::HWINEVENTHOOK, ::DWORD, ::HWND, ::LONG, ::LONG, ::DWORD, ::DWORD) {
    std::function<void()> watch;
    {
        std::lock_guard lock(WATCH_MUTEX);
        watch = WATCH;
    }
    if (watch) watch();
}

}  // namespace

// Keeps one callback: a later call replaces it and reuses the same hook, and an empty function
// silences it. Nothing is called for the window already in the foreground, only for later changes.
void watch_foreground(std::function<void()> changed) {
    {
        std::lock_guard lock(WATCH_MUTEX);
        WATCH = std::move(changed);
    }
    // The system calls an out-of-context hook on the thread that set it, from
    // that thread's message loop: a thread of its own that only waits for them.
    std::call_once(HOOKED, [] {
        std::thread([] {
            // Equal first and last events limit the hook to foreground changes; the two zeros mean
            // every process and thread, this program's included.
            if (!::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, foreground_event, 0, 0,
                                   WINEVENT_OUTOFCONTEXT))
                return;
            ::MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
        }).detach();
    });
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id) {
    return ::GetWindowThreadProcessId(reinterpret_cast<::HWND>(window), reinterpret_cast<::DWORD*>(process_id));
}

// Null on failure; a handle obtained here is the caller's to release with CloseHandle.
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id) {
    return reinterpret_cast<HANDLE>(::OpenProcess(desired_access, inherit_handle, process_id));
}

// On entry size holds the buffer's capacity in characters; on success it holds the length written,
// without the terminating zero.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, WCHAR* name, DWORD* size) {
    return ::QueryFullProcessImageNameW(reinterpret_cast<::HANDLE>(process), flags, reinterpret_cast<::WCHAR*>(name),
                                        reinterpret_cast<::DWORD*>(size));
}

BOOL CloseHandle(HANDLE handle) { return ::CloseHandle(reinterpret_cast<::HANDLE>(handle)); }

// The code is kept per thread, so read it right after the failing call, on the same thread.
DWORD GetLastError() { return ::GetLastError(); }

}  // namespace win
