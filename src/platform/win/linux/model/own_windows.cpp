// The program's own windows (own_windows.h) in the window table, as the
// shell reports them.
#include "../../own_windows.h"

#include "dwm.h"
#include "window_table.h"

namespace win {

using namespace on_linux::table;

// Keeps the shell's labelled windows in the shared window table, under PROCESSES_MUTEX.
// Registering, focusing and updating create the window of a label not yet known; unregistering and
// looking up do not. Where the foreground can move, it is read before and after the change, and
// both readings go to foreground_moved once the lock is released.
HWND register_own_window(const std::string& label) {
    std::lock_guard lock(PROCESSES_MUTEX);
    return as_hwnd(own_window_locked(label));
}

void unregister_own_window(const std::string& label) {
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = OWN_WINDOWS.find(label);
        if (it == OWN_WINDOWS.end()) return;
        before = answered_foreground_locked();
        // Cleared before the entry is erased, so FOREGROUND does not keep the handle of a window
        // that is gone.
        if (FOREGROUND == it->second) FOREGROUND = 0;
        on_linux::dwm_forget(it->second);
        WINDOWS.erase(it->second);
        OWN_WINDOWS.erase(it);
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

void own_window_focus(const std::string& label, bool focused) {
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        before = answered_foreground_locked();
        const std::uintptr_t h = own_window_locked(label);
        // A loss clears the foreground only while this window holds it: if B's gain arrives before
        // A's loss, B stays in front.
        if (focused) FOREGROUND = h;
        else if (FOREGROUND == h) FOREGROUND = 0;
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

HWND own_window(const std::string& label) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = OWN_WINDOWS.find(label);
    return it == OWN_WINDOWS.end() ? nullptr : as_hwnd(it->second);
}

void update_own_window(const std::string& label, const OwnWindowState& state) {
    std::lock_guard lock(PROCESSES_MUTEX);
    WINDOWS[own_window_locked(label)].state = state;
}

void set_own_region_sink(RegionSink sink) { REGION_SINK = std::move(sink); }

}  // namespace win
