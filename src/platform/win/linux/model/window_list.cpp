// The window list (window_list.h) on the window table: the own windows kept
// above, the other windows (the X11 session's in its own order), the own
// windows kept below, then the desktop's.
#include "../../window_list.h"

#include "../../text.h"
#include "desktop.h"
#include "errors.h"
#include "window_table.h"

#include <algorithm>

namespace win {

using namespace on_linux::table;

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The stack as the session keeps it, taken before any callback runs: a
    // callback may call back into the layer.
    std::vector<std::uintptr_t> order;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        for (Band band : {Band::Above, Band::Normal, Band::Below}) {
            for (const auto& [h, w] : WINDOWS) {
                const Band b = w.own_label.empty() ? Band::Normal : w.state.band;
                if (b == band && !w.mirrored) order.push_back(h);
            }
            // The X11 session's windows among the others, in its own order.
            if (band == Band::Normal) order.insert(order.end(), MIRRORED_STACK.begin(), MIRRORED_STACK.end());
        }
    }
    for (HWND h : on_linux::desktop_top_windows()) order.push_back(as_value(h));
    for (std::uintptr_t h : order)
        if (!proc(as_hwnd(h), param)) return 0;
    return 1;
}

int GetClassNameW(HWND window, WCHAR* class_name, int max_count) {
    std::string cls;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window != nullptr && it != WINDOWS.end()) cls = it->second.own_label.empty() ? it->second.cls : OWN_CLASS;
    }
    if (cls.empty()) {
        auto desk = window ? on_linux::desktop_window_text(window) : std::nullopt;
        if (!desk) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        cls = desk->cls;
    }
    if (!class_name || max_count <= 0) {
        on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string text = utf8_to_utf16(cls);
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(max_count - 1)));
    for (int i = 0; i < n; ++i) class_name[i] = text[static_cast<std::size_t>(i)];
    class_name[n] = 0;
    return n;
}

BOOL IsIconic(HWND window) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    return window != nullptr && it != WINDOWS.end() && it->second.state.minimized ? 1 : 0;
}

int GetWindowTextLengthW(HWND window) {
    std::string title;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window != nullptr && it != WINDOWS.end()) return static_cast<int>(utf8_to_utf16(it->second.title).size());
    }
    if (auto desk = window ? on_linux::desktop_window_text(window) : std::nullopt)
        return static_cast<int>(utf8_to_utf16(desk->title).size());
    on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

}  // namespace win
