/*
 * Turns presses of the two global hotkeys into window actions and lets the page replace either
 * combination. Both hotkeys live in shared records: the commands change them under the record's
 * mutex, and the press handler reads the desktop-mode one to tell which was hit. A replacement is
 * parsed before anything is unregistered, so a malformed combination leaves the old one working.
 */
#include "hotkeys.h"
#include "../platform/shell/accelerators.h"

#include "desktop.h"
#include "tray.h"

#include <variant>

namespace windows {

HeldHotkey MAIN_HOTKEY;
HeldHotkey DESKTOP_HOTKEY;

std::optional<shell::Accelerator> HeldHotkey::get() {
    std::lock_guard<std::mutex> g(lock);
    return value;
}

// An empty `shown` is allowed: readers then fall back to the canonical spelling of the value.
void HeldHotkey::set(std::optional<shell::Accelerator> v, std::string shown) {
    std::lock_guard<std::mutex> g(lock);
    value = std::move(v);
    text = std::move(shown);
    refused.reset();
}

void HeldHotkey::refuse(std::string combo, std::string reason) {
    std::lock_guard<std::mutex> g(lock);
    value.reset();
    text.clear();
    refused = RefusedHotkey{std::move(combo), std::move(reason)};
}

// Tests the value, not the text: removing the desktop-mode hotkey leaves its old text behind.
std::optional<std::string> HeldHotkey::shown_text() {
    std::lock_guard<std::mutex> g(lock);
    if (!value) return std::nullopt;
    return text.empty() ? value->canonical() : text;
}

void on_hotkey(shell::Shell& sh, const std::string& accelerator, bool pressed) {
    if (!pressed) return;
    // The shell reports the combination in its own spelling: compared parsed.
    auto parsed = shell::parse_accelerator(accelerator);
    const auto* pressed_key = std::get_if<shell::Accelerator>(&parsed);
    // An empty held value equals no combination, so with no desktop-mode hotkey, or an accelerator
    // that does not parse, the press goes on to show/hide.
    if (pressed_key && DESKTOP_HOTKEY.get() == *pressed_key) {
        sh.emit("toggle-desktop", nullptr);
        return;
    }
    if (DESKTOP_MODE.load()) {
        // set_desk_front stores the new state, so successive presses alternate between raising and
        // lowering; the boards are not hidden here.
        set_desk_front(sh, !DESKTOP_FRONT.load(), true);
        return;
    }
    if (!sh.has_window("main")) return;
    // A visible window without the focus may be covered by others, so the press brings it forward;
    // only a focused one is hidden.
    if (sh.is_visible("main") && sh.is_focused("main")) {
        // Hidden with the hotkey: the user knows the way back, nothing to tell.
        WAY_BACK_TOLD.store(true);
        sh.hide_window("main");
    } else {
        show_main_window(sh);
    }
}

}  // namespace windows

namespace commands {

namespace {

const char* const UNAVAILABLE = "Raccourci indisponible (déjà utilisé par un autre programme ?) : ";

// True for the empty text too, since nothing is found in it.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Takes the held hotkey out (the caller holds its mutex), unregisters it and
// registers `next`; on failure the old one is registered again and kept when
// that works. The error is the failed registration's text.
std::optional<std::string> replace_held(shell::Shell& sh, windows::HeldHotkey& h, const shell::Accelerator& next,
                                        const std::string& combo) {
    auto& held = h.value;
    auto old = std::move(held);
    // Moving from an optional leaves it engaged, so without this reset a failed registration would
    // look as if a hotkey were still held.
    held.reset();
    if (old) (void)sh.unregister_hotkey(old->canonical());
    if (auto err = sh.register_hotkey(next.canonical())) {
        // Registration returns an error or nothing, so the negation means the old one is back. Its
        // text was not touched yet and still matches.
        if (old && !sh.register_hotkey(old->canonical())) held = std::move(old);
        // Nothing left in force: the page tells which one was refused, and why.
        if (!held) h.refused = windows::RefusedHotkey{combo, *err};
        return err;
    }
    held = next;
    h.text = combo;
    h.refused.reset();
    return std::nullopt;
}

// The combination as a global hotkey, or the "Raccourci invalide" answer.
std::variant<shell::Accelerator, CommandResult> parse_global(const std::string& combo) {
    auto parsed = shell::parse_accelerator(combo);
    if (auto* err = std::get_if<std::string>(&parsed)) return CommandResult::failure("Raccourci invalide : " + *err);
    const auto& acc = std::get<shell::Accelerator>(parsed);
    if (auto problem = shell::global_hotkey_problem(acc, combo)) return CommandResult::failure("Raccourci invalide : " + *problem);
    return acc;
}

}  // namespace

CommandResult set_hotkey(const std::string& combo) {
    auto parsed = parse_global(combo);
    if (auto* refused = std::get_if<CommandResult>(&parsed)) return *refused;
    shell::Shell& sh = shell::app_shell();
    // Held across unregistering and registering, so two replacements cannot interleave. The mutex
    // is not recursive: code under it must use the fields directly, not get() or set() of the same
    // record.
    std::lock_guard<std::mutex> g(windows::MAIN_HOTKEY.lock);
    if (auto err = replace_held(sh, windows::MAIN_HOTKEY, std::get<shell::Accelerator>(parsed), combo))
        return CommandResult::failure(UNAVAILABLE + *err);
    windows::set_tray_hotkey_tooltip(sh, combo);
    return CommandResult::success();
}

CommandResult set_desktop_hotkey(const std::string& combo) {
    shell::Shell& sh = shell::app_shell();
    std::lock_guard<std::mutex> g(windows::DESKTOP_HOTKEY.lock);
    auto& held = windows::DESKTOP_HOTKEY.value;
    if (blank(combo)) {
        auto old = std::move(held);
        held.reset();
        windows::DESKTOP_HOTKEY.refused.reset();
        if (old) (void)sh.unregister_hotkey(old->canonical());
        return CommandResult::success();
    }
    auto parsed = parse_global(combo);
    if (auto* refused = std::get_if<CommandResult>(&parsed)) return *refused;
    const auto& next = std::get<shell::Accelerator>(parsed);
    // Compared parsed, so another spelling of the same keys is caught. on_hotkey tests the
    // desktop-mode hotkey first, so a shared combination would never reach show/hide.
    if (windows::MAIN_HOTKEY.get() == next)
        return CommandResult::failure("Ce raccourci sert déjà à afficher / masquer Ombrelune.");
    if (auto err = replace_held(sh, windows::DESKTOP_HOTKEY, next, combo)) return CommandResult::failure(UNAVAILABLE + *err);
    return CommandResult::success();
}

namespace {

// Reads both fields under one lock, so a replacement in progress is not seen half done.
json in_force(windows::HeldHotkey& h) {
    std::lock_guard<std::mutex> g(h.lock);
    json out = {{"combo", nullptr}, {"refused", nullptr}};
    if (h.value) out["combo"] = h.text.empty() ? h.value->canonical() : h.text;
    if (h.refused) out["refused"] = {{"combo", h.refused->combo}, {"reason", h.refused->reason}};
    return out;
}

}  // namespace

CommandResult hotkeys_in_force() {
    // The two locks are taken one after the other, not together: each half is consistent, but a
    // change may fall between them.
    return CommandResult::success({{"hotkey", in_force(windows::MAIN_HOTKEY)}, {"deskHotkey", in_force(windows::DESKTOP_HOTKEY)}});
}

}  // namespace commands
