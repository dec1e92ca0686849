// The two global hotkeys: the show/hide one and the desktop-mode one, as
// registered with the shell's global-shortcut service, the commands that
// replace them, and their handler.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../platform/shell/accelerators.h"

#include <mutex>
#include <optional>
#include <string>

namespace windows {

// The built-in desktop-mode hotkey, in the shell's notation and as the user reads it.
inline constexpr const char* DESKTOP_MODE_HOTKEY = "Control+Alt+D";
inline constexpr const char* DESKTOP_MODE_HOTKEY_TEXT = "Ctrl+Alt+D";

// A combination the session would not give this program (another X client
// grabs it: often the window manager, for a key of its own), as the user
// reads it, with the shell's French reason.
struct RefusedHotkey {
    std::string combo;
    std::string reason;
    bool told = false;  // its notice has been shown
};

// A registered hotkey, parsed (modifiers and key), behind its own mutex;
// none when unregistered. When both are needed, DESKTOP_HOTKEY's mutex is
// taken first.
struct HeldHotkey {
    std::mutex lock;
    std::optional<shell::Accelerator> value;
    // The combination as the user reads it: the text the page gave, or the
    // built-in one in French ("Ctrl+Maj+Espace"); meaningful with a value.
    std::string text;
    // The combination asked for that the session refused, while none is held
    // in its place; cleared by a registration or a removal.
    std::optional<RefusedHotkey> refused;

    // The value, read under the mutex.
    std::optional<shell::Accelerator> get();
    // Holds `v` (shown as `shown`), or none; either way nothing stays refused.
    void set(std::optional<shell::Accelerator> v, std::string shown = "");
    // Holds none: the session refused `combo` for `reason`.
    void refuse(std::string combo, std::string reason);
    // The text of the registered combination; none while none is.
    std::optional<std::string> shown_text();
};
extern HeldHotkey MAIN_HOTKEY;
extern HeldHotkey DESKTOP_HOTKEY;

// Every press and release of a registered hotkey. The desktop-mode hotkey
// asks the main page to flip desktop mode; any other one shows or hides the
// board.
void on_hotkey(shell::Shell& sh, const std::string& accelerator, bool pressed);

}  // namespace windows

namespace commands {

// Replaces the show/hide hotkey; the old one comes back when the new one
// cannot be registered.
CommandResult set_hotkey(const std::string& combo);
// Replaces the desktop-mode hotkey, or removes it for a blank text; refuses
// the show/hide combination.
CommandResult set_desktop_hotkey(const std::string& combo);
// The two hotkeys in force: {hotkey, deskHotkey}, each {combo, refused}: the
// combination held (its text, or null) and the one the session refused
// ({combo, reason}, or null).
CommandResult hotkeys_in_force();

}  // namespace commands
