#include "identify.h"
#include "page_window.h"

#include "main_loop.h"

#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace windows {

namespace {

constexpr double CARD_SIDE = 240;   // logical pixels
constexpr std::chrono::seconds PAINT_WAIT{5};

// Labels repeat from one call to the next: each creation of an identify
// window gets a serial of its own, and a call's timer destroys a window only
// while it still holds the serial that call gave it.
std::mutex IDENTIFY_LOCK;
std::map<std::string, std::uint64_t> IDENTIFY_SERIALS;
std::uint64_t IDENTIFY_NEXT = 0;

using Made = std::vector<std::pair<std::string, std::uint64_t>>;

// 240 × scale, truncated and saturated to 32 bits; not a number gives 0.
int card_side(double scale) {
    const double s = CARD_SIDE * scale;
    if (std::isnan(s)) return 0;
    if (s >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (s <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(s);
}

int centred(int origin, int length, int side) {
    const std::int64_t v = std::int64_t{origin} + (std::int64_t{length} - side) / 2;
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// Main thread: the card of monitor `index`, replacing one still shown.
std::optional<std::pair<std::string, std::uint64_t>> show_card(shell::Shell& sh, const shell::Monitor& m,
                                                               std::size_t index) {
    const std::string label = "identify-" + std::to_string(index);
    if (sh.has_window(label)) sh.destroy_window(label);
    shell::WindowConfig cfg =
        short_lived_page_window(label, "Ombrelune", "index.html?identify=" + std::to_string(index + 1));
    cfg.always_on_top = true;
    cfg.accepts_focus = false;
    // Made at its place and size: a window mapped at the default size and
    // resized afterwards is drawn, and placed by the window manager, at the
    // default size first (and a window that is not resizable keeps it).
    const int s = card_side(m.scale);
    const double scale = m.scale > 0 ? m.scale : 1.0;
    cfg.x = centred(m.rect.x, m.rect.width, s);
    cfg.y = centred(m.rect.y, m.rect.height, s);
    cfg.width = s / scale;
    cfg.height = s / scale;
    if (sh.create_window(cfg)) return std::nullopt;
    std::uint64_t serial;
    {
        std::lock_guard<std::mutex> g(IDENTIFY_LOCK);
        serial = ++IDENTIFY_NEXT;
        IDENTIFY_SERIALS[label] = serial;
    }
    sh.set_position(label, *cfg.x, *cfg.y);
    sh.set_size(label, s, s);
    sh.show_window(label);
    return std::make_pair(label, serial);
}

void destroy_later(shell::Shell& sh, Made made, std::chrono::milliseconds lifetime) {
    sh.run_on_main_after(lifetime, [&sh, made = std::move(made)] {
        for (const auto& [label, serial] : made) {
            std::lock_guard<std::mutex> g(IDENTIFY_LOCK);
            auto it = IDENTIFY_SERIALS.find(label);
            if (it == IDENTIFY_SERIALS.end() || it->second != serial) continue;   // replaced since
            IDENTIFY_SERIALS.erase(it);
            sh.destroy_window(label);
        }
    });
}

}  // namespace

void identify_screens(shell::Shell& sh, std::chrono::milliseconds lifetime) {
    const Made made = on_main(sh, [&sh] {
        Made out;
        const auto monitors = sh.monitors();
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (auto card = show_card(sh, monitors[i], i)) out.push_back(std::move(*card));
        return out;
    });
    // The cards are up once their pages have drawn them (a transparent
    // window shows nothing before): their time runs from then, so that a
    // slow start does not eat it. A page that never draws holds nothing up
    // for long.
    for (const auto& card : made) {
        auto drawn = std::make_shared<std::promise<void>>();
        auto seen = drawn->get_future();
        sh.run_on_main([&sh, label = card.first, drawn] { sh.when_painted(label, [drawn] { drawn->set_value(); }); });
        seen.wait_for(PAINT_WAIT);
    }
    destroy_later(sh, made, lifetime);
}

}  // namespace windows

namespace commands {

CommandResult identify_screens() {
    windows::identify_screens(shell::app_shell(), std::chrono::milliseconds(2800));
    return CommandResult::success();
}

}  // namespace commands
