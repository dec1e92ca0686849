#include "desktop.h"

#include "peek.h"
#include "screens.h"
#include "settings_window.h"
#include "setup.h"

#include <algorithm>
#include <map>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace windows {

std::atomic<bool> DESKTOP_MODE{false};
std::atomic<bool> DESKTOP_FRONT{false};
std::atomic<bool> HIDDEN_START{false};

namespace {

// Never destroyed: the desktop peek watcher waits on them for the life of
// the process, and the destruction of a condition variable at exit waits
// for its waiters, which would keep the process from ending.
std::mutex& DESKTOP_MODE_MUTEX = *new std::mutex;
std::condition_variable& DESKTOP_MODE_TURNED_ON = *new std::condition_variable;

const char* const MAIN = "main";

// The screen and transparency of the last switch to desktop mode: a change of
// the monitors fits "main" to them again.
struct DesktopTarget {
    std::optional<std::string> screen;
    bool veil = false;
};
std::mutex DESKTOP_TARGET_LOCK;
DesktopTarget DESKTOP_TARGET;
// The configured minimum size of "main", applied in physical pixels.
constexpr unsigned MIN_W = 560, MIN_H = 400;
// The size of "main" when no stored geometry applies, logical pixels.
constexpr double DEFAULT_W = 960, DEFAULT_H = 640;

// The window manager may still be settling the frame of a window that has
// just lost its decorations: fit again a little later, twice (timers of the
// main loop, so they never outlive the shell).
void delayed_refit(shell::Shell& sh, FitRect rect, std::chrono::milliseconds wait) {
    sh.run_on_main_after(wait, [&sh, rect] {
        if (DESKTOP_MODE.load()) fit_window_exact(sh, MAIN, rect);
    });
}

FitRect fit_rect(const shell::Rect& r) {
    return FitRect{r.x, r.y, static_cast<unsigned>(std::max(0, r.width)), static_cast<unsigned>(std::max(0, r.height))};
}

// Shows and focuses "main" unless the hidden start holds it.
void show_and_focus_main(shell::Shell& sh) {
    if (HIDDEN_START.load()) return;
    sh.show_window(MAIN);
    sh.focus_window(MAIN);
}

bool contains(const shell::Rect& m, std::int64_t x, std::int64_t y) {
    return m.x <= x && x < std::int64_t{m.x} + m.width && m.y <= y && y < std::int64_t{m.y} + m.height;
}

// Fits "main" to its monitor's whole area (transparent) or work area, and
// again a little later.
void fit_main(shell::Shell& sh, const shell::Monitor& monitor, bool veil) {
    const FitRect rect = fit_rect(veil ? monitor.rect : monitor.work_area);
    fit_window_exact(sh, MAIN, rect);
    delayed_refit(sh, rect, std::chrono::milliseconds(350));
    delayed_refit(sh, rect, std::chrono::milliseconds(1200));
}

std::optional<std::string> desktop_on(shell::Shell& sh, const std::optional<shell::Monitor>& monitor, bool veil) {
    sh.set_always_on_top(MAIN, false);
    sh.unmaximize(MAIN);
    sh.set_resizable(MAIN, true);
    if (auto err = sh.set_decorations(MAIN, false)) return err;
    sh.set_skip_taskbar(MAIN, true);
    if (monitor) {
        if (veil) {
            sh.set_resizable(MAIN, false);
            sh.set_shadow(MAIN, false);
        }
        fit_main(sh, *monitor, veil);
    }
    if (!HIDDEN_START.load()) sh.show_window(MAIN);
    sh.set_always_on_bottom(MAIN, true);
    return std::nullopt;
}

void desktop_off(shell::Shell& sh, const std::optional<shell::Monitor>& monitor, const std::optional<records::WinGeo>& win) {
    sh.set_always_on_bottom(MAIN, false);
    sh.set_always_on_top(MAIN, false);
    sh.set_skip_taskbar(MAIN, false);
    (void)sh.set_decorations(MAIN, true);
    sh.set_resizable(MAIN, true);
    if (win) {
        const std::int64_t cx = std::int64_t{win->x} + win->w / 2, cy = std::int64_t{win->y} + win->h / 2;
        const auto all = sh.monitors();
        const bool on_screen = std::any_of(all.begin(), all.end(), [&](const shell::Monitor& m) { return contains(m.rect, cx, cy); });
        if (on_screen) {
            sh.set_size(MAIN, static_cast<int>(std::min<std::uint32_t>(std::max(win->w, MIN_W), INT32_MAX)),
                        static_cast<int>(std::min<std::uint32_t>(std::max(win->h, MIN_H), INT32_MAX)));
            sh.set_position(MAIN, win->x, win->y);
            // Maximizing shows the window: a held window is not maximized.
            if (win->max && !HIDDEN_START.load()) sh.maximize(MAIN);
            show_and_focus_main(sh);
            return;
        }
    }
    sh.set_logical_size(MAIN, DEFAULT_W, DEFAULT_H);
    if (!monitor) {
        sh.center_window(MAIN);
    } else if (auto outer = sh.outer_rect(MAIN)) {
        const shell::Rect& m = monitor->rect;
        sh.set_position(MAIN, static_cast<int>(m.x + (std::int64_t{m.width} - outer->width) / 2),
                        static_cast<int>(m.y + (std::int64_t{m.height} - outer->height) / 2));
    }
    show_and_focus_main(sh);
}

}  // namespace

bool is_board_window_label(const std::string& label) {
    return label == MAIN || label.rfind("nusk-", 0) == 0;
}

std::vector<std::string> board_windows(shell::Shell& sh) {
    std::vector<std::string> out;
    for (auto& label : sh.window_labels())
        if (is_board_window_label(label)) out.push_back(std::move(label));
    return out;
}

void fit_window_exact(shell::Shell& sh, const std::string& label, const FitRect& rect) {
    const int w = static_cast<int>(std::min<unsigned>(rect.w, INT32_MAX));
    const int h = static_cast<int>(std::min<unsigned>(rect.h, INT32_MAX));
    sh.set_position(label, rect.x, rect.y);
    sh.set_size(label, w, h);
    for (int pass = 0; pass < 3; ++pass) {
        auto outer = sh.outer_rect(label);
        auto inner = sh.inner_rect(label);
        if (!outer || !inner) return;
        if (outer->x == rect.x && outer->y == rect.y && outer->width == w && outer->height == h) return;
        const std::int64_t iw = std::int64_t{w} + inner->width - outer->width;
        const std::int64_t ih = std::int64_t{h} + inner->height - outer->height;
        sh.set_size(label, static_cast<int>(std::clamp<std::int64_t>(iw, 100, INT32_MAX)),
                    static_cast<int>(std::clamp<std::int64_t>(ih, 100, INT32_MAX)));
        sh.set_position(label, rect.x, rect.y);
    }
}

// The board windows with a dialog open, and how many. [main thread]
std::map<std::string, int>& DIALOGS_OPEN = *new std::map<std::string, int>;

void keep_settings_over_boards(shell::Shell& sh, bool boards_front) {
    if (!sh.has_window(SETTINGS_LABEL)) return;
    if (!boards_front) {
        sh.set_always_on_top(SETTINGS_LABEL, false);
        return;
    }
    if (sh.is_visible(SETTINGS_LABEL)) sh.set_always_on_top(SETTINGS_LABEL, true);
}

void set_desk_front(shell::Shell& sh, bool front, bool focus) {
    DESKTOP_FRONT.store(front);
    const auto list = board_windows(sh);
    if (front) {
        HIDDEN_START.store(false);
        bool first = true;
        for (const auto& label : list) {
            sh.set_always_on_bottom(label, false);
            sh.set_always_on_top(label, true);
            sh.show_window(label);
            sh.unminimize(label);
            if (focus && first) sh.focus_window(label);
            first = false;
        }
        keep_settings_over_boards(sh, true);
        return;
    }
    for (const auto& label : list) {
        // A board whose dialog is open stays above until the dialog closes.
        if (DIALOGS_OPEN.count(label)) continue;
        sh.set_always_on_top(label, false);
        sh.set_always_on_bottom(label, true);
    }
    keep_settings_over_boards(sh, false);
}

bool store_desktop_mode(bool on) {
    bool was;
    {
        std::lock_guard lock(DESKTOP_MODE_MUTEX);
        was = DESKTOP_MODE.exchange(on);
    }
    if (on) DESKTOP_MODE_TURNED_ON.notify_all();
    // The peek watcher looks again: a new look resets what it raised.
    if (was != on) wake_peek_watcher();
    return was;
}

void wait_for_desktop_mode() {
    std::unique_lock lock(DESKTOP_MODE_MUTEX);
    DESKTOP_MODE_TURNED_ON.wait(lock, [] { return DESKTOP_MODE.load(); });
}

void refit_desktop_main(shell::Shell& sh) {
    if (!DESKTOP_MODE.load() || !sh.has_window(MAIN)) return;
    DesktopTarget target;
    {
        std::lock_guard<std::mutex> g(DESKTOP_TARGET_LOCK);
        target = DESKTOP_TARGET;
    }
    if (auto monitor = monitor_by_key(sh, target.screen)) fit_main(sh, *monitor, target.veil);
}

void show_main_window(shell::Shell& sh) {
    if (DESKTOP_MODE.load()) {
        set_desk_front(sh, true, true);
        return;
    }
    HIDDEN_START.store(false);
    if (!sh.has_window(MAIN)) return;
    sh.show_window(MAIN);
    sh.unminimize(MAIN);
    sh.focus_window(MAIN);
}

}  // namespace windows

namespace commands {

using namespace windows;

CommandResult set_desktop_mode(bool on, const std::optional<std::string>& screen,
                               const std::optional<records::WinGeo>& win, std::optional<bool> veil) {
    shell::Shell& sh = shell::app_shell();
    if (!sh.has_window(MAIN)) return CommandResult::failure("fenêtre absente");
    const bool was_on = store_desktop_mode(on);
    DESKTOP_FRONT.store(false);
    const auto monitor = monitor_by_key(sh, screen);
    if (on) {
        std::lock_guard<std::mutex> g(DESKTOP_TARGET_LOCK);
        DESKTOP_TARGET = {screen, veil.value_or(false)};
    }
    if (on) {
        if (auto err = desktop_on(sh, monitor, veil.value_or(false))) {
            // A decorated "main" must not refuse closes or be raised as the board.
            store_desktop_mode(was_on);
            return CommandResult::failure(*err);
        }
        tell_refused_desktop_hotkey(sh);
    } else {
        desktop_off(sh, monitor, win);
    }
    return CommandResult::success();
}

CommandResult compositor_state(bool transparent) {
    // Told once while none runs: again only after one came and went.
    static std::atomic<bool> told{false};
    shell::Shell& sh = shell::app_shell();
    const bool composited = sh.composited();
    if (composited) told.store(false);
    else if (transparent && !told.exchange(true)) sh.message("", NO_COMPOSITOR_TITLE, NO_COMPOSITOR_NOTICE);
    return CommandResult::success(json{{"composited", composited}});
}

CommandResult board_dialog(const std::string& label, bool open) {
    shell::Shell& sh = shell::app_shell();
    if (!is_board_window_label(label) || !sh.has_window(label)) return CommandResult::success();
    if (open) {
        if (DIALOGS_OPEN[label]++ > 0) return CommandResult::success();
        sh.set_always_on_bottom(label, false);
        sh.set_always_on_top(label, true);
        sh.focus_window(label);
        return CommandResult::success();
    }
    auto it = DIALOGS_OPEN.find(label);
    if (it == DIALOGS_OPEN.end() || --it->second > 0) return CommandResult::success();
    DIALOGS_OPEN.erase(it);
    // Back where the other boards are: at the bottom in desktop mode unless
    // brought forward, an ordinary window otherwise.
    if (DESKTOP_MODE.load() && DESKTOP_FRONT.load()) return CommandResult::success();
    sh.set_always_on_top(label, false);
    if (DESKTOP_MODE.load()) sh.set_always_on_bottom(label, true);
    return CommandResult::success();
}

CommandResult desktop_front(bool front) {
    // A board losing the focus asks to go back; when it lost it to a click
    // on the desktop, the peek watcher brings the boards forward at the same
    // moment, and sending them back would undo that (or leave them in front
    // with the settings window let go under them).
    if (!front && desktop_is_foreground()) return CommandResult::success();
    if (DESKTOP_MODE.load()) set_desk_front(shell::app_shell(), front, true);
    return CommandResult::success();
}

CommandResult hide_nusk() {
    shell::Shell& sh = shell::app_shell();
    DESKTOP_FRONT.store(false);
    for (const auto& label : board_windows(sh)) sh.hide_window(label);
    return CommandResult::success();
}

CommandResult window_geometry() {
    if (DESKTOP_MODE.load()) return CommandResult::success(nullptr);
    shell::Shell& sh = shell::app_shell();
    if (!sh.has_window(MAIN)) return CommandResult::success(nullptr);
    const bool max = sh.is_maximized(MAIN);
    if (sh.is_minimized(MAIN) || !sh.is_visible(MAIN)) return CommandResult::success(nullptr);
    auto outer = sh.outer_rect(MAIN);
    auto inner = sh.inner_rect(MAIN);
    if (!outer || !inner) return CommandResult::success(nullptr);
    records::WinGeo g{outer->x, outer->y, static_cast<std::uint32_t>(std::max(0, inner->width)),
                      static_cast<std::uint32_t>(std::max(0, inner->height)), max};
    return CommandResult::success(json(g));
}

}  // namespace commands
