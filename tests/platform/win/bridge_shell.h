// A shell without windows for driving the command bridge and start-up from
// the shared table, on Linux and in the Windows build alike (the fake shell
// of host tests depends on Linux-side pieces). It keeps what start-up hands
// it and the folders allow_dir opens; command bodies reach nothing else of a
// shell, so every other call is recorded as unexpected for the case to check.
#pragma once

#include "app_config.h"
#include "bridge.h"
#include "platform/shell.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bridge_cases {

// Every answer a call received, and the thread each came from.
class Answers : public shell::Responder {
public:
    // Both vectors grow under one lock, so threads_[i] is the thread that gave results_[i]. A
    // second answer is kept rather than refused, which lets count() show a command that answered
    // twice.
    void respond(CommandResult result) override {
        {
            std::lock_guard lock(m_);
            results_.push_back(std::move(result));
            threads_.push_back(std::this_thread::get_id());
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        cv_.notify_all();
    }

    // Waits for the first answer. The limit only keeps a broken command from
    // hanging the run; none when it passes.
    std::optional<CommandResult> first(std::chrono::seconds limit = std::chrono::seconds(120)) {
        // A unique_lock, because the wait has to let go of the mutex while it sleeps; otherwise
        // respond() could never add the answer.
        std::unique_lock lock(m_);
        // The condition is tested before sleeping, so an answer that came before this call returns
        // at once, and a wake-up without an answer goes back to waiting. When the limit runs out
        // the result is nullopt.
        if (!cv_.wait_for(lock, limit, [&] { return !results_.empty(); })) return std::nullopt;
        // A copy: the stored answer stays, and calling first() again gives the same one.
        return results_.front();
    }
    std::size_t count() {
        std::lock_guard lock(m_);
        return results_.size();
    }
    // Does not wait. It gives nullopt until an answer has come, so call it after first() has
    // returned one.
    std::optional<std::thread::id> first_thread() {
        std::lock_guard lock(m_);
        if (threads_.empty()) return std::nullopt;
        return threads_.front();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<CommandResult> results_;
    std::vector<std::thread::id> threads_;
};

// The mutex covers only allowed_ and unexpected_, which command bodies may touch from other
// threads. Hooks, handlers, the kept configuration and the exit code are read and written without
// it, so they must be set before another thread uses the shell.
class StandInShell : public shell::Shell {
public:
    // ---- what start-up hands over
    void register_service(shell::Service s) override { services_.push_back(s); }
    // This setter and the three below replace what was installed before: the last one handed over
    // wins.
    void set_setup_hook(shell::SetupHook hook) override { setup_hook_ = std::move(hook); }
    void set_window_event_handler(shell::WindowEventHandler h) override { window_handler_ = std::move(h); }
    void set_command_handler(shell::CommandHandler h) override { command_handler_ = std::move(h); }
    void set_hotkey_handler(shell::HotkeyHandler h) override { hotkey_handler_ = std::move(h); }
    std::vector<shell::Service> services() const override { return services_; }

    // Keeps a copy of the configuration for built() and reports success: in this interface the
    // returned text is an error, and nullopt means none.
    std::optional<std::string> build(const shell::AppConfig& config) override {
        built_ = config;
        return std::nullopt;
    }
    // Runs the setup hook, then the case's own work in place of an event loop.
    int run() override {
        // The hook comes first, as in a real start-up. If it returns an error, run() gives -1 and
        // the case's own work is not called.
        if (setup_hook_)
            if (auto err = setup_hook_(*this)) return -1;
        if (on_run_) on_run_(*this);
        // The code given to exit(), else 0. A case that calls exit(3) inside its on_run work gets
        // 3 from run().
        return exit_code_.value_or(0);
    }
    // Only records the code. Nothing stops here: the work under way goes on to its end, and a
    // later call replaces the code.
    void exit(int code) override { exit_code_ = code; }
    void restart() override { unexpected("restart"); }
    // No loop: the work runs at once, on the caller's thread.
    void run_on_main(std::function<void()> fn) override { fn(); }
    // Delayed work is dropped without being run or recorded, so a case must not wait for its
    // effect.
    void run_on_main_after(std::chrono::milliseconds, std::function<void()>) override {}

    // ---- the one service command bodies use
    std::optional<std::string> allow_dir(const std::string& path) override {
        // A body may call this on a worker thread while the case reads allowed().
        std::lock_guard lock(m_);
        // Stored exactly as given, with no normalising and no check for duplicates, so the case
        // can compare the text and the number of calls.
        allowed_.push_back(path);
        return std::nullopt;
    }
    // Compares whole strings. With "/a" allowed, neither "/a/b" nor "/a/" is.
    bool is_path_allowed(const std::string& path) const override {
        std::lock_guard lock(m_);
        for (const auto& a : allowed_)
            if (path == a) return true;
        return false;
    }

    // ---- windows, dialogs and services: never reached by a command body here
    std::optional<std::string> create_window(const shell::WindowConfig& cfg) override {
        unexpected("create_window " + cfg.label);
        // An error text, so the caller learns that it has no window; this agrees with has_window()
        // below, which stays false.
        return std::string("pas de fenêtre ici");
    }
    // Queries such as this one answer with an empty or neutral value and leave no record; what is
    // recorded as unexpected is the requests to act.
    bool has_window(const std::string&) const override { return false; }
    std::vector<std::string> window_labels() const override { return {}; }
    void show_window(const std::string& l) override { unexpected("show_window " + l); }
    void hide_window(const std::string& l) override { unexpected("hide_window " + l); }
    void focus_window(const std::string& l) override { unexpected("focus_window " + l); }
    void close_window(const std::string& l) override { unexpected("close_window " + l); }
    void destroy_window(const std::string& l) override { unexpected("destroy_window " + l); }
    bool is_visible(const std::string&) const override { return false; }
    bool is_focused(const std::string&) const override { return false; }
    bool is_minimized(const std::string&) const override { return false; }
    bool is_maximized(const std::string&) const override { return false; }
    std::optional<std::string> window_title(const std::string&) const override { return std::nullopt; }
    void unminimize(const std::string& l) override { unexpected("unminimize " + l); }
    void maximize(const std::string& l) override { unexpected("maximize " + l); }
    void unmaximize(const std::string& l) override { unexpected("unmaximize " + l); }
    std::optional<shell::Rect> outer_rect(const std::string&) const override { return std::nullopt; }
    std::optional<shell::Rect> inner_rect(const std::string&) const override { return std::nullopt; }
    void set_position(const std::string& l, int, int) override { unexpected("set_position " + l); }
    void set_size(const std::string& l, int, int) override { unexpected("set_size " + l); }
    void set_always_on_top(const std::string& l, bool) override { unexpected("set_always_on_top " + l); }
    void set_always_on_bottom(const std::string& l, bool) override { unexpected("set_always_on_bottom " + l); }
    std::optional<std::string> set_decorations(const std::string& l, bool) override {
        unexpected("set_decorations " + l);
        return std::nullopt;
    }
    void set_resizable(const std::string& l, bool) override { unexpected("set_resizable " + l); }
    void set_skip_taskbar(const std::string& l, bool) override { unexpected("set_skip_taskbar " + l); }
    void set_shadow(const std::string& l, bool) override { unexpected("set_shadow " + l); }
    void set_logical_size(const std::string& l, double, double) override { unexpected("set_logical_size " + l); }
    void center_window(const std::string& l) override { unexpected("center_window " + l); }
    void set_ignore_cursor(const std::string& l, bool) override { unexpected("set_ignore_cursor " + l); }
    void set_input_region(const std::string& l, const std::vector<shell::RegionRect>&) override {
        unexpected("set_input_region " + l);
    }
    // One logical pixel is one physical pixel, so sizes need no conversion.
    double scale_factor(const std::string&) const override { return 1.0; }
    std::vector<shell::Monitor> monitors() const override { return {}; }
    std::optional<shell::Monitor> current_monitor(const std::string&) const override { return std::nullopt; }
    void emit(const std::string& event, const json&) override { unexpected("emit " + event); }
    void emit_to(const std::string& l, const std::string& event, const json&) override {
        unexpected("emit_to " + l + " " + event);
    }
    void message(const std::string&, const std::string& title, const std::string&) override {
        unexpected("message " + title);
    }
    void confirm(const std::string&, const std::string& title, const std::string&,
                 std::function<void(bool)> done) override {
        unexpected("confirm " + title);
        // The callback still has to run, or a caller waiting for the reply would hang. It runs
        // before confirm() returns, on the caller's thread, and answers no.
        done(false);
    }
    void open_dialog(const std::string&, const shell::OpenDialogOptions&,
                     std::function<void(std::optional<std::vector<std::string>>)> done) override {
        unexpected("open_dialog");
        // No path chosen, reported at once on the caller's thread.
        done(std::nullopt);
    }
    void save_dialog(const std::string&, const shell::SaveDialogOptions&,
                     std::function<void(std::optional<std::string>)> done) override {
        unexpected("save_dialog");
        done(std::nullopt);
    }
    void popup_menu(const std::string&, const std::vector<shell::MenuItem>&,
                    std::function<void(shell::MenuOutcome)> done) override {
        unexpected("popup_menu");
        done({std::nullopt, std::string("pas de menu ici")});
    }
    std::optional<std::string> notify(const std::string& title, const std::string&) override {
        // Success is reported, so the caller carries on as usual and the record is the only trace
        // of the call. The other requests below that return nullopt work the same way.
        unexpected("notify " + title);
        return std::nullopt;
    }
    bool notification_server() const override { return false; }
    bool composited() const override { return false; }
    std::optional<std::string> open_url(const std::string& url) override {
        unexpected("open_url " + url);
        return std::nullopt;
    }
    // Stays false even after set_autostart(true): requests are recorded, never applied. In the
    // same way has_tray() stays false after create_tray().
    bool autostart_enabled() const override { return false; }
    std::optional<std::string> set_autostart(bool) override {
        unexpected("set_autostart");
        return std::nullopt;
    }
    std::optional<std::string> register_hotkey(const std::string& a) override {
        unexpected("register_hotkey " + a);
        return std::nullopt;
    }
    std::optional<std::string> unregister_hotkey(const std::string& a) override {
        unexpected("unregister_hotkey " + a);
        return std::nullopt;
    }
    std::vector<std::string> registered_hotkeys() const override { return {}; }
    std::optional<std::string> create_tray(const shell::TrayConfig& cfg) override {
        unexpected("create_tray " + cfg.id);
        return std::nullopt;
    }
    bool has_tray(const std::string&) const override { return false; }
    std::optional<std::string> set_tray_menu(const std::string& id, const std::vector<shell::TrayItem>&) override {
        unexpected("set_tray_menu " + id);
        return std::nullopt;
    }
    std::optional<std::string> set_tray_tooltip(const std::string& id, const std::string&) override {
        unexpected("set_tray_tooltip " + id);
        return std::nullopt;
    }
    bool tray_shown(const std::string&) const override { return false; }

    // ---- for the case
    void on_run(std::function<void(StandInShell&)> fn) { on_run_ = std::move(fn); }
    // Empty until build() has been called. The reference points into the shell and must not
    // outlive it.
    const std::optional<shell::AppConfig>& built() const { return built_; }
    const shell::CommandHandler& command_handler() const { return command_handler_; }
    // A copy taken under the lock, so the case can go through it while a worker thread adds
    // folders.
    std::vector<std::string> allowed() const {
        std::lock_guard lock(m_);
        return allowed_;
    }
    std::vector<std::string> unexpected_calls() const {
        std::lock_guard lock(m_);
        return unexpected_;
    }

    // A page call from the main window through the installed command handler.
    struct Call {
        bool handled = false;                      // the handler knew the name
        bool answered_before_return = false;       // answered before the handler returned
        // Shared with the request, so an answer given after call() has returned still has a place
        // to land.
        std::shared_ptr<Answers> answers;
    };
    // Does not wait for an answer. A command that works on another thread may still be running on
    // return; use answers->first() to wait for it.
    Call call(const std::string& name, json args) {
        Call c;
        c.answers = std::make_shared<Answers>();
        // With no handler installed nothing will ever answer: handled stays false, and waiting on
        // first() would use up its whole limit.
        if (!command_handler_) return c;
        // The pointer is copied, not moved, because it is read again below and handed to the case.
        shell::CommandRequest req{"main", name, std::move(args), c.answers};
        c.handled = command_handler_(*this, std::move(req));
        // Read straight after the handler returns. True means only that an answer was there by
        // then, which a quick worker thread can manage too; first_thread() tells which thread gave
        // it.
        c.answered_before_return = c.answers->count() > 0;
        return c;
    }

private:
    // Takes the lock itself, and std::mutex is not recursive, so it must not be called with m_
    // already held.
    void unexpected(const std::string& what) {
        std::lock_guard lock(m_);
        unexpected_.push_back(what);
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex m_;
    std::vector<shell::Service> services_;
    shell::SetupHook setup_hook_;
    shell::WindowEventHandler window_handler_;
    shell::CommandHandler command_handler_;
    shell::HotkeyHandler hotkey_handler_;
    std::function<void(StandInShell&)> on_run_;
    std::optional<shell::AppConfig> built_;
    // Empty until exit() is called.
    std::optional<int> exit_code_;
    std::vector<std::string> allowed_;
    std::vector<std::string> unexpected_;
};

}  // namespace bridge_cases
