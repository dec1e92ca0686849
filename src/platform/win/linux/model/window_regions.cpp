// A window's rectangle and region (regions.h) on the window table; the
// region objects themselves are regions.cpp's.
#include "../../regions.h"

#include "desktop.h"
#include "errors.h"
#include "window_table.h"

namespace win {

using namespace on_linux::table;

// The desktop's windows are asked first, then the table. A null rect fails with the same error as
// an unknown window.
BOOL GetWindowRect(HWND window, RECT* rect) {
    std::lock_guard lock(PROCESSES_MUTEX);
    if (auto desk = on_linux::desktop_window_rect(window); desk && rect) {
        // A failure here answers like a vanished window and leaves the caller's rect untouched.
        if (on_linux::capture_step_fails(on_linux::CaptureStep::WindowRect)) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        *rect = *desk;
        return 1;
    }
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end() || !rect) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    *rect = it->second.state.outer;
    return 1;
}

// The client area is kept in screen coordinates, so its corner is simply added: with a corner at
// (108, 131), the point (5, 7) becomes (113, 138).
BOOL ClientToScreen(HWND window, POINT* point) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end() || !point) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    point->x += it->second.state.client.left;
    point->y += it->second.state.client.top;
    return 1;
}

// A null region removes the window's region. The window is checked before take_region, so a bad
// window handle leaves the region object with the caller.
int SetWindowRgn(HWND window, HRGN region, BOOL /*redraw*/) {
    std::string label;
    std::optional<std::vector<ClientRegionPiece>> pieces;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window == nullptr || it == WINDOWS.end()) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        std::optional<on_linux::RegionShape> shape;
        if (region) {
            // Only on success does the system take the region over.
            shape = on_linux::take_region(region);
            if (!shape) {
                on_linux::set_last_error(ERROR_INVALID_PARAMETER);
                return 0;
            }
        }
        Window& w = it->second;
        // Without a region given, shape is none and the old region is dropped.
        w.region = std::move(shape);
        label = w.own_label;
        if (w.region) pieces = client_pieces(w);
    }
    // Called after the lock is released, on copies of label and pieces; no pieces means the whole
    // window.
    if (!label.empty() && REGION_SINK) REGION_SINK(label, pieces);
    return 1;
}

// Copies the window's shape into the caller's region object. A window without a region answers
// REGION_ERROR, while an empty region is copied and answers NULLREGION.
int GetWindowRgn(HWND window, HRGN region) {
    std::optional<on_linux::RegionShape> shape;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window == nullptr || it == WINDOWS.end() || !it->second.region) return REGION_ERROR;
        shape = it->second.region;
    }
    if (!on_linux::fill_region(region, *shape)) return REGION_ERROR;
    return on_linux::region_kind(*shape);
}

}  // namespace win
