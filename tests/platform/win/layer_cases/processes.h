// Shared layer cases: processes and the foreground window.
#pragma once

#include "session.h"

namespace layer_cases::detail {

// Looks up the image path of processes and the windows they own through the Win32 calls of the
// layer. This helper opens a process, asks for its path in a buffer of the stated size and returns
// it as UTF-8, or none with the system's error. The cases apply it to this process, then to
// another one found from its window.
inline std::optional<std::string> image_of(win::DWORD pid, win::DWORD units, win::DWORD* error) {
    const win::HANDLE h = win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, pid);
    if (!h) {
        *error = win::GetLastError();
        return std::nullopt;
    }
    std::vector<win::WCHAR> buf(units + 1, u'#');
    // Goes in as the room in UTF-16 units, terminator included, and comes back as the length
    // without it.
    win::DWORD size = units;
    const bool ok = win::QueryFullProcessImageNameW(h, win::PROCESS_NAME_WIN32, buf.data(), &size) != 0;
    *error = ok ? 0 : win::GetLastError();
    // Closed once the error has been read, as this call may replace the last error.
    win::CloseHandle(h);
    if (!ok) return std::nullopt;
    return win::utf16_to_utf8(std::u16string_view(buf.data(), size));
}

inline void own_process_and_its_image(Session& s, Check& c) {
    const win::DWORD me = win::GetCurrentProcessId();
    LC_TRUE(c, me != 0);
    const std::string image = s.own_image();
    // Counted in UTF-16 units, not UTF-8 bytes. For a path of 20 units, a size of 21 must succeed
    // and 20 must fail.
    const win::DWORD units = static_cast<win::DWORD>(win::utf8_to_utf16(image).size());
    struct Row {
        const char* label;
        win::DWORD units;
        std::optional<std::string> image;
        win::DWORD error;
    };
    const Row rows[] = {
        {"room for the terminator", units + 1, image, 0},
        {"a large buffer", 1024, image, 0},
        {"no room for the terminator", units, std::nullopt, win::ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        win::DWORD error = 0;
        LC_EQ(c, image_of(me, row.units, &error), row.image);
        LC_EQ(c, error, row.error);
    }
    c.row("no process 0");
    LC_TRUE(c, win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 0) == nullptr);
    LC_EQ(c, win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

inline void another_process_window_and_the_foreground(Session& s, Check& c) {
    const auto other = s.other_process_window();
    LC_TRUE(c, other.has_value());
    if (!other) return;
    c.row("its process");
    win::DWORD pid = 0;
    LC_TRUE(c, win::GetWindowThreadProcessId(other->window, &pid) != 0);
    LC_EQ(c, pid, other->pid);
    win::DWORD error = 0;
    LC_EQ(c, image_of(pid, 1024, &error), std::optional<std::string>(other->image));
    c.row("the foreground");
    s.bring_to_front(other->window);
    LC_TRUE(c, win::GetForegroundWindow() == other->window);
    c.row("a handle that names no window");
    // A marker value: the failed call must leave it untouched.
    pid = 7;
    LC_EQ(c, win::GetWindowThreadProcessId(reinterpret_cast<win::HWND>(std::uintptr_t(0x7FFFFFF0)), &pid), win::DWORD(0));
    LC_EQ(c, pid, win::DWORD(7));
    LC_EQ(c, win::GetLastError(), win::ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace layer_cases::detail
