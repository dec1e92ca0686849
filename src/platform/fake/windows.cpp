// The fake shell's windows: their state and geometry on virtual monitors, and
// the events they report through the window event handler.
#include "fake_shell.h"
#include "../shell/monitor_geometry.h"
#include "../shell/monitors_changed.h"

#include <algorithm>

namespace shell {

// Keeps the fake shell's windows in memory and plays the part of the window manager. Only the
// client rectangle is stored for each window; outer rectangles and the window's monitor are worked
// out from it, the frame sizes and the monitor list on demand. Methods change state first and
// report afterwards, mostly through run_on_main, so a handler sees the new state. Creation,
// destruction and the user_minimize and user_close actions call the handler directly. windows_ and
// order_ must hold the same labels.
Monitor FakeShell::monitor_for(const Rect& r) const { return monitor_for_rect(monitors_, r); }

// The bottom border is as thick as the sides. With a top of 30 and sides of 8, a client area of
// {100, 100, 800, 600} gives {92, 70, 816, 638}.
Rect FakeShell::outer_of(const FakeWindow& w) const {
    if (!w.config.decorations) return w.inner;
    return {w.inner.x - frame_side_, w.inner.y - frame_top_, w.inner.width + 2 * frame_side_,
            w.inner.height + frame_top_ + frame_side_};
}

// Returns an error text when the label is taken, and nothing on success. State is changed under
// lock_; the events go out once it is released.
std::optional<std::string> FakeShell::create_window(const WindowConfig& cfg) {
    std::vector<std::string> unfocused;
    bool focused = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (windows_.count(cfg.label)) return "a window with the label `" + cfg.label + "` already exists";
        FakeWindow w;
        w.config = cfg;
        // A 1x1 rectangle at the wanted corner picks the monitor, a missing coordinate counting as
        // 0. If either one is missing, the primary monitor takes its place; without a primary, the
        // monitor found here stays.
        Monitor m = monitor_for({cfg.x.value_or(0), cfg.y.value_or(0), 1, 1});
        if (!cfg.x || !cfg.y) {
            for (const auto& mm : monitors_) if (mm.primary) m = mm;
        }
        // A monitor whose scale is no number (or none) counts as unscaled.
        const double scale = m.scale > 0 ? m.scale : 1.0;
        // The configured size is logical and the stored one physical, rounded to the nearest
        // pixel: 801 at scale 1.5 is 1201.5, stored as 1202.
        int width = static_cast<int>(cfg.width * scale + 0.5);
        int height = static_cast<int>(cfg.height * scale + 0.5);
        int ox, oy;
        // A position counts only when both coordinates are given, and is taken unscaled. One alone
        // is dropped and the window centred.
        if (cfg.x && cfg.y) {
            ox = *cfg.x;
            oy = *cfg.y;
        } else {
            // On a work area 1920 wide starting at 0, a width of 800 gives ox = (1920 - 800) / 2 =
            // 560.
            ox = m.work_area.x + (m.work_area.width - width) / 2;
            oy = m.work_area.y + (m.work_area.height - height) / 2;
        }
        int top = cfg.decorations ? frame_top_ : 0, side = cfg.decorations ? frame_side_ : 0;
        // ox and oy are the outer corner, so the client area starts inside the frame and outer_of
        // gives the same corner back.
        w.inner = {ox + side, oy + top, width, height};
        w.visible = cfg.visible;
        w.always_on_top = cfg.always_on_top;
        w.always_on_bottom = cfg.always_on_bottom;
        // A window created hidden takes no focus, even if its config asks for it. The others lose
        // theirs under the same lock, so nobody can read two focused windows in between.
        if (cfg.visible && cfg.focused) {
            for (auto& [label, other] : windows_)
                if (other.focused) { other.focused = false; unfocused.push_back(label); }
            w.focused = true;
            focused = true;
        }
        windows_[cfg.label] = w;
        order_.push_back(cfg.label);
    }
    // Known at once, as the real shell reports a window before it shows; the
    // focus changes come from the loop, as a window manager's do.
    send_window_event(cfg.label, WindowEvent::Created);
    // The losses are queued ahead of the gain. The labels are captured by copy, since the locals
    // are gone when the loop runs the calls.
    for (const auto& l : unfocused)
        run_on_main([this, l] { send_window_event(l, WindowEvent::Unfocused); });
    if (focused) run_on_main([this, label = cfg.label] { send_window_event(label, WindowEvent::Focused); });
    return std::nullopt;
}

// The callback does nothing: only with_window's answer, whether the label was found, is wanted.
bool FakeShell::has_window(const std::string& label) const {
    return with_window(label, [](const FakeWindow&) {});
}

std::vector<std::string> FakeShell::window_labels() const {
    std::lock_guard<std::mutex> g(lock_);
    return order_;
}

void FakeShell::show_window(const std::string& label) {
    if (with_window(label, [](FakeWindow& w) { w.visible = true; })) report_changed(label);
}

void FakeShell::hide_window(const std::string& label) {
    bool was_focused = false;
    // The focus is noted before it is cleared, as a hidden window can't keep it; Unfocused is then
    // queued only if there was a focus to lose.
    if (!with_window(label, [&](FakeWindow& w) {
            w.visible = false;
            was_focused = w.focused;
            w.focused = false;
        }))
        return;
    report_changed(label);
    if (was_focused) run_on_main([this, label] { send_window_event(label, WindowEvent::Unfocused); });
}

void FakeShell::focus_window(const std::string& label) {
    std::vector<std::string> unfocused;
    bool newly = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        // Leaving here, before the loop below, lets the other windows keep their focus when the
        // target is unknown or hidden.
        if (it == windows_.end() || !it->second.visible) return;
        for (auto& [l, other] : windows_)
            if (l != label && other.focused) { other.focused = false; unfocused.push_back(l); }
        // Read before the flag is set: focusing a window that already has the focus sends no
        // second Focused, though it still clears minimized.
        newly = !it->second.focused;
        it->second.focused = true;
        it->second.minimized = false;
    }
    for (const auto& l : unfocused)
        run_on_main([this, l] { send_window_event(l, WindowEvent::Unfocused); });
    if (newly) run_on_main([this, label] { send_window_event(label, WindowEvent::Focused); });
}

void FakeShell::close_window(const std::string& label) {
    // Like a real close request, the question reaches the handler from the loop.
    run_on_main([this, label] { user_close(label); });
}

void FakeShell::user_close(const std::string& label) {
    // close_window queues this call, so the window may be gone by the time it runs.
    if (!has_window(label)) return;
    // True means the handler set prevent, and the window stays open. With no handler, prevent
    // stays false and the window is destroyed.
    if (send_window_event(label, WindowEvent::CloseRequested)) return;
    destroy_window(label);
}

// An unknown label returns early, so destroyed_ records only windows that existed. A label created
// again and removed again is listed twice.
void FakeShell::remove_window(const std::string& label) {
    std::lock_guard<std::mutex> g(lock_);
    if (!windows_.erase(label)) return;
    order_.erase(std::remove(order_.begin(), order_.end(), label), order_.end());
    destroyed_.push_back(label);
}

// The window leaves the lists before Destroyed is sent, so a handler asking has_window or
// window_labels no longer finds it.
void FakeShell::destroy_window(const std::string& label) {
    if (!has_window(label)) return;
    // The window's menu goes with it, unanswered by the user.
    bool menu_here = false;
    {
        // The lock covers only the look at menu_; it is released before dismiss_menu and
        // remove_window, the latter taking lock_ itself.
        std::lock_guard<std::mutex> g(lock_);
        menu_here = menu_ && menu_->window == label;
    }
    if (menu_here) dismiss_menu();
    remove_window(label);
    send_window_event(label, WindowEvent::Destroyed);
}

// Calls the handler at once on the calling thread. Don't hold lock_ here: the handler gets the
// shell and may call back into methods that lock it, and a std::mutex can't be locked twice by one
// thread. user_close acts on the result; the other senders here ignore it.
bool FakeShell::send_window_event(const std::string& label, WindowEvent ev) {
    bool prevent = false;
    if (window_handler_) window_handler_(*this, label, ev, prevent);
    return prevent;
}

// Minimizing doesn't touch this flag, so a minimized window still counts as visible. An unknown
// label reads as false, as in the three queries below.
bool FakeShell::is_visible(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.visible; }).value_or(false);
}
bool FakeShell::is_focused(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.focused; }).value_or(false);
}
bool FakeShell::is_minimized(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.minimized; }).value_or(false);
}
bool FakeShell::is_maximized(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.maximized; }).value_or(false);
}

std::optional<std::string> FakeShell::window_title(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.config.title; });
}

// Changed is reported even if the window wasn't minimized, and the focus isn't given back.
void FakeShell::unminimize(const std::string& label) {
    if (with_window(label, [](FakeWindow& w) { w.minimized = false; })) report_changed(label);
}

void FakeShell::user_minimize(const std::string& label) {
    bool was_focused = false;
    if (!with_window(label, [&](FakeWindow& w) {
            w.minimized = true;
            was_focused = w.focused;
            w.focused = false;
        }))
        return;
    // Sent directly, so the handler has run by the time this returns, unlike the queued events of
    // hide_window.
    send_window_event(label, WindowEvent::Changed);
    if (was_focused) send_window_event(label, WindowEvent::Unfocused);
}

void FakeShell::user_focus(const std::string& label) {
    focus_window(label);
    // focus_window only queues its events; pumping the loop lets them reach the handler before
    // this returns.
    pump();
}

void FakeShell::maximize(const std::string& label) {
    bool changed = false;
    with_window(label, [&](FakeWindow& w) {
        // A second maximize must not run on: it would overwrite restore with the maximized
        // rectangle and lose the size to go back to.
        if (w.maximized) return;
        Monitor m = monitor_for(outer_of(w));
        w.restore = w.inner;
        int top = w.config.decorations ? frame_top_ : 0, side = w.config.decorations ? frame_side_ : 0;
        // The frame is taken off so that the outer rectangle fills the work area: 1920x1040 at 0,0
        // with a top of 30 and sides of 8 gives a client area of {8, 30, 1904, 1002}.
        w.inner = {m.work_area.x + side, m.work_area.y + top, m.work_area.width - 2 * side,
                   m.work_area.height - top - side};
        w.maximized = true;
        changed = true;
    });
    if (changed) run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

void FakeShell::unmaximize(const std::string& label) {
    bool changed = false;
    with_window(label, [&](FakeWindow& w) {
        // restore is filled by maximize, so it is put back only while the window is maximized.
        if (!w.maximized) return;
        w.inner = w.restore;
        w.maximized = false;
        changed = true;
    });
    if (changed) run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

std::optional<Rect> FakeShell::outer_rect(const std::string& label) const {
    return read_window(label, [this](const FakeWindow& w) { return outer_of(w); });
}

std::optional<Rect> FakeShell::inner_rect(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w.inner; });
}

void FakeShell::set_position(const std::string& label, int x, int y) {
    // x and y place the outer corner, so the client area moves by the difference. With a top of
    // 30, sides of 8 and the client at 100,100, the outer corner is 92,70; asking for 0,0 moves
    // the client to 8,30.
    if (!with_window(label, [&](FakeWindow& w) {
            Rect o = outer_of(w);
            w.inner.x += x - o.x;
            w.inner.y += y - o.y;
        }))
        return;
    run_on_main([this, label] { send_window_event(label, WindowEvent::Moved); });
}

void FakeShell::set_size(const std::string& label, int width, int height) {
    if (!with_window(label, [&](FakeWindow& w) {
            // The size is the client area's, like the real shell's; the
            // minimum size (logical) still holds.
            double scale = monitor_for(outer_of(w)).scale;
            const WindowConfig& c = w.config;
            // The logical minimum is scaled before comparing: a minimum of 400 at scale 1.5 is
            // 600, so a request for 500 becomes 600.
            if (c.min_width) width = std::max(width, static_cast<int>(*c.min_width * scale + 0.5));
            if (c.min_height) height = std::max(height, static_cast<int>(*c.min_height * scale + 0.5));
            w.inner.width = width;
            w.inner.height = height;
        }))
        return;
    run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

void FakeShell::set_always_on_top(const std::string& label, bool on) {
    if (with_window(label, [on](FakeWindow& w) {
            w.always_on_top = on;
            // Top and bottom exclude each other: turning one on clears the other, while turning it
            // off leaves the other alone.
            if (on) w.always_on_bottom = false;
        }))
        report_changed(label);
}

void FakeShell::set_always_on_bottom(const std::string& label, bool on) {
    if (with_window(label, [on](FakeWindow& w) {
            w.always_on_bottom = on;
            if (on) w.always_on_top = false;
        }))
        report_changed(label);
}

WindowFlags FakeShell::window_flags(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) {
               return WindowFlags{w.config.decorations, w.config.skip_taskbar, w.always_on_top, w.always_on_bottom};
           })
        .value_or(WindowFlags{});
}

// Says only that something changed; a handler reads the state when the event is delivered, which
// may already include later changes.
void FakeShell::report_changed(const std::string& label) {
    run_on_main([this, label] { send_window_event(label, WindowEvent::Changed); });
}

// The client area stays where it is; the frame grows or goes around it.
std::optional<std::string> FakeShell::set_decorations(const std::string& label, bool on) {
    std::optional<std::string> error;
    with_window(label, [&](FakeWindow& w) {
        // A set decorations_error_ makes the call fail: the window keeps its decorations, no event
        // is sent, and the error stays for the next call.
        if (decorations_error_) error = decorations_error_;
        else w.config.decorations = on;
    });
    if (!error) report_changed(label);
    return error;
}

// Only recorded, with no event; window() shows the value.
void FakeShell::set_resizable(const std::string& label, bool on) {
    with_window(label, [on](FakeWindow& w) { w.config.resizable = on; });
}

void FakeShell::set_skip_taskbar(const std::string& label, bool skip) {
    if (with_window(label, [skip](FakeWindow& w) { w.config.skip_taskbar = skip; })) report_changed(label);
}

void FakeShell::set_shadow(const std::string& label, bool on) {
    with_window(label, [on](FakeWindow& w) { w.config.shadow = on; });
}

void FakeShell::set_logical_size(const std::string& label, double width, double height) {
    auto scale = read_window(label, [this](const FakeWindow& w) { return monitor_for(outer_of(w)).scale; });
    if (!scale) return;
    // At scale 1.25, 800x600 becomes 1000x750. set_size then applies the minimum size and queues
    // Resized.
    set_size(label, static_cast<int>(width * *scale + 0.5), static_cast<int>(height * *scale + 0.5));
}

// On the work area of the window's monitor, as a window manager centres.
void FakeShell::center_window(const std::string& label) {
    auto place = read_window(label, [this](const FakeWindow& w) {
        Rect o = outer_of(w);
        Rect a = monitor_for(o).work_area;
        // The outer size is centred, matching the outer corner set_position takes: a client 800
        // wide with sides of 8 is 816, so x is (1920 - 816) / 2 = 552 on a work area 1920 wide.
        return std::make_pair(a.x + (a.width - o.width) / 2, a.y + (a.height - o.height) / 2);
    });
    if (place) set_position(label, place->first, place->second);
}

void FakeShell::set_ignore_cursor(const std::string& label, bool ignore) {
    with_window(label, [ignore](FakeWindow& w) { w.ignore_cursor = ignore; });
}

void FakeShell::set_theme_variant(const std::string& label, bool dark) {
    with_window(label, [dark](FakeWindow& w) { w.theme_variant = dark ? "dark" : "light"; });
}

void FakeShell::set_input_region(const std::string& label, const std::vector<RegionRect>& rects) {
    with_window(label, [&rects](FakeWindow& w) { w.input_region = rects; });
}

double FakeShell::scale_factor(const std::string& label) const {
    return read_window(label, [this](const FakeWindow& w) { return monitor_for(outer_of(w)).scale; }).value_or(1.0);
}

std::vector<Monitor> FakeShell::monitors() const {
    std::lock_guard<std::mutex> g(lock_);
    return monitors_;
}

std::optional<Monitor> FakeShell::current_monitor(const std::string& label) const {
    auto m = read_window(label, [this](const FakeWindow& w) -> std::optional<Monitor> {
        if (monitors_.empty()) return std::nullopt;
        return monitor_for(outer_of(w));
    });
    // Two levels of optional fold into one: an unknown window and an empty monitor list both give
    // nothing.
    return m ? *m : std::nullopt;
}

void FakeShell::set_monitors(std::vector<Monitor> m) {
    {
        std::lock_guard<std::mutex> g(lock_);
        monitors_ = std::move(m);
    }
    // Called after the new list is in place and the lock released, since it gets the shell and
    // monitors() locks again.
    monitors_changed(*this);
}

// Stored client areas stay put; the outer rectangles of decorated windows change from the next
// outer_of on, without an event.
void FakeShell::set_frame(int top, int side) {
    std::lock_guard<std::mutex> g(lock_);
    frame_top_ = top;
    frame_side_ = side;
}

// Returns a copy, so later changes to the window don't show in it.
std::optional<FakeWindow> FakeShell::window(const std::string& label) const {
    return read_window(label, [](const FakeWindow& w) { return w; });
}

std::vector<std::string> FakeShell::destroyed_windows() const {
    std::lock_guard<std::mutex> g(lock_);
    return destroyed_;
}

}  // namespace shell
