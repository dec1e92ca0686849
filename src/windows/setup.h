// The setup hook and the window-close handler the shell calls.
#pragma once

#include "../platform/shell.h"

#include <optional>
#include <string>
#include <vector>

namespace windows {

// Runs on the main thread once the loop has created "main": registers the
// show/hide hotkey `hotkey` (its failure is returned and ends the process)
// and the desktop-mode one (its failure is ignored), creates the tray icon
// (its failure ends the process), then hides "main" when one of the
// process's arguments `args` is exactly "--hidden".
std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey,
                                     const std::vector<std::string>& args);

// The window-event handler: a close request on a board window is refused; in
// desktop mode the window stays, outside it the window hides (the tray and
// the show/hide hotkey bring "main" back).
void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent);

}  // namespace windows
