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

// The built-in desktop-mode hotkey, in the shell's notation.
inline constexpr const char* DESKTOP_MODE_HOTKEY = "Control+Alt+D";

// A registered hotkey, parsed (modifiers and key), behind its own mutex;
// none when unregistered. When both are needed, DESKTOP_HOTKEY's mutex is
// taken first.
struct HeldHotkey {
    std::mutex lock;
    std::optional<shell::Accelerator> value;
    // The combination as the user reads it: the text the page gave, or the
    // built-in one in French ("Ctrl+Maj+Espace"); meaningful with a value.
    std::string text;

    // The value, read under the mutex.
    std::optional<shell::Accelerator> get();
    void set(std::optional<shell::Accelerator> v, std::string shown = "");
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

}  // namespace commands
