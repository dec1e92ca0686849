#include "alerts.h"
#include "page_window.h"

#include "screens.h"

#include <cstdlib>
#include <future>
#include <memory>

namespace windows {

std::atomic<std::uint32_t> ALERT_COUNTER{0};

namespace {

// The alerts gathered into one card. Used on the main loop only.
struct Gathered {
    std::string label;              // its window; empty until built
    std::vector<AlertText> kept;    // the first ALERT_GATHER_KEPT of them
    std::size_t count = 0;          // all of them
    bool rebuild_posted = false;    // a rebuild is queued on the main loop
};
Gathered GATHERED;

}  // namespace

shell::WindowConfig alert_window_config(std::uint32_t n, const AlertText& alert) {
    shell::WindowConfig cfg = short_lived_page_window(
        "alert-" + std::to_string(n), "Rappel · Ombrelune",
        "index.html?view=alert&title=" + url_encode(alert.title) + "&body=" + url_encode(alert.body) +
            (alert.kind.empty() ? std::string() : "&kind=" + url_encode(alert.kind)));
    cfg.width = ALERT_WIDTH;
    cfg.height = ALERT_HEIGHT;
    cfg.always_on_top = true;
    return cfg;
}

shell::WindowConfig gathered_alert_config(std::uint32_t n, const std::vector<AlertText>& kept, std::size_t count) {
    const AlertText first = kept.empty() ? AlertText{} : kept.front();
    shell::WindowConfig cfg = alert_window_config(n, first);
    json list = json::array();
    for (std::size_t i = 1; i < kept.size(); ++i) list.push_back(json::array({kept[i].title, kept[i].body}));
    cfg.url += "&more=" + std::to_string(count > 0 ? count - 1 : 0) + "&list=" + url_encode(list.dump(-1, ' ', false, json::error_handler_t::replace));
    return cfg;
}

void forget_gathered_alerts() { GATHERED = {}; }

std::optional<std::pair<int, int>> alert_position(const std::vector<shell::Monitor>& monitors,
                                                  const shell::Rect& outer, std::size_t k) {
    for (const auto& m : monitors) {
        if (!m.primary) continue;
        const int step = static_cast<int>(k % ALERT_CASCADE_CYCLE) * ALERT_CASCADE_STEP_PX;
        return std::make_pair(m.rect.x + (m.rect.width - outer.width) / 2 + step,
                              m.rect.y + (m.rect.height - outer.height) / 2 + step);
    }
    return std::nullopt;
}

}  // namespace windows

namespace commands {

namespace {

// The open alert windows besides the gathered card. [main loop]
std::size_t open_alerts(shell::Shell& sh) {
    std::size_t open = 0;
    for (const auto& label : sh.window_labels())
        if (label.rfind("alert-", 0) == 0 && label != windows::GATHERED.label) ++open;
    return open;
}

// Builds, places and shows one alert window; the shell's error text on failure. [main loop]
std::optional<std::string> open_alert(shell::Shell& sh, const shell::WindowConfig& cfg, std::size_t open) {
    if (auto err = sh.create_window(cfg)) return err;
    if (auto outer = sh.outer_rect(cfg.label))
        if (auto at = windows::alert_position(sh.monitors(), *outer, open)) sh.set_position(cfg.label, at->first, at->second);
    sh.show_window(cfg.label);
    sh.set_always_on_top(cfg.label, true);
    return std::nullopt;
}

// Replaces the gathered card by one that shows what it holds now. Alerts that
// arrive meanwhile wait for one more rebuild, so a burst costs a few windows,
// not one per alert. A failed build keeps the alerts for the next one. [main loop]
void rebuild_gathered(shell::Shell& sh) {
    auto& g = windows::GATHERED;
    g.rebuild_posted = false;
    if (!g.label.empty() && sh.has_window(g.label)) sh.destroy_window(g.label);
    g.label.clear();
    const auto cfg = windows::gathered_alert_config(windows::ALERT_COUNTER.fetch_add(1), g.kept, g.count);
    if (!open_alert(sh, cfg, open_alerts(sh))) g.label = cfg.label;
}

// Adds one alert to the gathered card, or answers false when it gets its own
// window: the card is not open and fewer than ALERT_WINDOW_LIMIT − 1 are. [main loop]
bool gather(shell::Shell& sh, const windows::AlertText& alert) {
    auto& g = windows::GATHERED;
    // Built and then closed by the user: what it held has been seen.
    if (!g.label.empty() && !sh.has_window(g.label)) g = {};
    const bool card_open = g.count > 0;
    if (!card_open && open_alerts(sh) + 1 < windows::ALERT_WINDOW_LIMIT) return false;
    if (g.kept.size() < windows::ALERT_GATHER_KEPT) g.kept.push_back(alert);
    ++g.count;
    if (!g.rebuild_posted) {
        g.rebuild_posted = true;
        sh.run_on_main([&sh] { rebuild_gathered(sh); });
    }
    return true;
}

}  // namespace

CommandResult show_alert(const std::string& title, const std::string& body, const std::string& kind) {
    auto& sh = shell::app_shell();
    auto done = std::make_shared<std::promise<CommandResult>>();
    auto answer = done->get_future();
    const windows::AlertText alert{title, body, kind};
    sh.run_on_main([&sh, done, alert] {
        if (gather(sh, alert)) {
            done->set_value(CommandResult::success());
            return;
        }
        const std::size_t open = open_alerts(sh);
        const auto cfg = windows::alert_window_config(windows::ALERT_COUNTER.fetch_add(1), alert);
        if (auto err = open_alert(sh, cfg, open)) {
            done->set_value(CommandResult::failure(*err));
            return;
        }
        done->set_value(CommandResult::success());
    });
    return answer.get();
}

CommandResult close_alert() {
    auto& sh = shell::app_shell();
    auto done = std::make_shared<std::promise<CommandResult>>();
    auto answer = done->get_future();
    sh.run_on_main([&sh, done] {
        // The newest: the highest number among the open "alert-" windows.
        std::optional<std::pair<unsigned long, std::string>> newest;
        for (const auto& label : sh.window_labels()) {
            if (label.rfind("alert-", 0) != 0) continue;
            const unsigned long n = std::strtoul(label.c_str() + 6, nullptr, 10);
            if (!newest || n >= newest->first) newest = std::make_pair(n, label);
        }
        if (newest) sh.destroy_window(newest->second);
        done->set_value(CommandResult::success(json(newest.has_value())));
    });
    return answer.get();
}

}  // namespace commands
