// Explorer's window tree (window_tree.h) on the desktop's windows; the
// windows of other processes and the program's own answer from the window
// table (processes.h).
#include "../../window_tree.h"

#include "../../text.h"
#include "desktop_state.h"
#include "errors.h"
#include "processes.h"

namespace win {

using namespace on_linux::desk;

namespace {

// What the view's "show desktop icons" command sends.
constexpr WPARAM TOGGLE_ICONS = 0x7402;

}  // namespace

// Walks DESK.windows in its stored order and returns the first child of parent that passes both
// filters. A null class_name or window_name switches that filter off, while an empty window_name
// still filters and matches only untitled windows.
HWND FindWindowExW(HWND parent, HWND child_after, const WCHAR* class_name, const WCHAR* window_name) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const auto p = reinterpret_cast<std::uintptr_t>(parent);
    const auto after = reinterpret_cast<std::uintptr_t>(child_after);
    const std::string cls = class_name ? utf16_to_utf8(class_name) : std::string();
    const std::optional<std::string> title =
        window_name ? std::optional<std::string>(utf16_to_utf8(window_name)) : std::nullopt;
    // With children 10, 20 and 30 and child_after 10, window 10 only sets past and 20 is the first
    // one tested. A child_after that is not among parent's children never sets past, so the search
    // ends in null.
    bool past = after == 0;
    for (const auto& w : DESK.windows) {
        if (w.parent != p) continue;
        if (!past) {
            past = w.handle == after;
            continue;
        }
        // Class names match without regard to case, titles must match exactly.
        if (class_name && lower_case(w.cls) != lower_case(cls)) continue;
        if (title && w.title != *title) continue;
        return reinterpret_cast<HWND>(w.handle);
    }
    return nullptr;
}

HWND FindWindowW(const WCHAR* class_name, const WCHAR* window_name) {
    // A null parent becomes 0, the parent value of top-level windows, so children are never found
    // this way.
    return FindWindowExW(nullptr, nullptr, class_name, window_name);
}

HWND GetParent(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window));
    return w ? reinterpret_cast<HWND>(w->parent) : nullptr;
}

BOOL IsWindowVisible(HWND window) {
    {
        std::lock_guard lock(DESK_MUTEX);
        ensure_built(DESK);
        const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window));
        if (w) {
            // A window counts as visible only if it and each ancestor carry WS_VISIBLE. The walk
            // succeeds on reaching a parent of 0; a parent that is not in the table ends it as not
            // visible.
            while (w) {
                if (!(w->style & WS_VISIBLE)) return 0;
                if (!w->parent) return 1;
                w = window_locked(DESK, w->parent);
            }
            return 0;
        }
    }
    // Not one of the desktop's: another process's window or an own one.
    return on_linux::listed_window_visible(window) ? 1 : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    {
        std::lock_guard lock(DESK_MUTEX);
        ensure_built(DESK);
        // For a desktop window any index other than GWL_STYLE reads as 0 and leaves the last error
        // alone.
        if (const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window)))
            return index == GWL_STYLE ? w->style : 0;
    }
    if (auto value = on_linux::listed_window_long(window, index)) return *value;
    on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const auto h = reinterpret_cast<std::uintptr_t>(window);
    Window* w = window_locked(DESK, h);
    if (!w) return 0;
    if (h == DESK.listview) return listview_message(DESK, message, wparam, lparam);
    if (w->cls == "SHELLDLL_DefView" && message == WM_COMMAND && wparam == TOGGLE_ICONS) {
        // The flip happens only if the list view is a child of the view addressed. Being an XOR, a
        // second command undoes the first, and toggles counts only the flips made.
        if (Window* lv = window_locked(DESK, DESK.listview); lv && lv->parent == h) {
            lv->style ^= WS_VISIBLE;
            ++DESK.toggles;
        }
        return 0;
    }
    return 0;
}

}  // namespace win
