// What the fake shell does besides windows, recorded for the tests to read:
// events, dialogs with scripted answers, menus, notifications, the opener,
// autostart, global shortcuts and the folder scope.
#include "fake_shell.h"
#include "../shell/menu_items.h"

#include <algorithm>

namespace shell {

// The empty third field marks an event sent to no window in particular; emit_to puts its label
// there. Both append to one list, which keeps the order in which the two kinds were sent.
void FakeShell::emit(const std::string& event, const json& payload) {
    std::lock_guard<std::mutex> g(lock_);
    emitted_.push_back({event, payload, ""});
}

// The label is not checked against windows_, so an event for a window that does not exist is
// recorded too.
void FakeShell::emit_to(const std::string& label, const std::string& event, const json& payload) {
    std::lock_guard<std::mutex> g(lock_);
    emitted_.push_back({event, payload, label});
}

void FakeShell::message(const std::string& window, const std::string& title, const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    messages_.push_back({"message", window, title, text});
}

// Each call uses up one scripted answer, oldest first, and gets false once none is left. After a
// single script_confirm(true), a first box answers true and a second one false.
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

// A scripted nullopt and an empty script give done the same nullopt. The options are recorded
// either way, but the window's name is not.
void FakeShell::open_dialog(const std::string& window, const OpenDialogOptions& opts,
                            std::function<void(std::optional<std::vector<std::string>>)> done) {
    std::optional<std::vector<std::string>> answer;
    {
        std::lock_guard<std::mutex> g(lock_);
        open_shown_.push_back(opts);
        if (!open_answers_.empty()) { answer = open_answers_.front(); open_answers_.pop_front(); }
    }
    // Posted once lock_ is released: it is a plain std::mutex, so a callback that came back into
    // the shell while this call still held it would deadlock.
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

// Shows a menu and keeps its callback until choose_menu_item, dismiss_menu or another popup_menu
// ends it. A refused menu is answered at once through the loop and is neither kept nor added to
// menus_shown_.
void FakeShell::popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                           std::function<void(MenuOutcome)> done) {
    std::function<void(MenuOutcome)> replaced;
    MenuOutcome outcome;
    bool answer_now = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only one menu is shown at a time: the one still open is dismissed.
        if (menu_) {
            // The old callback is taken out before menu_done_ can be overwritten below, otherwise
            // its caller would never hear that the menu closed. menu_ alone tells whether a menu
            // is open, as a moved-from std::function has no dependable value.
            replaced = std::move(menu_done_);
            menu_.reset();
        }
        // Tested after the open menu was dismissed, so a refused request still closes the previous
        // one. The scripted error wins over an unknown window.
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
    // The dismissed menu's answer is posted before any refusal of the new one.
    if (replaced) run_on_main([replaced = std::move(replaced)] { replaced(MenuOutcome{}); });
    // When the menu was shown, done has already been moved into menu_done_ and must not be used
    // here.
    if (answer_now) run_on_main([done = std::move(done), outcome] { if (done) done(outcome); });
}

// Returns false, leaving the menu open and its callback waiting, when the id is not found or the
// item is disabled. On success the menu is closed before the callback is posted, so a second
// choice finds none.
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
    // Filled from id and not from item, which points into the menu that reset() has just
    // destroyed.
    out.chosen = id;
    run_on_main([done = std::move(done), out] { if (done) done(out); });
    return true;
}

// The callback gets a default outcome, the same one a menu replaced by popup_menu gets.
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

// nullopt means success. With an error scripted, the text is returned and the notification is not
// recorded, so the list holds only those that went through; open_url works the same way.
std::optional<std::string> FakeShell::notify(const std::string& title, const std::string& body) {
    std::lock_guard<std::mutex> g(lock_);
    if (notify_error_) return notify_error_;
    notifications_.push_back({title, body});
    return std::nullopt;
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

// A scripted error leaves the previous setting in place, as autostart_enabled then shows.
std::optional<std::string> FakeShell::set_autostart(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    if (autostart_error_) return autostart_error_;
    autostart_ = on;
    return std::nullopt;
}

// A scripted failure comes first, even for a shortcut already held. Accelerators are compared as
// exact strings, so two spellings of one key combination count as two shortcuts.
std::optional<std::string> FakeShell::register_hotkey(const std::string& accelerator) {
    std::lock_guard<std::mutex> g(lock_);
    auto e = hotkey_errors_.find(accelerator);
    if (e != hotkey_errors_.end()) return e->second;
    if (std::find(hotkeys_.begin(), hotkeys_.end(), accelerator) != hotkeys_.end())
        return "HotKey already registered: " + accelerator;
    hotkeys_.push_back(accelerator);
    return std::nullopt;
}

// The failures set by fail_hotkey are not consulted, so a shortcut registered before its failure
// was scripted can still be released.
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

// exchange returns the former value in the same step, so the event goes out only on a change:
// setting true twice from false emits once. lock_ is not held here because emit takes it.
void FakeShell::set_composited(bool on) {
    if (composited_.exchange(on) != on) emit("compositor-changed", json{{"composited", on}});
}

// Affects later registrations only: a shortcut already in hotkeys_ stays there and can still be
// pressed. A second call for the same accelerator replaces the text.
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
    // Called directly on the caller's thread, not through the loop, and after lock_ is released,
    // so the handler may register or release shortcuts itself.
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
// Answers queue up in call order, one for each dialog opened later; nullopt stands for a dialog
// closed without a choice.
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
// Matches on the name alone, so events sent to one window and those sent to none both appear, in
// the order sent.
std::vector<FakeEmitted> FakeShell::emitted(const std::string& event) const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<FakeEmitted> out;
    for (const auto& e : emitted_) if (e.event == event) out.push_back(e);
    return out;
}
// Holds confirm boxes as well as plain messages; the first field of each record tells them apart.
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
// Returned by copy under the lock, like the other records, so a test can walk the list while the
// shell goes on adding to its own.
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
std::optional<int> FakeShell::exit_code() const {
    std::lock_guard<std::mutex> g(lock_);
    return exit_code_;
}
std::vector<std::string> FakeShell::marks() const {
    std::lock_guard<std::mutex> g(lock_);
    return marks_;
}

}  // namespace shell
