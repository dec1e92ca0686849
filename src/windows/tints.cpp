#include "tints.h"
#include "page_window.h"

#include "main_loop.h"
#include "../platform/shell/monitor_geometry.h"
#include "screens.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace windows {

namespace {

struct TintWindow {
    records::ZoneTintSpec shown;   // as the window was created
    std::string label;
};

// The open tint windows; locked only around each copy, lookup, removal and
// append, never while the shell is waited for.
std::mutex TINT_REGISTRY_LOCK;
std::vector<TintWindow> TINT_REGISTRY;
// Held for a whole sync_zone_tints run; never taken on the main thread, which
// the run waits for.
std::mutex TINT_SYNC_LOCK;
// Numbers of tint windows, never reused within a process.
std::atomic<std::uint32_t> TINT_WINDOW_COUNTER{0};

std::vector<TintWindow> registry_copy() {
    std::lock_guard<std::mutex> g(TINT_REGISTRY_LOCK);
    return TINT_REGISTRY;
}

std::optional<std::string> registry_label(const std::string& id) {
    std::lock_guard<std::mutex> g(TINT_REGISTRY_LOCK);
    for (const auto& t : TINT_REGISTRY)
        if (t.shown.id == id) return t.label;
    return std::nullopt;
}

const records::ZoneTintSpec* first_tint(const std::vector<records::ZoneTintSpec>& tints, const std::string& id) {
    for (const auto& s : tints)
        if (s.id == id) return &s;
    return nullptr;
}

// What the page paints: a change of any of these needs a new page address,
// hence a new window. The place and size are only moved.
bool same_paint(const records::ZoneTintSpec& a, const records::ZoneTintSpec& b) {
    return a.color == b.color && a.alpha == b.alpha && a.radius == b.radius;
}

}  // namespace

std::string tint_alpha_text(float alpha) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, alpha);
    return std::string(buf, r.ptr);
}

std::string tint_page_url(const records::ZoneTintSpec& tint) {
    return "index.html?view=tint&c=" + url_encode(tint.color) + "&a=" + tint_alpha_text(tint.alpha) +
           "&r=" + std::to_string(tint.radius);
}

shell::WindowConfig tint_window_config(const std::string& label, const records::ZoneTintSpec& tint) {
    shell::WindowConfig cfg = short_lived_page_window(label, "Ombrelune", tint_page_url(tint));
    cfg.accepts_focus = false;
    return cfg;
}

std::optional<records::ZoneTintSpec> tint_on_screen(const records::ZoneTintSpec& tint,
                                                    const std::vector<shell::Monitor>& monitors) {
    // In 64 bits: a hostile x + w would overflow an int.
    const std::int64_t x0 = tint.x, y0 = tint.y;
    const std::int64_t x1 = x0 + tint.w, y1 = y0 + tint.h;
    const shell::Monitor* best = nullptr;
    std::int64_t best_area = 0;
    std::int64_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    for (const auto& m : monitors) {
        const std::int64_t mx0 = m.rect.x, my0 = m.rect.y;
        const std::int64_t mx1 = mx0 + std::max(0, m.rect.width), my1 = my0 + std::max(0, m.rect.height);
        const std::int64_t ix0 = std::max(x0, mx0), iy0 = std::max(y0, my0);
        const std::int64_t ix1 = std::min(x1, mx1), iy1 = std::min(y1, my1);
        if (ix1 <= ix0 || iy1 <= iy0) continue;
        const std::int64_t area = (ix1 - ix0) * (iy1 - iy0);
        if (area <= best_area) continue;
        best = &m;
        best_area = area;
        cx0 = ix0, cy0 = iy0, cx1 = ix1, cy1 = iy1;
    }
    if (!best) return std::nullopt;
    records::ZoneTintSpec out = tint;
    out.x = static_cast<std::int32_t>(cx0);
    out.y = static_cast<std::int32_t>(cy0);
    out.w = static_cast<std::uint32_t>(cx1 - cx0);
    out.h = static_cast<std::uint32_t>(cy1 - cy0);
    return out;
}

std::uint32_t next_tint_window_number() { return TINT_WINDOW_COUNTER.load(); }

}  // namespace windows

namespace commands {

using namespace windows;

CommandResult sync_zone_tints(const std::vector<records::ZoneTintSpec>& asked) {
    std::unordered_set<std::string> ids;
    for (const auto& t : asked) ids.insert(t.id);
    if (ids.size() > TINT_WINDOW_LIMIT)
        return CommandResult::failure("Trop de zones teintées : " + std::to_string(ids.size()) + " demandées, au plus " +
                                      std::to_string(TINT_WINDOW_LIMIT) + " à la fois.");
    shell::Shell& sh = shell::app_shell();
    std::lock_guard<std::mutex> run(TINT_SYNC_LOCK);

    // Each tint cut to the screen under it before any window is touched: a
    // window is never built larger than that, and one on no screen is not
    // asked for at all.
    const auto screens = on_main(sh, [&sh] { return sh.monitors(); });
    std::vector<records::ZoneTintSpec> tints;
    tints.reserve(asked.size());
    for (const auto& t : asked)
        if (auto shown = tint_on_screen(t, screens)) tints.push_back(std::move(*shown));

    // A tint whose zone is gone, whose paint changed or whose window was lost
    // goes; its window is destroyed before the next one is looked at.
    for (const auto& entry : registry_copy()) {
        const auto* wanted = first_tint(tints, entry.shown.id);
        const bool paint_kept = wanted && same_paint(*wanted, entry.shown);
        const bool keep = on_main(sh, [&sh, &entry, paint_kept] {
            const bool exists = sh.has_window(entry.label);
            if (exists && paint_kept) return true;
            if (exists) sh.destroy_window(entry.label);
            return false;
        });
        if (keep) continue;
        std::lock_guard<std::mutex> g(TINT_REGISTRY_LOCK);
        std::erase_if(TINT_REGISTRY, [&](const TintWindow& t) { return t.shown.id == entry.shown.id; });
    }

    for (const auto& tint : tints) {
        if (auto label = registry_label(tint.id)) {
            sh.run_on_main([&sh, label = *label, x = tint.x, y = tint.y, w = tint.w, h = tint.h] {
                if (!sh.has_window(label)) return;
                sh.set_position(label, x, y);
                sh.set_size(label, static_cast<int>(w), static_cast<int>(h));
            });
            continue;
        }
        const std::string label = "ztint-" + std::to_string(TINT_WINDOW_COUNTER.fetch_add(1));
        const bool built = on_main(sh, [&sh, &screens, cfg = tint_window_config(label, tint), &tint]() mutable {
            // Built at its place and size already: a window that cannot be
            // resized by the user keeps the size it maps with on some shells.
            const shell::Rect at{tint.x, tint.y, static_cast<int>(tint.w), static_cast<int>(tint.h)};
            const double scale = shell::monitor_for_rect(screens, at).scale;
            cfg.x = tint.x;
            cfg.y = tint.y;
            cfg.width = tint.w / (scale > 0 ? scale : 1.0);
            cfg.height = tint.h / (scale > 0 ? scale : 1.0);
            return !sh.create_window(cfg);
        });
        if (!built) continue;   // the next call tries again
        sh.run_on_main([&sh, label, x = tint.x, y = tint.y, w = tint.w, h = tint.h] {
            if (!sh.has_window(label)) return;
            sh.set_position(label, x, y);
            sh.set_size(label, static_cast<int>(w), static_cast<int>(h));
            sh.set_ignore_cursor(label, true);
            sh.show_window(label);
            sh.set_always_on_bottom(label, true);
        });
        std::lock_guard<std::mutex> g(TINT_REGISTRY_LOCK);
        TINT_REGISTRY.push_back({tint, label});
    }
    return CommandResult::success();
}

}  // namespace commands
