#include "settings_window.h"

#include "desktop.h"
#include "main_loop.h"
#include "screens.h"

#include <mutex>

namespace windows {

namespace {

// Taken by task workers only: two requests at once would otherwise both find
// no window, and the second creation would fail on the taken label.
std::mutex OPEN_LOCK;

// Releases the window after the delay if one still has the label: the window
// may have closed meanwhile, so nothing of it is kept across the wait. A timer
// of the main loop, so it never outlives the shell. While
// the board windows are in front (desktop mode, always on top) it stays on
// top with them: let go, it would fall under the boards, out of reach, and a
// click on it could not raise it.
void release_later(shell::Shell& sh, std::chrono::milliseconds delay) {
    sh.run_on_main_after(delay, [&sh] {
        if (DESKTOP_MODE.load() && DESKTOP_FRONT.load()) return;
        if (sh.has_window(SETTINGS_LABEL)) sh.set_always_on_top(SETTINGS_LABEL, false);
    });
}

}  // namespace

std::string settings_address(const std::optional<std::string>& tab, const std::optional<std::string>& screen) {
    std::string url = "index.html?view=settings";
    if (tab) url += "&tab=" + url_encode(*tab);
    if (screen && !screen->empty()) url += "&for=" + url_encode(*screen);
    return url;
}

CommandResult open_settings_window(shell::Shell& sh, const std::optional<std::string>& tab, SettingsRelease release,
                                   const std::optional<std::string>& screen) {
    std::lock_guard<std::mutex> serial(OPEN_LOCK);
    // Found and raised in one go on the main thread, so the window cannot
    // close between the look-up and the calls.
    const bool raised = on_main(sh, [&sh, &tab, &screen] {
        if (!sh.has_window(SETTINGS_LABEL)) return false;
        if (tab) sh.emit("settings-tab", json{{"tab", *tab}});
        sh.emit("settings-screen", json{{"screen", screen.value_or("")}});
        sh.show_window(SETTINGS_LABEL);
        sh.unminimize(SETTINGS_LABEL);
        sh.set_always_on_top(SETTINGS_LABEL, true);
        sh.focus_window(SETTINGS_LABEL);
        return true;
    });
    if (raised) {
        release_later(sh, release.raised);
        return CommandResult::success();
    }
    const auto error = on_main(sh, [&sh, &tab, &screen]() -> std::optional<std::string> {
        shell::WindowConfig cfg;
        cfg.label = SETTINGS_LABEL;
        cfg.title = "Personnalisation · Ombrelune";
        cfg.url = settings_address(tab, screen);
        cfg.width = 1040;
        cfg.height = 740;
        cfg.min_width = 640;
        cfg.min_height = 480;
        cfg.always_on_top = true;
        if (auto e = sh.create_window(cfg)) return e;
        sh.center_window(SETTINGS_LABEL);
        sh.focus_window(SETTINGS_LABEL);
        return std::nullopt;
    });
    if (error) return CommandResult::failure(*error);
    release_later(sh, release.created);
    return CommandResult::success();
}

}  // namespace windows

namespace commands {

CommandResult open_settings(const std::optional<std::string>& tab, const std::optional<std::string>& screen) {
    return windows::open_settings_window(shell::app_shell(), tab, {}, screen);
}

}  // namespace commands
