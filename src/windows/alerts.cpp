#include "alerts.h"

#include "screens.h"

#include <future>
#include <memory>

namespace windows {

std::atomic<std::uint32_t> ALERT_COUNTER{0};

shell::WindowConfig alert_window_config(std::uint32_t n, const std::string& title, const std::string& body) {
    shell::WindowConfig cfg;
    cfg.label = "alert-" + std::to_string(n);
    cfg.title = "Rappel · Ombrelune";
    cfg.url = "index.html?view=alert&title=" + url_encode(title) + "&body=" + url_encode(body);
    cfg.width = ALERT_WIDTH;
    cfg.height = ALERT_HEIGHT;
    cfg.resizable = false;
    cfg.visible = false;
    cfg.transparent = true;
    cfg.decorations = false;
    cfg.always_on_top = true;
    cfg.focused = false;
    cfg.skip_taskbar = true;
    cfg.shadow = false;
    cfg.file_drops = false;
    return cfg;
}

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

CommandResult show_alert(const std::string& title, const std::string& body) {
    const std::uint32_t n = windows::ALERT_COUNTER.fetch_add(1);
    auto& sh = shell::app_shell();
    auto done = std::make_shared<std::promise<CommandResult>>();
    auto answer = done->get_future();
    sh.run_on_main([&sh, done, cfg = windows::alert_window_config(n, title, body)] {
        std::size_t open = 0;
        for (const auto& label : sh.window_labels())
            if (label.rfind("alert-", 0) == 0) ++open;
        if (auto err = sh.create_window(cfg)) {
            done->set_value(CommandResult::failure(*err));
            return;
        }
        if (auto outer = sh.outer_rect(cfg.label))
            if (auto at = windows::alert_position(sh.monitors(), *outer, open))
                sh.set_position(cfg.label, at->first, at->second);
        sh.show_window(cfg.label);
        sh.set_always_on_top(cfg.label, true);
        done->set_value(CommandResult::success());
    });
    return answer.get();
}

}  // namespace commands
