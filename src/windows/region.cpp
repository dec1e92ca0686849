#include "region.h"

#include "../platform/win/own_windows.h"
#include "../platform/win/regions.h"

#include <algorithm>
#include <cstdint>

namespace windows {

std::string too_many_rects_text(std::size_t n) {
    return "Trop de rectangles pour la zone cliquable : " + std::to_string(n) + " reçus, au plus " +
           std::to_string(INPUT_REGION_MAX_RECTS) + ".";
}

std::vector<shell::RegionRect> clamp_region(const std::vector<shell::RegionRect>& rects, int width, int height) {
    std::vector<shell::RegionRect> out;
    const std::int64_t cw = std::max(0, width), ch = std::max(0, height);
    for (const auto& r : rects) {
        if (r.w <= 0 || r.h <= 0) continue;
        const std::int64_t x0 = std::clamp<std::int64_t>(r.x, 0, cw), y0 = std::clamp<std::int64_t>(r.y, 0, ch);
        const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{r.x} + r.w, 0, cw);
        const std::int64_t y1 = std::clamp<std::int64_t>(std::int64_t{r.y} + r.h, 0, ch);
        if (x1 <= x0 || y1 <= y0) continue;
        const std::int64_t radius = std::clamp<std::int64_t>(r.r, 0, std::min(x1 - x0, y1 - y0) / 2);
        out.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0),
                       static_cast<int>(radius)});
    }
    return out;
}

void apply_window_region(win::HWND window, const std::vector<shell::RegionRect>& rects) {
    if (rects.empty()) {
        win::SetWindowRgn(window, nullptr, 1);
        return;
    }
    // The client area's offset in the window: its frame, 0 without one.
    win::RECT outer;
    win::POINT origin;
    if (!win::GetWindowRect(window, &outer) || !win::ClientToScreen(window, &origin)) return;
    const std::int64_t dx = std::int64_t{origin.x} - outer.left, dy = std::int64_t{origin.y} - outer.top;
    win::HRGN all = win::CreateRectRgn(0, 0, 0, 0);
    if (!all) return;
    for (const auto& r : rects) {
        // 64-bit sums, narrowed only once they are known to fit (the client
        // area's rectangles after clamping always do).
        const std::int64_t x = dx + r.x, y = dy + r.y;
        const std::int64_t right = x + r.w, bottom = y + r.h;
        if (right + 1 > INT32_MAX || bottom + 1 > INT32_MAX || x < INT32_MIN || y < INT32_MIN) continue;
        const std::int64_t diameter = std::int64_t{r.r} * 2;
        win::HRGN piece = r.r > 0 ? win::CreateRoundRectRgn(static_cast<int>(x), static_cast<int>(y),
                                                            static_cast<int>(right + 1), static_cast<int>(bottom + 1),
                                                            static_cast<int>(std::min<std::int64_t>(diameter, INT32_MAX)),
                                                            static_cast<int>(std::min<std::int64_t>(diameter, INT32_MAX)))
                                  : win::CreateRectRgn(static_cast<int>(x), static_cast<int>(y), static_cast<int>(right),
                                                       static_cast<int>(bottom));
        if (!piece) continue;
        win::CombineRgn(all, all, piece, win::RGN_OR);
        win::DeleteObject(piece);
    }
    // The system owns the union once the window has it.
    if (!win::SetWindowRgn(window, all, 1)) win::DeleteObject(all);
}

}  // namespace windows

namespace commands {

CommandResult set_input_region(const std::string& label, const std::vector<shell::RegionRect>& rects) {
    if (rects.size() > windows::INPUT_REGION_MAX_RECTS) return CommandResult::failure(windows::too_many_rects_text(rects.size()));
    shell::Shell& sh = shell::app_shell();
    if (!sh.has_window(label)) return CommandResult::failure("fenêtre absente");
    const win::HWND window = win::own_window(label);
    // A window the layer does not know has no handle to give a region to.
    if (!window) return CommandResult::success();
    if (rects.empty()) {
        windows::apply_window_region(window, {});
        return CommandResult::success();
    }
    const auto inner = sh.inner_rect(label);
    auto region = windows::clamp_region(rects, inner ? inner->width : 0, inner ? inner->height : 0);
    // Nothing left of the list gives an empty region: the window takes no
    // input at all (an empty list would give it all of it).
    if (region.empty()) {
        const win::HRGN none = win::CreateRectRgn(0, 0, 0, 0);
        if (none && !win::SetWindowRgn(window, none, 1)) win::DeleteObject(none);
        return CommandResult::success();
    }
    windows::apply_window_region(window, region);
    return CommandResult::success();
}

}  // namespace commands
