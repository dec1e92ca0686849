// A window's click-through region on both implementations of the layer: the
// rectangles the page reports, put on a framed window by the region calls,
// hit where they say and nowhere else.
#pragma once

#include "platform/win/layer_cases/session.h"
#include "platform/win/regions.h"
#include "windows/region.h"

namespace command_cases::detail {

using layer_cases::Check;
using layer_cases::Session;

inline void a_window_region_takes_the_points_of_its_rectangles(Session& s, Check& c) {
    const win::HWND window = s.framed_window();
    LC_TRUE(c, window != nullptr);
    if (!window) return;
    win::RECT outer;
    win::POINT origin;
    LC_TRUE(c, win::GetWindowRect(window, &outer) != 0);
    LC_TRUE(c, win::ClientToScreen(window, &origin) != 0);
    // The client area sits inside the frame.
    const int dx = origin.x - outer.left, dy = origin.y - outer.top;
    LC_TRUE(c, dx > 0 && dy > dx);

    // A rounded compartment and a square one, in client coordinates.
    windows::apply_window_region(window, {{10, 20, 100, 50, 12}, {200, 20, 40, 40, 0}});
    const win::HRGN copy = win::CreateRectRgn(0, 0, 0, 0);
    LC_EQ(c, win::GetWindowRgn(window, copy), win::COMPLEXREGION);
    struct Row {
        const char* label;
        int x, y;   // client coordinates
        bool hit;
    };
    // Points of the rounded one clear of its curved corners and of the pixel
    // where its right and bottom edges fall.
    const Row rows[] = {
        {"the rounded one's middle", 60, 45, true},
        {"its top row, between the corners", 60, 20, true},
        {"its last column", 109, 45, true},
        {"its last row", 60, 69, true},
        {"left of it", 9, 45, false},
        {"right of it", 111, 45, false},
        {"under it", 60, 71, false},
        {"its top-left corner, cut by the rounding", 10, 20, false},
        {"its bottom-right corner, cut by the rounding", 109, 69, false},
        {"the square one's first pixel", 200, 20, true},
        {"the square one's last pixel", 239, 59, true},
        {"right of the square one: its right edge is left out", 240, 40, false},
        {"under the square one: its bottom edge is left out", 220, 60, false},
        {"between the two", 150, 40, false},
        {"the client area's origin", 0, 0, false},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        LC_EQ(c, win::PtInRegion(copy, row.x + dx, row.y + dy) != 0, row.hit);
    }

    c.row("the kinds of united regions");
    const win::HRGN a = win::CreateRectRgn(0, 0, 0, 0), b = win::CreateRectRgn(5, 5, 5, 9);
    LC_EQ(c, win::CombineRgn(a, a, b, win::RGN_OR), win::NULLREGION);
    const win::HRGN square = win::CreateRectRgn(10, 10, 0, 0);   // edges given reversed
    LC_EQ(c, win::CombineRgn(a, a, square, win::RGN_OR), win::SIMPLEREGION);
    LC_TRUE(c, win::PtInRegion(a, 0, 0) != 0 && win::PtInRegion(a, 9, 9) != 0 && win::PtInRegion(a, 10, 5) == 0);
    const win::HRGN apart = win::CreateRectRgn(20, 0, 30, 10);
    LC_EQ(c, win::CombineRgn(a, a, apart, win::RGN_OR), win::COMPLEXREGION);
    for (win::HRGN r : {a, b, square, apart}) LC_TRUE(c, win::DeleteObject(r) != 0);

    c.row("no rectangle left: no region at all");
    windows::apply_window_region(window, {});
    LC_EQ(c, win::GetWindowRgn(window, copy), win::REGION_ERROR);
    LC_TRUE(c, win::DeleteObject(copy) != 0);
}

}  // namespace command_cases::detail
