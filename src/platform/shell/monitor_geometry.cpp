// Which monitor a window's rectangle is on: plain arithmetic on the monitor
// list, shared by the shells and by the commands that place windows.
#include "monitor_geometry.h"

#include <algorithm>

namespace shell {

Monitor monitor_for_rect(const std::vector<Monitor>& monitors, const Rect& r) {
    const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    for (const auto& m : monitors)
        if (cx >= m.rect.x && cx < m.rect.x + m.rect.width && cy >= m.rect.y && cy < m.rect.y + m.rect.height)
            return m;
    const Monitor* best = nullptr;
    long best_area = 0;
    for (const auto& m : monitors) {
        long w = std::min(r.x + r.width, m.rect.x + m.rect.width) - std::max(r.x, m.rect.x);
        long h = std::min(r.y + r.height, m.rect.y + m.rect.height) - std::max(r.y, m.rect.y);
        if (w > 0 && h > 0 && w * h > best_area) {
            best_area = w * h;
            best = &m;
        }
    }
    if (best) return *best;
    for (const auto& m : monitors)
        if (m.primary) return m;
    return monitors.empty() ? Monitor{} : monitors.front();
}

}  // namespace shell
