#include "setup.h"

namespace windows {

// Interim: the tray, the global hotkeys and the hidden start are not built yet,
// so setup has nothing to prepare.
std::optional<std::string> setup_app(shell::Shell&, const std::string&) { return std::nullopt; }

// Interim: every close goes through. Without a tray there is no other way to
// quit, so closing "main" ends the loop with code 0.
void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
    if (ev != shell::WindowEvent::CloseRequested) return;
    prevent = false;
    if (label == "main") sh.exit(0);
}

}  // namespace windows
