#include "fake_shell.h"

#include "../shell_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

// Records every respond() and delivers the first answer on the shell's main
// thread: at once when already there, else through the main-thread queue.
class FakeResponder : public Responder {
public:
    FakeResponder(std::shared_ptr<FakeShell::MainQueue> q, FakeCallPtr call)
        : q_(std::move(q)), call_(std::move(call)) {}

    void respond(CommandResult result) override {
        call_->respond_calls.fetch_add(1);
        if (answered_.exchange(true)) return;   // the first answer wins
        auto call = call_;
        auto deliver = [call, result = std::move(result), q = q_]() mutable {
            if (std::this_thread::get_id() != q->main_id) call->delivered_off_main = true;
            call->result = std::move(result);
            call->deliveries.fetch_add(1);
        };
        if (std::this_thread::get_id() == q_->main_id) {
            deliver();
            return;
        }
        {
            std::lock_guard<std::mutex> g(q_->m);
            q_->items.push_back(std::move(deliver));
        }
        q_->cv.notify_all();
    }

private:
    std::shared_ptr<FakeShell::MainQueue> q_;
    FakeCallPtr call_;
    std::atomic<bool> answered_{false};
};

FakeShell::FakeShell() : q_(std::make_shared<MainQueue>()), main_id_(std::this_thread::get_id()) {
    q_->main_id = main_id_;
    Monitor m;
    m.name = "FAKE-1";
    m.rect = {0, 0, 1920, 1080};
    m.work_area = {0, 0, 1920, 1040};
    m.scale = 1.0;
    m.primary = true;
    monitors_.push_back(m);
}

FakeShell::~FakeShell() = default;

// ---------------------------------------------------------------- preparation

void FakeShell::register_service(Service s) {
    std::lock_guard<std::mutex> g(lock_);
    services_.push_back(s);
}
void FakeShell::set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }
void FakeShell::set_window_event_handler(WindowEventHandler h) { window_handler_ = std::move(h); }
void FakeShell::set_command_handler(CommandHandler h) { command_handler_ = std::move(h); }
void FakeShell::set_hotkey_handler(HotkeyHandler h) { hotkey_handler_ = std::move(h); }

std::vector<Service> FakeShell::services() const {
    std::lock_guard<std::mutex> g(lock_);
    return services_;
}

std::optional<std::string> FakeShell::build(const AppConfig& config) {
    if (build_error_) return build_error_;
    config_ = config;
    built_ = true;
    return std::nullopt;
}

int FakeShell::run() {
    if (!built_) {
        std::fputs("the shell runs before it was built\n", stderr);
        return 1;
    }
    for (const auto& w : config_->windows) {
        if (auto err = create_window(w)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            return 1;
        }
    }
    if (setup_hook_) {
        if (auto err = setup_hook_(*this)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            return 1;
        }
    }
    if (on_run_) on_run_(*this);
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock<std::mutex> g(q_->m);
            q_->cv.wait(g, [&] { return q_->stop || !q_->items.empty(); });
            if (q_->stop) break;
            fn = std::move(q_->items.front());
            q_->items.pop_front();
        }
        fn();
    }
    std::lock_guard<std::mutex> g(lock_);
    return exit_code_.value_or(0);
}

void FakeShell::exit(int code) {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!exit_code_) exit_code_ = code;
    }
    {
        std::lock_guard<std::mutex> g(q_->m);
        q_->stop = true;
    }
    q_->cv.notify_all();
}

void FakeShell::restart() {
    restarted_ = true;
    exit(0);
}

void FakeShell::run_on_main(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> g(q_->m);
        q_->items.push_back(std::move(fn));
    }
    q_->cv.notify_all();
}

std::size_t FakeShell::pump() {
    std::size_t n = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> g(q_->m);
            if (q_->items.empty()) return n;
            fn = std::move(q_->items.front());
            q_->items.pop_front();
        }
        fn();
        ++n;
    }
}

bool FakeShell::pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (pred()) return true;
        std::unique_lock<std::mutex> g(q_->m);
        if (!q_->cv.wait_until(g, deadline, [&] { return !q_->items.empty(); })) break;
    }
    pump();
    return pred();
}

std::size_t FakeShell::queued() const {
    std::lock_guard<std::mutex> g(q_->m);
    return q_->items.size();
}

FakeCallPtr FakeShell::call(const std::string& window, const std::string& name, json args) {
    auto rec = std::make_shared<FakeCall>();
    rec->window = window;
    rec->name = name;
    CommandRequest req;
    req.window = window;
    req.name = name;
    req.args = std::move(args);
    req.responder = std::make_shared<FakeResponder>(q_, rec);
    auto responder = req.responder;
    rec->handled = command_handler_ && command_handler_(*this, std::move(req));
    if (!rec->handled) responder->respond(CommandResult::failure("Command " + name + " not found"));
    return rec;
}

// ---------------------------------------------------------------- windows

Monitor FakeShell::monitor_for(const Rect& r) const {
    // The monitor holding the centre; else the one overlapping most; else the primary.
    int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    for (const auto& m : monitors_)
        if (cx >= m.rect.x && cx < m.rect.x + m.rect.width && cy >= m.rect.y && cy < m.rect.y + m.rect.height)
            return m;
    const Monitor* best = nullptr;
    long best_area = 0;
    for (const auto& m : monitors_) {
        long w = std::min(r.x + r.width, m.rect.x + m.rect.width) - std::max(r.x, m.rect.x);
        long h = std::min(r.y + r.height, m.rect.y + m.rect.height) - std::max(r.y, m.rect.y);
        if (w > 0 && h > 0 && w * h > best_area) { best_area = w * h; best = &m; }
    }
    if (best) return *best;
    for (const auto& m : monitors_) if (m.primary) return m;
    return monitors_.empty() ? Monitor{} : monitors_.front();
}

Rect FakeShell::outer_of(const FakeWindow& w) const {
    if (!w.config.decorations) return w.inner;
    return {w.inner.x - frame_side_, w.inner.y - frame_top_, w.inner.width + 2 * frame_side_,
            w.inner.height + frame_top_ + frame_side_};
}

std::optional<std::string> FakeShell::create_window(const WindowConfig& cfg) {
    std::vector<std::string> unfocused;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (windows_.count(cfg.label)) return "a window with the label `" + cfg.label + "` already exists";
        FakeWindow w;
        w.config = cfg;
        Monitor m = monitor_for({cfg.x.value_or(0), cfg.y.value_or(0), 1, 1});
        if (!cfg.x || !cfg.y) {
            for (const auto& mm : monitors_) if (mm.primary) m = mm;
        }
        int width = static_cast<int>(cfg.width * m.scale + 0.5);
        int height = static_cast<int>(cfg.height * m.scale + 0.5);
        int ox, oy;
        if (cfg.x && cfg.y) {
            ox = *cfg.x;
            oy = *cfg.y;
        } else {
            ox = m.work_area.x + (m.work_area.width - width) / 2;
            oy = m.work_area.y + (m.work_area.height - height) / 2;
        }
        int top = cfg.decorations ? frame_top_ : 0, side = cfg.decorations ? frame_side_ : 0;
        w.inner = {ox + side, oy + top, width, height};
        w.visible = cfg.visible;
        w.always_on_top = cfg.always_on_top;
        w.always_on_bottom = cfg.always_on_bottom;
        if (cfg.visible && cfg.focused) {
            for (auto& [label, other] : windows_)
                if (other.focused) { other.focused = false; unfocused.push_back(label); }
            w.focused = true;
        }
        windows_[cfg.label] = w;
        order_.push_back(cfg.label);
    }
    const std::string label = cfg.label;
    run_on_main([this, label] { send_window_event(label, WindowEvent::Created); });
    for (const auto& l : unfocused)
        run_on_main([this, l] { send_window_event(l, WindowEvent::Unfocused); });
    return std::nullopt;
}

bool FakeShell::has_window(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    return windows_.count(label) > 0;
}

std::vector<std::string> FakeShell::window_labels() const {
    std::lock_guard<std::mutex> g(lock_);
    return order_;
}

void FakeShell::show_window(const std::string& label) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it != windows_.end()) it->second.visible = true;
}

void FakeShell::hide_window(const std::string& label) {
    bool was_focused = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        it->second.visible = false;
        was_focused = it->second.focused;
        it->second.focused = false;
    }
    if (was_focused) run_on_main([this, label] { send_window_event(label, WindowEvent::Unfocused); });
}

void FakeShell::focus_window(const std::string& label) {
    std::vector<std::string> unfocused;
    bool newly = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end() || !it->second.visible) return;
        for (auto& [l, other] : windows_)
            if (l != label && other.focused) { other.focused = false; unfocused.push_back(l); }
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
    if (!has_window(label)) return;
    if (send_window_event(label, WindowEvent::CloseRequested)) return;
    destroy_window(label);
}

void FakeShell::remove_window(const std::string& label) {
    std::lock_guard<std::mutex> g(lock_);
    if (!windows_.erase(label)) return;
    order_.erase(std::remove(order_.begin(), order_.end(), label), order_.end());
    destroyed_.push_back(label);
}

void FakeShell::destroy_window(const std::string& label) {
    if (!has_window(label)) return;
    // The window's menu goes with it, unanswered by the user.
    bool menu_here = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        menu_here = menu_ && menu_->window == label;
    }
    if (menu_here) dismiss_menu();
    remove_window(label);
    send_window_event(label, WindowEvent::Destroyed);
}

bool FakeShell::send_window_event(const std::string& label, WindowEvent ev) {
    bool prevent = false;
    if (window_handler_) window_handler_(*this, label, ev, prevent);
    return prevent;
}

#define FAKE_FLAG(getter, field)                                     \
    bool FakeShell::getter(const std::string& label) const {         \
        std::lock_guard<std::mutex> g(lock_);                        \
        auto it = windows_.find(label);                              \
        return it != windows_.end() && it->second.field;             \
    }
FAKE_FLAG(is_visible, visible)
FAKE_FLAG(is_focused, focused)
FAKE_FLAG(is_minimized, minimized)
FAKE_FLAG(is_maximized, maximized)
#undef FAKE_FLAG

std::optional<std::string> FakeShell::window_title(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second.config.title;
}

void FakeShell::unminimize(const std::string& label) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it != windows_.end()) it->second.minimized = false;
}

void FakeShell::user_minimize(const std::string& label) {
    bool was_focused = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        it->second.minimized = true;
        was_focused = it->second.focused;
        it->second.focused = false;
    }
    if (was_focused) send_window_event(label, WindowEvent::Unfocused);
}

void FakeShell::user_focus(const std::string& label) {
    focus_window(label);
    pump();
}

void FakeShell::maximize(const std::string& label) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end() || it->second.maximized) return;
        FakeWindow& w = it->second;
        Monitor m = monitor_for(outer_of(w));
        w.restore = w.inner;
        int top = w.config.decorations ? frame_top_ : 0, side = w.config.decorations ? frame_side_ : 0;
        w.inner = {m.work_area.x + side, m.work_area.y + top, m.work_area.width - 2 * side,
                   m.work_area.height - top - side};
        w.maximized = true;
    }
    run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

void FakeShell::unmaximize(const std::string& label) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end() || !it->second.maximized) return;
        it->second.inner = it->second.restore;
        it->second.maximized = false;
    }
    run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

std::optional<Rect> FakeShell::outer_rect(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return outer_of(it->second);
}

std::optional<Rect> FakeShell::inner_rect(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second.inner;
}

void FakeShell::set_position(const std::string& label, int x, int y) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        FakeWindow& w = it->second;
        Rect o = outer_of(w);
        w.inner.x += x - o.x;
        w.inner.y += y - o.y;
    }
    run_on_main([this, label] { send_window_event(label, WindowEvent::Moved); });
}

void FakeShell::set_size(const std::string& label, int w, int h) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return;
        // The size is the client area's, like the real shell's; the minimum
        // size (logical) still holds.
        double scale = monitor_for(outer_of(it->second)).scale;
        const WindowConfig& c = it->second.config;
        if (c.min_width) w = std::max(w, static_cast<int>(*c.min_width * scale + 0.5));
        if (c.min_height) h = std::max(h, static_cast<int>(*c.min_height * scale + 0.5));
        it->second.inner.width = w;
        it->second.inner.height = h;
    }
    run_on_main([this, label] { send_window_event(label, WindowEvent::Resized); });
}

void FakeShell::set_always_on_top(const std::string& label, bool on) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    it->second.always_on_top = on;
    if (on) it->second.always_on_bottom = false;
}

void FakeShell::set_always_on_bottom(const std::string& label, bool on) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    it->second.always_on_bottom = on;
    if (on) it->second.always_on_top = false;
}

void FakeShell::set_ignore_cursor(const std::string& label, bool ignore) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it != windows_.end()) it->second.ignore_cursor = ignore;
}

void FakeShell::set_input_region(const std::string& label, const std::vector<RegionRect>& rects) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it != windows_.end()) it->second.input_region = rects;
}

double FakeShell::scale_factor(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return 1.0;
    return monitor_for(outer_of(it->second)).scale;
}

std::vector<Monitor> FakeShell::monitors() const {
    std::lock_guard<std::mutex> g(lock_);
    return monitors_;
}

std::optional<Monitor> FakeShell::current_monitor(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end() || monitors_.empty()) return std::nullopt;
    return monitor_for(outer_of(it->second));
}

void FakeShell::set_monitors(std::vector<Monitor> m) {
    std::lock_guard<std::mutex> g(lock_);
    monitors_ = std::move(m);
}

void FakeShell::set_frame(int top, int side) {
    std::lock_guard<std::mutex> g(lock_);
    frame_top_ = top;
    frame_side_ = side;
}

// ---------------------------------------------------------------- effects

void FakeShell::emit(const std::string& event, const json& payload) {
    std::lock_guard<std::mutex> g(lock_);
    emitted_.push_back({event, payload, ""});
}

void FakeShell::emit_to(const std::string& label, const std::string& event, const json& payload) {
    std::lock_guard<std::mutex> g(lock_);
    emitted_.push_back({event, payload, label});
}

void FakeShell::message(const std::string& window, const std::string& title, const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    messages_.push_back({"message", window, title, text});
}

void FakeShell::confirm(const std::string& window, const std::string& title, const std::string& text,
                        std::function<void(bool ok)> done) {
    bool ok = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        messages_.push_back({"confirm", window, title, text});
        if (!confirm_answers_.empty()) { ok = confirm_answers_.front(); confirm_answers_.pop_front(); }
    }
    // The answer arrives later, from the loop, as with a real box.
    run_on_main([done = std::move(done), ok] { if (done) done(ok); });
}

void FakeShell::open_dialog(const std::string& window, const OpenDialogOptions& opts,
                            std::function<void(std::optional<std::vector<std::string>>)> done) {
    std::optional<std::vector<std::string>> answer;
    {
        std::lock_guard<std::mutex> g(lock_);
        open_shown_.push_back(opts);
        if (!open_answers_.empty()) { answer = open_answers_.front(); open_answers_.pop_front(); }
    }
    run_on_main([done = std::move(done), answer] { if (done) done(answer); });
}

void FakeShell::save_dialog(const std::string& window, const SaveDialogOptions& opts,
                            std::function<void(std::optional<std::string>)> done) {
    std::optional<std::string> answer;
    {
        std::lock_guard<std::mutex> g(lock_);
        save_shown_.push_back(opts);
        if (!save_answers_.empty()) { answer = save_answers_.front(); save_answers_.pop_front(); }
    }
    run_on_main([done = std::move(done), answer] { if (done) done(answer); });
}

void FakeShell::popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                           std::function<void(MenuOutcome)> done) {
    std::function<void(MenuOutcome)> replaced;
    MenuOutcome outcome;
    bool answer_now = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only one menu is shown at a time: the one still open is dismissed.
        if (menu_) {
            replaced = std::move(menu_done_);
            menu_.reset();
        }
        if (menu_error_) {
            outcome.error = menu_error_;
            answer_now = true;
        } else if (!windows_.count(window)) {
            outcome.error = "fenêtre inconnue : " + window;
            answer_now = true;
        } else {
            menu_ = FakeMenu{window, items};
            menus_shown_.push_back(*menu_);
            menu_done_ = std::move(done);
        }
    }
    if (replaced) run_on_main([replaced = std::move(replaced)] { replaced(MenuOutcome{}); });
    if (answer_now) run_on_main([done = std::move(done), outcome] { if (done) done(outcome); });
}

bool FakeShell::choose_menu_item(std::int64_t id) {
    std::function<void(MenuOutcome)> done;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!menu_) return false;
        const MenuItem* item = find_menu_item(menu_->items, id);
        if (!item || !item->enabled) return false;
        done = std::move(menu_done_);
        menu_.reset();
    }
    MenuOutcome out;
    out.chosen = id;
    run_on_main([done = std::move(done), out] { if (done) done(out); });
    return true;
}

bool FakeShell::dismiss_menu() {
    std::function<void(MenuOutcome)> done;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!menu_) return false;
        done = std::move(menu_done_);
        menu_.reset();
    }
    run_on_main([done = std::move(done)] { if (done) done(MenuOutcome{}); });
    return true;
}

std::optional<FakeMenu> FakeShell::shown_menu() const {
    std::lock_guard<std::mutex> g(lock_);
    return menu_;
}

std::vector<FakeMenu> FakeShell::menus_shown() const {
    std::lock_guard<std::mutex> g(lock_);
    return menus_shown_;
}

void FakeShell::notify(const std::string& title, const std::string& body) {
    std::lock_guard<std::mutex> g(lock_);
    notifications_.push_back({title, body});
}

std::optional<std::string> FakeShell::open_url(const std::string& url) {
    std::lock_guard<std::mutex> g(lock_);
    if (open_url_error_) return open_url_error_;
    opened_urls_.push_back(url);
    return std::nullopt;
}

bool FakeShell::autostart_enabled() const {
    std::lock_guard<std::mutex> g(lock_);
    return autostart_;
}

std::optional<std::string> FakeShell::set_autostart(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    if (autostart_error_) return autostart_error_;
    autostart_ = on;
    return std::nullopt;
}

std::optional<std::string> FakeShell::register_hotkey(const std::string& accelerator) {
    std::lock_guard<std::mutex> g(lock_);
    auto e = hotkey_errors_.find(accelerator);
    if (e != hotkey_errors_.end()) return e->second;
    if (std::find(hotkeys_.begin(), hotkeys_.end(), accelerator) != hotkeys_.end())
        return "HotKey already registered: " + accelerator;
    hotkeys_.push_back(accelerator);
    return std::nullopt;
}

std::optional<std::string> FakeShell::unregister_hotkey(const std::string& accelerator) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = std::find(hotkeys_.begin(), hotkeys_.end(), accelerator);
    if (it == hotkeys_.end()) return "HotKey not registered: " + accelerator;
    hotkeys_.erase(it);
    return std::nullopt;
}

std::vector<std::string> FakeShell::registered_hotkeys() const {
    std::lock_guard<std::mutex> g(lock_);
    return hotkeys_;
}

void FakeShell::fail_hotkey(const std::string& accelerator, std::string error) {
    std::lock_guard<std::mutex> g(lock_);
    hotkey_errors_[accelerator] = std::move(error);
}

void FakeShell::press_hotkey(const std::string& accelerator, bool pressed) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only a registered shortcut reaches the handler, as with the real service.
        if (std::find(hotkeys_.begin(), hotkeys_.end(), accelerator) == hotkeys_.end()) return;
    }
    if (hotkey_handler_) hotkey_handler_(*this, accelerator, pressed);
}


// The same folder scope as the real shell: canonical paths matched on whole
// components, and a folder that does not exist yet is still accepted.
std::optional<std::string> FakeShell::allow_dir(const std::string& path) { return scope_.allow(path); }

bool FakeShell::is_path_allowed(const std::string& path) const { return scope_.allows(path); }

// ---------------------------------------------------------------- scripts and records

void FakeShell::script_confirm(bool ok) {
    std::lock_guard<std::mutex> g(lock_);
    confirm_answers_.push_back(ok);
}
void FakeShell::script_open_dialog(std::optional<std::vector<std::string>> answer) {
    std::lock_guard<std::mutex> g(lock_);
    open_answers_.push_back(std::move(answer));
}
void FakeShell::script_save_dialog(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> g(lock_);
    save_answers_.push_back(std::move(answer));
}

std::vector<FakeEmitted> FakeShell::emitted() const {
    std::lock_guard<std::mutex> g(lock_);
    return emitted_;
}
std::vector<FakeEmitted> FakeShell::emitted(const std::string& event) const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<FakeEmitted> out;
    for (const auto& e : emitted_) if (e.event == event) out.push_back(e);
    return out;
}
std::vector<FakeMessage> FakeShell::messages() const {
    std::lock_guard<std::mutex> g(lock_);
    return messages_;
}
std::vector<FakeNotification> FakeShell::notifications() const {
    std::lock_guard<std::mutex> g(lock_);
    return notifications_;
}
std::vector<std::string> FakeShell::opened_urls() const {
    std::lock_guard<std::mutex> g(lock_);
    return opened_urls_;
}
std::vector<OpenDialogOptions> FakeShell::open_dialogs_shown() const {
    std::lock_guard<std::mutex> g(lock_);
    return open_shown_;
}
std::vector<SaveDialogOptions> FakeShell::save_dialogs_shown() const {
    std::lock_guard<std::mutex> g(lock_);
    return save_shown_;
}
std::vector<std::string> FakeShell::allowed_dirs() const {
    return scope_.folders();
}
std::optional<FakeWindow> FakeShell::window(const std::string& label) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
}
std::vector<std::string> FakeShell::destroyed_windows() const {
    std::lock_guard<std::mutex> g(lock_);
    return destroyed_;
}
std::optional<int> FakeShell::exit_code() const {
    std::lock_guard<std::mutex> g(lock_);
    return exit_code_;
}

}  // namespace shell
