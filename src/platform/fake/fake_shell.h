// A headless shell for host tests: windows, monitors and every effect kept in
// memory, dialog answers scripted in advance, and a main-thread queue that the
// test thread drains itself (pump) instead of an event loop.
//
// The "main thread" of a FakeShell is the thread that constructed it (the test
// thread). run_on_main() from any thread queues work; pump() runs it there.
#pragma once

#include "../shell.h"
#include "../shell/shell_config.h"
#include "../shell/dir_scope.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

namespace shell {

struct FakeWindow {
    WindowConfig config;
    Rect inner;                 // physical, client area
    bool visible = true;
    bool focused = false;
    bool minimized = false;
    bool maximized = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool ignore_cursor = false;
    std::string theme_variant;  // "dark", "light", or empty when never set
    std::vector<RegionRect> input_region;
    Rect restore;               // inner rectangle before maximize
};

struct FakeMessage {
    std::string kind;           // "message" or "confirm"
    std::string window, title, text;
};

// A pop-up menu the page asked for.
struct FakeMenu {
    std::string window;
    std::vector<MenuItem> items;
};

struct FakeEmitted {
    std::string event;
    json payload;
    std::string target;         // the one window of emit_to; empty = every page
};

// A tray icon as the shell holds it: its configuration as created, then its
// menu and tooltip as they stand now.
struct FakeTray {
    TrayConfig config;
    std::vector<TrayItem> menu;
    std::string tooltip;
};

struct FakeNotification {
    std::string title, body;
};

// What a call() saw: every respond() and the answer delivered to the page.
struct FakeCall {
    std::string window, name;
    bool handled = false;                      // the command handler knew the name
    std::atomic<int> respond_calls{0};         // respond() invocations, any thread
    std::atomic<int> deliveries{0};            // answers delivered to the page (must be 1)
    std::atomic<bool> delivered_off_main{false};
    std::optional<CommandResult> result;       // the delivered answer (main thread)

    bool answered() const { return deliveries.load() > 0; }
    bool ok() const { return result && result->ok; }
    std::string error() const { return result ? result->error : std::string(); }
    json value() const { return result ? result->value : json(); }
};
using FakeCallPtr = std::shared_ptr<FakeCall>;

class FakeShell : public Shell {
    friend class FakeResponder;
public:
    FakeShell();
    ~FakeShell() override;

    // ---- Shell
    void register_service(Service s) override;
    void set_setup_hook(SetupHook hook) override;
    void set_window_event_handler(WindowEventHandler h) override;
    void set_command_handler(CommandHandler h) override;
    void set_hotkey_handler(HotkeyHandler h) override;
    std::vector<Service> services() const override;

    std::optional<std::string> build(const AppConfig& config) override;
    int run() override;
    void exit(int code) override;
    void restart() override;
    void run_on_main(std::function<void()> fn) override;
    // Kept by the shell until its time: pump() and its kin run it once due.
    void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) override;

    std::optional<std::string> create_window(const WindowConfig& cfg) override;
    bool has_window(const std::string& label) const override;
    std::vector<std::string> window_labels() const override;
    void show_window(const std::string& label) override;
    void hide_window(const std::string& label) override;
    void focus_window(const std::string& label) override;
    void close_window(const std::string& label) override;
    void destroy_window(const std::string& label) override;
    bool is_visible(const std::string& label) const override;
    bool is_focused(const std::string& label) const override;
    bool is_minimized(const std::string& label) const override;
    bool is_maximized(const std::string& label) const override;
    std::optional<std::string> window_title(const std::string& label) const override;
    WindowFlags window_flags(const std::string& label) const override;
    void unminimize(const std::string& label) override;
    void maximize(const std::string& label) override;
    void unmaximize(const std::string& label) override;
    std::optional<Rect> outer_rect(const std::string& label) const override;
    std::optional<Rect> inner_rect(const std::string& label) const override;
    void set_position(const std::string& label, int x, int y) override;
    void set_size(const std::string& label, int w, int h) override;
    void set_always_on_top(const std::string& label, bool on) override;
    void set_always_on_bottom(const std::string& label, bool on) override;
    std::optional<std::string> set_decorations(const std::string& label, bool on) override;
    void set_resizable(const std::string& label, bool on) override;
    void set_skip_taskbar(const std::string& label, bool skip) override;
    void set_shadow(const std::string& label, bool on) override;
    void set_logical_size(const std::string& label, double width, double height) override;
    void center_window(const std::string& label) override;
    void set_ignore_cursor(const std::string& label, bool ignore) override;
    void set_theme_variant(const std::string& label, bool dark) override;
    void set_input_region(const std::string& label, const std::vector<RegionRect>& rects) override;
    double scale_factor(const std::string& label) const override;
    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> current_monitor(const std::string& label) const override;

    void emit(const std::string& event, const json& payload) override;
    void emit_to(const std::string& label, const std::string& event, const json& payload) override;

    void message(const std::string& window, const std::string& title, const std::string& text) override;
    void confirm(const std::string& window, const std::string& title, const std::string& text,
                 std::function<void(bool ok)> done) override;
    void open_dialog(const std::string& window, const OpenDialogOptions& opts,
                     std::function<void(std::optional<std::vector<std::string>>)> done) override;
    void save_dialog(const std::string& window, const SaveDialogOptions& opts,
                     std::function<void(std::optional<std::string>)> done) override;

    void popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                    std::function<void(MenuOutcome)> done) override;

    std::optional<std::string> notify(const std::string& title, const std::string& body) override;
    bool tray_shown(const std::string& id) const override { return has_tray(id) && tray_shown_.load(); }
    bool notification_server() const override { return notification_server_.load(); }
    bool composited() const override { return composited_.load(); }
    std::optional<std::string> open_url(const std::string& url) override;

    bool autostart_enabled() const override;
    std::optional<std::string> set_autostart(bool on) override;

    std::optional<std::string> register_hotkey(const std::string& accelerator) override;
    std::optional<std::string> unregister_hotkey(const std::string& accelerator) override;
    std::vector<std::string> registered_hotkeys() const override;

    std::optional<std::string> create_tray(const TrayConfig& cfg) override;
    bool has_tray(const std::string& id) const override;
    std::optional<std::string> set_tray_menu(const std::string& id, const std::vector<TrayItem>& items) override;
    std::optional<std::string> set_tray_tooltip(const std::string& id, const std::string& text) override;

    std::optional<std::string> allow_dir(const std::string& path) override;
    bool is_path_allowed(const std::string& path) const override;

    // ---- test controls

    // Main-thread queue. pump() runs queued work (and work it queues) until the
    // queue is empty and returns how many items ran. pump_until() runs queued
    // work as it arrives (and looks at pred() again every few milliseconds)
    // until pred() holds or the timeout passes (a safety net
    // against a hung test, not a measurement); returns pred().
    std::size_t pump();
    bool pump_until(const std::function<bool()>& pred,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool on_main_thread() const { return std::this_thread::get_id() == main_id_; }
    std::size_t queued() const;
    // One turn of the main loop, as the real loop dispatches its idle work: runs
    // the work queued when it starts; work queued meanwhile (by that work or by
    // other threads) waits for the next turn. Returns how many items ran.
    std::size_t pump_turn();
    // Waits, without running anything, until at least n items are queued or the
    // timeout passes (a safety net, not a measurement); returns whether they are.
    bool wait_queued(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // A page call from window `window`: builds the request with a recording
    // responder and hands it to the command handler, as the real shell does.
    // An unknown name is answered "Command NAME not found".
    FakeCallPtr call(const std::string& window, const std::string& name, json args = json::object());
    // A message as a page's shim sends it (`text`, none when it sent no text),
    // routed exactly as the real shell routes it; `from_app_page` false is a
    // message from a frame or page the host does not talk to. Start-up marks
    // are kept (marks()).
    FakeCallPtr page_message(const std::string& window, std::optional<std::string> text, bool from_app_page = true);

    // Monitors (physical pixels). The default is one 1920x1080 primary at scale 1.
    void set_monitors(std::vector<Monitor> m);
    // Frame around decorated windows: outer = inner grown by these (physical px).
    void set_frame(int top, int side);

    // The user's actions.
    void user_close(const std::string& label);        // close button: asks the handler
    void user_minimize(const std::string& label);
    void user_focus(const std::string& label);
    void press_hotkey(const std::string& accelerator, bool pressed = true);
    // An event of the tray icon, and the choice of an item of its menu, handed
    // to the icon's handlers as the system delivers them; false (nothing
    // delivered) when there is no such icon, or no such enabled item.
    bool tray_event(const std::string& id, TrayEvent ev);
    bool choose_tray_item(const std::string& id, const std::string& item);

    // Scripted answers, consumed first in first out. With no answer queued a
    // confirm answers false and a dialog is cancelled.
    void script_confirm(bool ok);
    void script_open_dialog(std::optional<std::vector<std::string>> answer);
    void script_save_dialog(std::optional<std::string> answer);
    // The user's answer to the menu shown now: choosing an enabled item of it
    // (any depth) or dismissing it. Both answer from the loop, as a real menu
    // does, and return false (changing nothing) when no menu is shown or the
    // item is absent, a separator or disabled.
    bool choose_menu_item(std::int64_t id);
    bool dismiss_menu();
    // Menus fail to show with this text (none: they show again).
    void fail_menus(std::optional<std::string> error) { menu_error_ = std::move(error); }
    // Failures of the system services.
    void fail_build(std::string error) { build_error_ = std::move(error); }
    void fail_open_url(std::string error) { open_url_error_ = std::move(error); }
    // Whether a notification server runs (it does unless a test says not).
    void set_notification_server(bool on) { notification_server_.store(on); }
    // A compositing manager starts or stops: told to the pages as the real shell does.
    void set_composited(bool on);
    // Whether a tray of the desktop shows the icons (it does unless a test says not).
    void set_tray_shown(bool on) { tray_shown_.store(on); }
    // Notifications are refused with this text (none: they show again).
    void fail_notifications(std::optional<std::string> error) {
        std::lock_guard<std::mutex> g(lock_);
        notify_error_ = std::move(error);
    }
    void fail_autostart(std::string error) { autostart_error_ = std::move(error); }
    void fail_hotkey(const std::string& accelerator, std::string error);
    // Creating a tray icon and giving it a menu fail with this text (none: they work again).
    void fail_tray(std::optional<std::string> error) { tray_error_ = std::move(error); }
    // Changing a window's decorations fails with this text (none: it works again).
    void fail_decorations(std::optional<std::string> error) { decorations_error_ = std::move(error); }
    // Runs on the main thread when run() starts, after the setup hook.
    void on_run(std::function<void(FakeShell&)> fn) { on_run_ = std::move(fn); }

    // Recorded effects (copies, taken under the lock).
    std::vector<FakeEmitted> emitted() const;
    std::vector<FakeEmitted> emitted(const std::string& event) const;
    std::vector<FakeMessage> messages() const;
    std::vector<FakeNotification> notifications() const;
    std::vector<std::string> opened_urls() const;
    std::optional<FakeTray> tray(const std::string& id) const;
    std::optional<FakeMenu> shown_menu() const;        // the menu shown now
    std::vector<FakeMenu> menus_shown() const;         // every menu shown, oldest first
    std::vector<OpenDialogOptions> open_dialogs_shown() const;
    std::vector<SaveDialogOptions> save_dialogs_shown() const;
    std::vector<std::string> allowed_dirs() const;
    std::optional<FakeWindow> window(const std::string& label) const;
    std::vector<std::string> destroyed_windows() const;
    std::optional<int> exit_code() const;
    std::vector<std::string> marks() const;
    bool restarted() const { return restarted_.load(); }
    bool built() const { return built_.load(); }
    const std::optional<AppConfig>& config() const { return config_; }
    const SetupHook& setup_hook() const { return setup_hook_; }
    const WindowEventHandler& window_event_handler() const { return window_handler_; }
    const CommandHandler& command_handler() const { return command_handler_; }
    const HotkeyHandler& hotkey_handler() const { return hotkey_handler_; }

private:
    // Delivers a window event to the handler; returns whether it was prevented.
    bool send_window_event(const std::string& label, WindowEvent ev);
    // Reports a change of flags or states from the loop, as a window manager's.
    void report_changed(const std::string& label);
    void remove_window(const std::string& label);
    Monitor monitor_for(const Rect& r) const;   // lock held by the caller
    Rect outer_of(const FakeWindow& w) const;   // lock held by the caller

    // Runs fn on the window of that label under the lock; answers whether the
    // window exists.
    template <typename Fn>
    bool with_window(const std::string& label, Fn&& fn) {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return false;
        fn(it->second);
        return true;
    }
    template <typename Fn>
    bool with_window(const std::string& label, Fn&& fn) const {
        std::lock_guard<std::mutex> g(lock_);
        auto it = windows_.find(label);
        if (it == windows_.end()) return false;
        fn(static_cast<const FakeWindow&>(it->second));
        return true;
    }
    // What fn reads of the window of that label, under the lock; none when
    // there is no such window.
    template <typename Fn>
    auto read_window(const std::string& label, Fn&& fn) const
        -> std::optional<std::decay_t<decltype(fn(std::declval<const FakeWindow&>()))>> {
        std::optional<std::decay_t<decltype(fn(std::declval<const FakeWindow&>()))>> out;
        with_window(label, [&](const FakeWindow& w) { out = fn(w); });
        return out;
    }

    // The main-thread queue is shared with the responders of call(), so a task
    // that answers after the shell is gone queues into a queue nobody runs.
    struct MainQueue {
        std::thread::id main_id;
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::function<void()>> items;
        std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers;
        bool stop = false;    // exit() was called: run() leaves its loop
    };
    std::shared_ptr<MainQueue> q_;
    std::thread::id main_id_;
    mutable std::mutex lock_;   // every recorded field below, and the windows

    std::vector<Service> services_;
    SetupHook setup_hook_;
    WindowEventHandler window_handler_;
    CommandHandler command_handler_;
    HotkeyHandler hotkey_handler_;
    std::function<void(FakeShell&)> on_run_;

    std::optional<AppConfig> config_;
    std::atomic<bool> built_{false};
    std::optional<std::string> build_error_;
    std::optional<int> exit_code_;
    std::atomic<bool> restarted_{false};

    std::map<std::string, FakeWindow> windows_;
    std::vector<std::string> order_;       // labels in creation order
    std::vector<std::string> destroyed_;
    std::vector<Monitor> monitors_;
    int frame_top_ = 0, frame_side_ = 0;

    std::vector<FakeEmitted> emitted_;
    std::vector<FakeMessage> messages_;
    std::vector<FakeNotification> notifications_;
    std::atomic<bool> notification_server_{true};
    std::atomic<bool> composited_{true};
    std::optional<std::string> notify_error_;
    std::atomic<bool> tray_shown_{true};
    std::vector<std::string> opened_urls_;
    std::optional<std::string> open_url_error_;
    bool autostart_ = false;
    std::optional<std::string> autostart_error_;
    std::vector<std::string> hotkeys_;
    std::map<std::string, std::string> hotkey_errors_;
    std::map<std::string, FakeTray> trays_;
    std::optional<std::string> tray_error_;
    DirScope scope_;
    std::deque<bool> confirm_answers_;
    std::deque<std::optional<std::vector<std::string>>> open_answers_;
    std::deque<std::optional<std::string>> save_answers_;
    std::optional<std::string> menu_error_;
    std::optional<std::string> decorations_error_;
    std::optional<FakeMenu> menu_;                     // shown now
    std::function<void(MenuOutcome)> menu_done_;
    std::vector<FakeMenu> menus_shown_;
    std::vector<OpenDialogOptions> open_shown_;
    std::vector<SaveDialogOptions> save_shown_;
    std::vector<std::string> marks_;
};

}  // namespace shell
