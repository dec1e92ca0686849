#include "peek.h"

#include "../platform/win/dwm.h"
#include "../platform/win/foreground.h"
#include "../platform/win/regions.h"
#include "../platform/win/text.h"
#include "desktop.h"
#include "main_loop.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace windows {

std::atomic<bool> PEEK_RAISED{false};

namespace {

// Counts what may call for a new look (a change of the foreground window,
// of desktop mode); the watcher sleeps until it moves.
std::mutex WAKE_MUTEX;
std::condition_variable WAKE;
std::uint64_t WAKES = 0;

std::uint64_t wakes_now() {
    std::lock_guard lock(WAKE_MUTEX);
    return WAKES;
}
// A board window this close to its monitor's size is a whole-screen board.
constexpr std::uint32_t WHOLE_SCREEN_SLACK = 4;

// The window's class name read with a buffer of `units` UTF-16 units; none
// when it cannot be read.
std::optional<std::string> class_of(win::HWND window, int units) {
    std::u16string buf(static_cast<std::size_t>(units), u'\0');
    const int n = win::GetClassNameW(window, buf.data(), units);
    if (n <= 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return win::utf16_to_utf8(buf);
}

bool is_desktop_class(const std::string& cls) { return cls == "Progman" || cls == "WorkerW"; }

// Brings one board window in front, without the focus; each step's failure is ignored.
void raise_board(shell::Shell& sh, const std::string& label) {
    sh.set_always_on_bottom(label, false);
    sh.set_always_on_top(label, true);
    sh.show_window(label);
    sh.unminimize(label);
}

// The desktop newly came to the foreground: raise each board window that
// fills its monitor, or that no other program's window covers.
void raise_boards(shell::Shell& sh, const MainRunner& on_main) {
    std::vector<std::string> labels;
    on_main([&] { labels = board_windows(sh); });
    for (const auto& label : labels) {
        std::optional<shell::Rect> outer;
        std::optional<shell::Monitor> monitor;
        on_main([&] {
            outer = sh.outer_rect(label);
            monitor = sh.current_monitor(label);
        });
        if (!outer || !monitor) continue;
        const auto w = static_cast<std::uint32_t>(outer->width), h = static_cast<std::uint32_t>(outer->height);
        const auto mw = static_cast<std::uint32_t>(monitor->rect.width), mh = static_cast<std::uint32_t>(monitor->rect.height);
        bool raise = w + WHOLE_SCREEN_SLACK >= mw && h + WHOLE_SCREEN_SLACK >= mh;
        if (!raise) {
            PeekProbe probe{outer->x, outer->y, w, h, win::GetCurrentProcessId(), false};
            win::EnumWindows(peek_enum_proc, reinterpret_cast<win::LPARAM>(&probe));
            raise = !probe.found;
        }
        if (raise) on_main([&] { raise_board(sh, label); });
    }
    on_main([&] { keep_settings_over_boards(sh, true); });
}

}  // namespace

win::BOOL peek_enum_proc(win::HWND window, win::LPARAM param) {
    auto* probe = reinterpret_cast<PeekProbe*>(param);
    if (!win::IsWindowVisible(window) || win::IsIconic(window) || win::GetWindowTextLengthW(window) <= 0) return 1;
    if (win::GetWindowLongPtrW(window, win::GWL_EXSTYLE) & win::WS_EX_TOOLWINDOW) return 1;
    win::DWORD pid = 0;
    win::GetWindowThreadProcessId(window, &pid);
    if (pid == probe->pid) return 1;
    win::DWORD cloaked = 0;
    if (win::DwmGetWindowAttribute(window, win::DWMWA_CLOAKED, &cloaked, sizeof cloaked) == win::S_OK && cloaked != 0)
        return 1;
    const auto cls = class_of(window, 64);
    if (cls && (*cls == "Shell_TrayWnd" || *cls == "Shell_SecondaryTrayWnd" || is_desktop_class(*cls))) return 1;
    win::RECT r{};
    if (!win::GetWindowRect(window, &r)) return 1;
    const std::int64_t cx = (std::int64_t{r.left} + r.right) / 2, cy = (std::int64_t{r.top} + r.bottom) / 2;
    if (probe->x <= cx && cx < std::int64_t{probe->x} + probe->w && probe->y <= cy && cy < std::int64_t{probe->y} + probe->h) {
        probe->found = true;
        return 0;
    }
    return 1;
}

void peek_tick(shell::Shell& sh, const MainRunner& on_main) {
    if (!DESKTOP_MODE.load()) {
        PEEK_RAISED.store(false);
        return;
    }
    const win::HWND front = win::GetForegroundWindow();
    if (!front) return;
    const auto cls = class_of(front, 128);
    if (!cls) return;
    win::DWORD pid = 0;
    win::GetWindowThreadProcessId(front, &pid);
    if (is_desktop_class(*cls)) {
        if (PEEK_RAISED.load()) return;
        PEEK_RAISED.store(true);
        DESKTOP_FRONT.store(true);
        raise_boards(sh, on_main);
        return;
    }
    if (pid == win::GetCurrentProcessId()) return;
    if (PEEK_RAISED.exchange(false)) on_main([&] { set_desk_front(sh, false, false); });
}

bool desktop_is_foreground() {
    if (!DESKTOP_MODE.load()) return false;
    const win::HWND front = win::GetForegroundWindow();
    if (!front) return false;
    const auto cls = class_of(front, 128);
    return cls && is_desktop_class(*cls);
}

void wake_peek_watcher() {
    {
        std::lock_guard lock(WAKE_MUTEX);
        ++WAKES;
    }
    WAKE.notify_all();
}

std::uint64_t wait_for_peek_wake(std::uint64_t seen) {
    std::unique_lock lock(WAKE_MUTEX);
    WAKE.wait(lock, [&] { return WAKES != seen; });
    return WAKES;
}

void start_desktop_peek_watcher(shell::Shell& sh) {
    win::watch_foreground(wake_peek_watcher);
    std::thread([&sh] {
        const MainRunner on_main = [&sh](const std::function<void()>& fn) { windows::on_main(sh, fn); };
        std::uint64_t seen = wakes_now();
        for (;;) {
            if (!DESKTOP_MODE.load()) {
                PEEK_RAISED.store(false);
                wait_for_desktop_mode();
                seen = wakes_now();
            }
            // A change while this look runs wakes the next one at once.
            peek_tick(sh, on_main);
            seen = wait_for_peek_wake(seen);
        }
    }).detach();
}

}  // namespace windows
