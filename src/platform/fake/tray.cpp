// The fake shell's tray icons: kept in memory with their menu and tooltip;
// the test plays the user's clicks and choices.
#include "fake_shell.h"

#include <algorithm>

namespace shell {

std::optional<std::string> FakeShell::create_tray(const TrayConfig& cfg) {
    std::lock_guard<std::mutex> g(lock_);
    // The scripted failure is tested before the duplicate id, so it is the error reported when
    // both apply. Neither case changes the stored icon.
    if (tray_error_) return tray_error_;
    if (trays_.count(cfg.id)) return "icône de notification déjà créée : " + cfg.id;
    trays_[cfg.id] = FakeTray{cfg, cfg.menu, cfg.tooltip};
    return std::nullopt;
}

bool FakeShell::has_tray(const std::string& id) const {
    std::lock_guard<std::mutex> g(lock_);
    return trays_.count(id) > 0;
}

std::optional<std::string> FakeShell::set_tray_menu(const std::string& id, const std::vector<TrayItem>& items) {
    std::lock_guard<std::mutex> g(lock_);
    if (tray_error_) return tray_error_;
    auto it = trays_.find(id);
    if (it == trays_.end()) return "icône de notification inconnue : " + id;
    // Replaces the current menu alone; config.menu keeps the items given at creation.
    it->second.menu = items;
    return std::nullopt;
}

// Unlike creation and menu changes, this does not consult tray_error_, so a tooltip can still be
// set while those fail.
std::optional<std::string> FakeShell::set_tray_tooltip(const std::string& id, const std::string& text) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = trays_.find(id);
    if (it == trays_.end()) return "icône de notification inconnue : " + id;
    it->second.tooltip = text;
    return std::nullopt;
}

std::optional<FakeTray> FakeShell::tray(const std::string& id) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = trays_.find(id);
    if (it == trays_.end()) return std::nullopt;
    return it->second;
}

bool FakeShell::tray_event(const std::string& id, TrayEvent ev) {
    // The handler is copied under the lock and called after its release. It may then call back
    // into the shell, for instance set_tray_menu(), which locks the same non-recursive mutex.
    std::function<void(Shell&, const TrayEvent&)> handler;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = trays_.find(id);
        if (it == trays_.end()) return false;
        handler = it->second.config.on_event;
    }
    if (handler) handler(*this, ev);
    // True means the icon exists, even when it has no handler to call.
    return true;
}

bool FakeShell::choose_tray_item(const std::string& id, const std::string& item) {
    std::function<void(Shell&, const std::string&)> handler;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = trays_.find(id);
        if (it == trays_.end()) return false;
        const auto& menu = it->second.menu;
        // Judged on the menu as it stands now: once set_tray_menu() has replaced item "a" with
        // "b", choosing "a" returns false and calls nothing.
        const bool offered = std::any_of(menu.begin(), menu.end(), [&](const TrayItem& t) {
            return t.kind != TrayItemKind::Separator && t.enabled && t.id == item;
        });
        if (!offered) return false;
        handler = it->second.config.on_menu;
    }
    if (handler) handler(*this, item);
    return true;
}

}  // namespace shell
