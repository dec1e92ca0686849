#include "screens.h"

#include "../runtime.h"
#include "desktop.h"
#include "main_loop.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace windows {

namespace {

struct ScreenWindow {
    std::string key;
    std::string label;
};

// The screen windows made so far; only sync_screens writes it.
std::mutex SCREEN_REGISTRY_LOCK;
std::vector<ScreenWindow> SCREEN_REGISTRY;
// Held for a whole sync_screens run (never on the main thread, which the run
// waits for).
std::mutex SCREEN_SYNC_LOCK;
// Numbers of screen windows, never reused within a process.
std::atomic<std::uint32_t> SCREEN_WINDOW_COUNTER{0};
// Runs of sync_screens that a monitor change started and that have not ended.
std::atomic<int> PENDING_RESYNCS{0};

// What the page asked for last: a change of the monitors applies it again.
struct ScreenRequest {
    std::vector<std::string> screens;
    std::vector<std::string> veil_screens;
};
std::mutex LAST_SCREEN_REQUEST_LOCK;
ScreenRequest LAST_SCREEN_REQUEST;

std::vector<ScreenWindow> registry_copy() {
    std::lock_guard<std::mutex> g(SCREEN_REGISTRY_LOCK);
    return SCREEN_REGISTRY;
}

bool registry_has(const std::string& key) {
    std::lock_guard<std::mutex> g(SCREEN_REGISTRY_LOCK);
    return std::any_of(SCREEN_REGISTRY.begin(), SCREEN_REGISTRY.end(), [&](const ScreenWindow& s) { return s.key == key; });
}

// The monitor of `key` only when it is really that screen (no primary fallback).
std::optional<shell::Monitor> own_monitor(shell::Shell& sh, const std::string& key) {
    auto m = monitor_by_key(sh, key);
    if (m && screen_key(*m) == key) return m;
    return std::nullopt;
}

}  // namespace

std::string screen_key(const shell::Monitor& m) {
    return "pos:" + std::to_string(m.rect.x) + "," + std::to_string(m.rect.y);
}

std::optional<shell::Monitor> monitor_by_key(shell::Shell& sh, const std::optional<std::string>& key) {
    const auto all = sh.monitors();
    if (key && !key->empty())
        for (const auto& m : all)
            if (screen_key(m) == *key) return m;
    for (const auto& m : all)
        if (m.primary) return m;
    return std::nullopt;
}

void apply_screen_frame(shell::Shell& sh, const std::string& label, const shell::Monitor& m, bool veil) {
    const shell::Rect& r = veil ? m.rect : m.work_area;
    sh.set_resizable(label, !veil);
    sh.set_shadow(label, !veil);
    sh.set_position(label, r.x, r.y);
    sh.set_size(label, r.width, r.height);
}

void on_monitors_changed(shell::Shell& sh) {
    sh.emit("screens-changed", nullptr);
    if (!DESKTOP_MODE.load()) return;
    refit_desktop_main(sh);
    ScreenRequest request;
    {
        std::lock_guard<std::mutex> g(LAST_SCREEN_REQUEST_LOCK);
        request = LAST_SCREEN_REQUEST;
    }
    if (request.screens.empty() && registry_copy().empty()) return;
    // The run waits for the main loop: it goes to the task runtime.
    PENDING_RESYNCS.fetch_add(1);
    runtime::spawn([request = std::move(request)] {
        (void)commands::sync_screens(request.screens, request.veil_screens);
        PENDING_RESYNCS.fetch_sub(1);
    });
}

int pending_screen_resyncs() { return PENDING_RESYNCS.load(); }

std::string url_encode(const std::string& text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace windows

namespace windows {

std::uint32_t next_screen_window_number() { return SCREEN_WINDOW_COUNTER.load(); }

}  // namespace windows

namespace commands {

using namespace windows;

CommandResult list_screens() {
    shell::Shell& sh = shell::app_shell();
    const auto all = sh.monitors();
    std::optional<std::string> primary;
    for (const auto& m : all)
        if (m.primary) { primary = screen_key(m); break; }
    json list = json::array();
    int n = 0;
    for (const auto& m : all) {
        const std::string key = screen_key(m);
        json s = json::object();
        s["key"] = key;
        s["device"] = m.name;
        s["name"] = "Écran " + std::to_string(++n);
        s["width"] = static_cast<std::uint32_t>(std::max(0, m.rect.width));
        s["height"] = static_cast<std::uint32_t>(std::max(0, m.rect.height));
        s["x"] = m.rect.x;
        s["y"] = m.rect.y;
        s["scale"] = m.scale;
        s["primary"] = primary.has_value() && key == *primary;
        list.push_back(std::move(s));
    }
    return CommandResult::success(list);
}

CommandResult sync_screens(const std::vector<std::string>& screens, const std::vector<std::string>& veil_screens) {
    for (const auto* list : {&screens, &veil_screens})
        if (list->size() > SCREEN_LIST_MAX)
            return CommandResult::failure("Trop d'écrans demandés : " + std::to_string(list->size()) + " reçus, au plus " +
                                          std::to_string(SCREEN_LIST_MAX) + ".");
    shell::Shell& sh = shell::app_shell();
    std::lock_guard<std::mutex> run(SCREEN_SYNC_LOCK);
    const std::unordered_set<std::string> wanted(screens.begin(), screens.end());
    const std::unordered_set<std::string> veiled(veil_screens.begin(), veil_screens.end());
    {
        std::lock_guard<std::mutex> g(LAST_SCREEN_REQUEST_LOCK);
        LAST_SCREEN_REQUEST = {screens, veil_screens};
    }

    // Windows no longer wanted, lost by the shell, or whose monitor was
    // unplugged go: left where it was, the window of a monitor that is gone
    // would lie over what remains of the desktop (the window manager keeps
    // a strip of it on the screen). The screen gets a new one when its
    // monitor comes back.
    for (const auto& entry : registry_copy()) {
        const bool keep = wanted.count(entry.key) && on_main(sh, [&sh, &entry] {
            return sh.has_window(entry.label) && own_monitor(sh, entry.key).has_value();
        });
        if (keep) continue;
        on_main(sh, [&sh, label = entry.label] {
            if (sh.has_window(label)) sh.destroy_window(label);
        });
        std::lock_guard<std::mutex> g(SCREEN_REGISTRY_LOCK);
        std::erase_if(SCREEN_REGISTRY, [&](const ScreenWindow& s) { return s.key == entry.key; });
    }

    // The remaining ones follow their monitor. The plugged-in screens are
    // read in the same trip: only their keys can need a window, so the trips
    // below are one per new window at most.
    const auto kept = registry_copy();
    const auto plugged = on_main(sh, [&sh, &kept, &veiled] {
        for (const auto& entry : kept) {
            if (!sh.has_window(entry.label)) continue;
            if (auto m = own_monitor(sh, entry.key)) apply_screen_frame(sh, entry.label, *m, veiled.count(entry.key) > 0);
        }
        std::unordered_set<std::string> keys;
        for (const auto& m : sh.monitors()) keys.insert(screen_key(m));
        return keys;
    });

    // A window for each wanted screen that has none and is plugged in.
    std::unordered_set<std::string> seen;
    for (const auto& key : screens) {
        if (!plugged.count(key) || !seen.insert(key).second || registry_has(key)) continue;
        const bool veil = veiled.count(key) > 0;
        const auto label = on_main(sh, [&sh, &key, veil]() -> std::optional<std::string> {
            auto m = own_monitor(sh, key);
            if (!m) return std::nullopt;
            shell::WindowConfig cfg;
            cfg.label = "nusk-" + std::to_string(SCREEN_WINDOW_COUNTER.fetch_add(1));
            cfg.title = "Ombrelune";
            cfg.url = "index.html?screen=" + url_encode(key);
            cfg.skip_taskbar = true;
            cfg.visible = false;
            cfg.focused = false;
            cfg.transparent = true;
            cfg.decorations = false;
            cfg.always_on_top = false;
            cfg.always_on_bottom = true;
            if (sh.create_window(cfg)) return std::nullopt;
            apply_screen_frame(sh, cfg.label, *m, veil);
            // A hidden start holds every board window until the first show.
            if (!HIDDEN_START.load()) sh.show_window(cfg.label);
            sh.set_always_on_bottom(cfg.label, true);
            if (DESKTOP_FRONT.load()) {
                sh.set_always_on_bottom(cfg.label, false);
                sh.set_always_on_top(cfg.label, true);
            }
            return cfg.label;
        });
        if (!label) continue;
        std::lock_guard<std::mutex> g(SCREEN_REGISTRY_LOCK);
        SCREEN_REGISTRY.push_back({key, *label});
    }
    return CommandResult::success();
}

}  // namespace commands
