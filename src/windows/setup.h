// The setup hook and the window-close handler the shell calls.
#pragma once

#include "../platform/shell.h"

#include <optional>
#include <string>

namespace windows {

// Runs on the main thread once the loop has created "main"; an error text ends
// the process. `hotkey` is the built-in show/hide shortcut.
std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey);

// The window-event handler.
void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent);

}  // namespace windows
